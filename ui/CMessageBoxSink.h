#pragma once

#include "ui/CWindowMessageSink.h"

#include <QMessageBox>
#include <QPointer>

class CMainFrame;
class QSettings;

// Shows each message of a conversion in a modal box titled "Tarvek" with one OK button.
// A warning about a conversion that still succeeded goes to the status bar instead, or
// to the standard error stream when no window is shown. The summary of a batch is a
// dialog of its own, whose size the settings keep.
class CMessageBoxSink : public CWindowMessageSink {
public:
    explicit CMessageBoxSink(QSettings& settings);

    void SetMainFrame(CMainFrame* pMainFrame);

    void ShowMessage(const std::string& strText, tarvek::EMessageIcon eIcon) override;
    void ShowWarning(const std::string& strText) override;
    QList<int> ShowSummary(const CBatchSummary& summary) override;
    bool AskYesNo(const QString& strText) override;

    static QMessageBox::Icon ToIcon(tarvek::EMessageIcon eIcon);

private:
    QWidget* VisibleMainFrame() const;

    QSettings* m_pSettings;
    QPointer<CMainFrame> m_pMainFrame;
};
