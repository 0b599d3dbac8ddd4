/*
 * Builds a resizable dialog holding read-only, wrapped text above a Close button. ShowDetails
 * fills it, and GetText reads the same text back.
 */
#include "ui/CDetailsDlg.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

CDetailsDlg::CDetailsDlg(QWidget* pParent) : QDialog(pParent), m_pText(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("detailsDialog"));
    setSizeGripEnabled(true);
    m_pText->setObjectName(QStringLiteral("detailsText"));
    m_pText->setReadOnly(true);
    m_pText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pText, 1);
    pLayout->addWidget(pButtons);
    // Opens about 80 average characters wide and 14 lines high in the dialog's own font, so the
    // first size suits any font.
    resize(fontMetrics().averageCharWidth() * 80, fontMetrics().height() * 14);
}

void CDetailsDlg::ShowDetails(const QString& strTitle, const QString& strText)
{
    setWindowTitle(strTitle);
    m_pText->setPlainText(strText);
    // Uses show rather than exec, so the window behind stays usable; raise and activateWindow
    // bring a dialog that is already open to the front.
    show();
    raise();
    activateWindow();
}

QString CDetailsDlg::GetText() const
{
    return m_pText->toPlainText();
}
