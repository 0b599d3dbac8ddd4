/*
 * Builds the dialog shown after a batch with failures. Each summary row becomes a row of three
 * read-only items in a QStandardItemModel, shown in a sortable tree view. The first item of each
 * row also carries the row's record number and failed flag under user roles, so they stay with the
 * row when it is sorted. Copy puts GetTableText on the clipboard, GetRecordsToSelect gathers the
 * failed records, and done stores the dialog size in the settings for the next time it opens.
 */
#include "ui/CSummaryDlg.h"

#include "ui/CPathDelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace {

const QString kSizeKey = QStringLiteral("Window/SummaryDialogSize");
const QString kMessageSeparator = QStringLiteral("; ");
// Both roles are set only on the first column's item, and GetRecordsToSelect reads them from
// there.
constexpr int kRecordRole = Qt::UserRole;
constexpr int kFailedRole = Qt::UserRole + 1;

} // namespace

CSummaryDlg::CSummaryDlg(const CBatchSummary& summary, QSettings& settings, QWidget* pParent)
    : QDialog(pParent), m_settings(settings), m_pModel(new QStandardItemModel(0, 3, this)),
      m_pTable(new QTreeView)
{
    setObjectName(QStringLiteral("summaryDialog"));
    setWindowTitle(QStringLiteral("Tarvek"));
    setSizeGripEnabled(true);

    auto* pIcon = new QLabel;
    const int nIconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    pIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(nIconSize));
    auto* pText = new QLabel(summary.m_strText);
    pText->setObjectName(QStringLiteral("summaryText"));
    // Plain text, so a summary line holding markup-like characters is shown as written.
    pText->setTextFormat(Qt::PlainText);
    pText->setWordWrap(true);

    m_pModel->setHorizontalHeaderLabels({tr("File"), tr("Result"), tr("Message")});
    for (const CSummaryRow& row : summary.m_rows) {
        QList<QStandardItem*> items{new QStandardItem(row.m_strSource), new QStandardItem(row.m_strResult),
                                    new QStandardItem(row.m_messages.join(kMessageSeparator))};
        items[0]->setToolTip(row.m_strSource);
        items[0]->setData(row.m_nRecord, kRecordRole);
        items[0]->setData(row.m_bFailed, kFailedRole);
        // The cell joins messages with "; ", while the tip puts each one on its own line.
        items[2]->setToolTip(row.m_messages.join(u'\n'));
        for (QStandardItem* pItem : items)
            pItem->setEditable(false);
        m_pModel->appendRow(items);
    }
    m_pTable->setObjectName(QStringLiteral("summaryTable"));
    m_pTable->setModel(m_pModel);
    m_pTable->setRootIsDecorated(false);
    m_pTable->setUniformRowHeights(true);
    m_pTable->setAllColumnsShowFocus(true);
    m_pTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pTable->setItemDelegateForColumn(0, new CPathDelegate({0}, m_pTable));
    // In the order given until the user sorts.
    m_pTable->header()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the indicator's column, which is why the indicator is
    // cleared first.
    m_pTable->setSortingEnabled(true);
    m_pTable->header()->setStretchLastSection(true);
    // The Result column fits its contents and File starts 36 average characters wide; Message
    // takes the rest as the stretched last section.
    m_pTable->resizeColumnToContents(1);
    m_pTable->setColumnWidth(0, fontMetrics().averageCharWidth() * 36);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close);
    QPushButton* pCopy = pButtons->addButton(tr("&Copy"), QDialogButtonBox::ActionRole);
    pCopy->setObjectName(QStringLiteral("copy"));
    pCopy->setToolTip(tr("Copy the table as tab-separated text, for a spreadsheet"));
    connect(pCopy, &QPushButton::clicked, this, &CSummaryDlg::Copy);
    QPushButton* pSelect = pButtons->addButton(tr("&Select in List"), QDialogButtonBox::AcceptRole);
    pSelect->setObjectName(QStringLiteral("selectInList"));
    pSelect->setToolTip(tr("Close this and select the files that failed in the results list"));
    // accepted is not connected, so only this lambda ends the dialog here, with 2 rather than
    // QDialog::Accepted.
    connect(pSelect, &QPushButton::clicked, this, [this] { done(kSelectInList); });
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Close is the default button, so Enter closes the dialog instead of selecting the failed
    // files.
    pButtons->button(QDialogButtonBox::Close)->setDefault(true);

    auto* pLayout = new QGridLayout(this);
    pLayout->addWidget(pIcon, 0, 0, Qt::AlignTop);
    pLayout->addWidget(pText, 0, 1);
    pLayout->addWidget(m_pTable, 1, 0, 1, 2);
    pLayout->addWidget(pButtons, 2, 0, 1, 2);
    pLayout->setColumnStretch(1, 1);
    pLayout->setRowStretch(1, 1);

    QSize szWindow = m_settings.value(kSizeKey).toSize();
    // Without a stored size: 110 by 24 characters, for example 770 by 384 pixels with 7-pixel
    // characters and 16-pixel lines.
    if (!szWindow.isValid())
        szWindow = QSize(fontMetrics().averageCharWidth() * 110, fontMetrics().height() * 24);
    if (const QScreen* pScreen = pParent ? pParent->screen() : QGuiApplication::primaryScreen())
        szWindow = szWindow.boundedTo(pScreen->availableSize() * 9 / 10);
    resize(szWindow);
}

QString CSummaryDlg::GetTableText() const
{
    QStringList lines;
    QStringList headings;
    for (int nColumn = 0; nColumn < m_pModel->columnCount(); ++nColumn)
        headings.append(m_pModel->headerData(nColumn, Qt::Horizontal).toString());
    lines.append(headings.join(u'\t'));
    // The view's model is the one it sorted in place, so rows come out in the order shown.
    const QAbstractItemModel* pShown = m_pTable->model();
    for (int nRow = 0; nRow < pShown->rowCount(); ++nRow) {
        QStringList cells;
        for (int nColumn = 0; nColumn < pShown->columnCount(); ++nColumn)
            cells.append(pShown->index(nRow, nColumn).data().toString());
        lines.append(cells.join(u'\t'));
    }
    // The trailing newline ends the last line as well.
    return lines.join(u'\n') + u'\n';
}

void CSummaryDlg::Copy()
{
    QApplication::clipboard()->setText(GetTableText());
}

QList<int> CSummaryDlg::GetRecordsToSelect() const
{
    QList<int> records;
    // Walks every row, not just the selected ones.
    for (int nRow = 0; nRow < m_pModel->rowCount(); ++nRow) {
        const QModelIndex index = m_pModel->index(nRow, 0);
        if (index.data(kFailedRole).toBool())
            records.append(index.data(kRecordRole).toInt());
    }
    // Sorted, so the result does not depend on how the user sorted the table.
    std::sort(records.begin(), records.end());
    return records;
}

void CSummaryDlg::done(int nResult)
{
    // Every way out, including Close, Esc and Select in List, passes through done, so the size is
    // saved each time.
    m_settings.setValue(kSizeKey, size());
    QDialog::done(nResult);
}
