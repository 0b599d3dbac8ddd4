#pragma once

#include <QDialog>

class QPlainTextEdit;

// Everything a row of the results list knows, to read and copy at leisure: the paths, the
// result and each message and warning of its conversion. It does not block the window.
class CDetailsDlg : public QDialog {
    Q_OBJECT

public:
    explicit CDetailsDlg(QWidget* pParent = nullptr);

    void ShowDetails(const QString& strTitle, const QString& strText);
    QString GetText() const;

private:
    QPlainTextEdit* m_pText;
};
