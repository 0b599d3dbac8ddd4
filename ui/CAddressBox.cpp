/*
 * Builds a warning box holding the message and a read-only, preselected line edit with the
 * address, plus a default Copy button and a Close button. The text is kept as given, while the
 * address is read back from the edit each time.
 */
#include "ui/CAddressBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

CAddressBox::CAddressBox(const QString& strText, const QString& strAddress, QWidget* pParent)
    : QDialog(pParent), m_strText(strText), m_pAddress(new QLineEdit(strAddress))
{
    setObjectName(QStringLiteral("addressBox"));
    setWindowTitle(QStringLiteral("Tarvek"));
    // Qt deletes the dialog once it is closed, so a pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* pIcon = new QLabel;
    const int nIconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    pIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(nIconSize));
    auto* pText = new QLabel(strText);
    pText->setTextFormat(Qt::PlainText);
    pText->setWordWrap(true);
    m_pAddress->setObjectName(QStringLiteral("address"));
    m_pAddress->setReadOnly(true);
    // Shows the start of an address too long for the field.
    m_pAddress->setCursorPosition(0);
    m_pAddress->setMinimumWidth(fontMetrics().averageCharWidth() * 50);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close);
    QPushButton* pCopy = pButtons->addButton(tr("&Copy"), QDialogButtonBox::ActionRole);
    pCopy->setObjectName(QStringLiteral("copy"));
    // Default, so Enter copies instead of closing.
    pCopy->setDefault(true);
    connect(pCopy, &QPushButton::clicked, this, &CAddressBox::Copy);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* pLayout = new QGridLayout(this);
    pLayout->addWidget(pIcon, 0, 0, 2, 1, Qt::AlignTop);
    pLayout->addWidget(pText, 0, 1);
    pLayout->addWidget(m_pAddress, 1, 1);
    pLayout->addWidget(pButtons, 2, 0, 1, 2);
    pLayout->setColumnStretch(1, 1);
    // Focus and selection let the usual copy key copy the address as well.
    m_pAddress->setFocus();
    m_pAddress->selectAll();
}

QString CAddressBox::GetText() const
{
    return m_strText;
}

QString CAddressBox::GetAddress() const
{
    return m_pAddress->text();
}

void CAddressBox::Copy()
{
    QApplication::clipboard()->setText(m_pAddress->text());
}
