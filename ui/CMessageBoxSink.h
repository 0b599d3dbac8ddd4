#pragma once

#include "ui/CWindowMessageSink.h"

#include <QMessageBox>
#include <QPointer>

class CMainFrame;

// Shows each message of a conversion in a modal box titled "Tarvek" with one OK button.
// A warning about a conversion that still succeeded goes to the status bar instead, or
// to the standard error stream when no window is shown.
class CMessageBoxSink : public CWindowMessageSink {
public:
    void SetMainFrame(CMainFrame* pMainFrame);

    void ShowMessage(const std::string& strText, tarvek::EMessageIcon eIcon) override;
    void ShowWarning(const std::string& strText) override;
    void ShowSummary(const QString& strText, const QString& strDetails) override;
    bool AskYesNo(const QString& strText) override;

    static QMessageBox::Icon ToIcon(tarvek::EMessageIcon eIcon);

private:
    QWidget* VisibleMainFrame() const;

    QPointer<CMainFrame> m_pMainFrame;
};
