#include "ui/CResultsList.h"

#include "engine/CConversionJob.h"
#include "merge/CMergeJob.h"
#include "ui/CConversionOutcome.h"
#include "ui/CPathDelegate.h"
#include "ui/CResultsModel.h"
#include "ui/ColumnWidth.h"
#include "ui/MakeCommand.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// A share narrower than this leaves too little of a path to recognise.
constexpr double kMinShare = 0.1;

} // namespace

CResultsList::CResultsList(CResultsModel* pModel, QWidget* pParent)
    : QTreeView(pParent), m_pModel(pModel), m_pMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("resultList"));
    setModel(m_pModel);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The paths are cut by their delegate; a result keeps its first words.
    setTextElideMode(Qt::ElideRight);
    setItemDelegate(new CPathDelegate({CResultsModel::kSource, CResultsModel::kTarget}, this));
    setSortingEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView* pHeader = header();
    pHeader->setStretchLastSection(false);
    pHeader->setSectionsMovable(false);
    pHeader->setSectionResizeMode(QHeaderView::Interactive);
    pHeader->setMinimumSectionSize(fontMetrics().horizontalAdvance(QStringLiteral("MM\u2026")));
    connect(pHeader, &QHeaderView::sectionResized, this, &CResultsList::OnSectionResized);
    setWhatsThis(tr("Results: one row for each file handled since Tarvek started, in the order of handling. "
                    "\"Source File\" is the recording, \"Target File\" the C3D file (grey when it was not "
                    "written), and \"Result\" says whether it was converted; an icon marks a failure or a "
                    "warning. Point at a row, or select it, to read what its conversion said; right-click it "
                    "(or press Shift+F10) to open its folder, convert the selected rows again, copy their "
                    "paths or read all its details."));

    connect(m_pModel, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        // With every row in sight the user cannot have scrolled away.
        const QModelIndex current = currentIndex();
        if (verticalScrollBar()->maximum() == 0 &&
            (!current.isValid() || current.row() + 1 == m_pModel->rowCount()))
            m_bFollow = true;
    });
    connect(m_pModel, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_bFollow)
            scrollToBottom();
    });
    connect(m_pModel, &QAbstractItemModel::modelReset, this, [this] { m_bFollow = true; });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &CResultsList::OnScrolled);
    connect(verticalScrollBar(), &QAbstractSlider::sliderReleased, this, &CResultsList::OnScrolled);

    CreateCommands();
}

void CResultsList::CreateCommands()
{
    QAction* pOpenFolder =
        MakeCommand(this, QStringLiteral("openContainingFolder"), tr("Open Containing &Folder"),
                    tr("Show the folder of this file in the file manager"));
    connect(pOpenFolder, &QAction::triggered, this, &CResultsList::OnOpenContainingFolder);
    QAction* pConvertAgain = MakeCommand(this, QStringLiteral("convertAgain"), tr("Convert &Again"),
                                         tr("Convert the selected recordings once more"));
    connect(pConvertAgain, &QAction::triggered, this, &CResultsList::OnConvertAgain);
    QAction* pCopyPath = MakeCommand(this, QStringLiteral("copyPath"), tr("&Copy Path"),
                                     tr("Copy the paths of the selected rows"));
    pCopyPath->setShortcut(QKeySequence::Copy);
    pCopyPath->setShortcutContext(Qt::WidgetShortcut);
    connect(pCopyPath, &QAction::triggered, this, &CResultsList::OnCopyPath);
    QAction* pDetails = MakeCommand(this, QStringLiteral("rowDetails"), tr("&Details..."),
                                    tr("Show everything this conversion said"));
    connect(pDetails, &QAction::triggered, this, &CResultsList::OnDetails);
    // The keys of a row menu, wherever the platform does not give them by itself.
    m_pRowMenu = MakeCommand(this, QStringLiteral("rowMenu"), tr("Row Menu"),
                             tr("Open the menu of the selected rows"));
    m_pRowMenu->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
    m_pRowMenu->setShortcutContext(Qt::WidgetShortcut);
    connect(m_pRowMenu, &QAction::triggered, this, [this] {
        const QModelIndex current = currentIndex();
        const QRect rc = current.isValid() ? visualRect(current) : QRect();
        ShowRowMenu(viewport()->mapToGlobal(rc.isValid() ? rc.center() : QPoint(0, 0)));
    });
    addActions({pCopyPath, m_pRowMenu});
    m_pMenu->addActions({pOpenFolder, pConvertAgain, pCopyPath});
    m_pMenu->addSeparator();
    m_pMenu->addAction(pDetails);
}

QString CResultsList::PathOf(int nRow, int nColumn) const
{
    const QString strTarget = m_pModel->index(nRow, CResultsModel::kTarget).data().toString();
    if (nColumn == CResultsModel::kTarget && !strTarget.isEmpty())
        return strTarget;
    return m_pModel->index(nRow, CResultsModel::kSource).data().toString();
}

QString CResultsList::CurrentPath() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? PathOf(index.row(), index.column()) : QString();
}

QList<int> CResultsList::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && currentIndex().isValid())
        rows.append(currentIndex().row());
    return rows;
}

void CResultsList::SelectRows(const QList<int>& rows)
{
    QItemSelection selection;
    for (const int nRow : rows) {
        if (nRow >= 0 && nRow < m_pModel->rowCount())
            selection.select(m_pModel->index(nRow, 0),
                             m_pModel->index(nRow, CResultsModel::kColumnCount - 1));
    }
    if (selection.isEmpty())
        return;
    selectionModel()->setCurrentIndex(selection.first().topLeft(), QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(selection.first().topLeft());
}

void CResultsList::SetColumnShares(const CShares& shares)
{
    const double fSum = std::accumulate(shares.begin(), shares.end(), 0.0);
    const bool bValid = std::all_of(shares.begin(), shares.end(), [](double fShare) {
        return std::isfinite(fShare) && fShare >= kMinShare / 2;
    });
    if (!bValid || std::abs(fSum - 1) > 0.01)
        return;
    m_shares = shares;
    FitColumns();
}

void CResultsList::ShareWidthAsAt(int nWidth)
{
    const double fResult = std::clamp(static_cast<double>(ResultWidth()) / std::max(nWidth, 1), 0.2, 0.4);
    m_shares = {(1 - fResult) / 2, (1 - fResult) / 2, fResult};
    FitColumns();
}

// Wide enough for every result text there can be.
int CResultsList::ResultWidth() const
{
    int nContent = 0;
    for (const char* pszResult :
         {tarvek::kResultConverted, tarvek::kResultNotFound, tarvek::kResultCouldNotOpen,
          tarvek::kResultCouldNotConvert, kResultCancelled, tarvek::kResultMerged,
          tarvek::kResultCouldNotMerge, kResultShown, kResultCouldNotReadC3d})
        nContent = std::max(nContent, fontMetrics().horizontalAdvance(QString::fromLatin1(pszResult)));
    nContent += iconSize().isValid() ? iconSize().width() : style()->pixelMetric(QStyle::PM_SmallIconSize);
    return ColumnWidth(nContent, header()->sectionSizeHint(CResultsModel::kResult));
}

void CResultsList::FitColumns()
{
    const int nWidth = viewport()->width();
    if (nWidth <= 0)
        return;
    m_bFitting = true;
    int nLeft = nWidth;
    for (int i = 0; i < CResultsModel::kColumnCount; ++i) {
        const int nSection = i + 1 == CResultsModel::kColumnCount
                                 ? nLeft
                                 : static_cast<int>(std::lround(m_shares[i] * nWidth));
        header()->resizeSection(i, nSection);
        nLeft -= nSection;
    }
    m_bFitting = false;
}

// The line between two columns moves the width from one to the other; the rest stay.
void CResultsList::OnSectionResized(int nSection, int nOldSize, int nNewSize)
{
    if (m_bFitting)
        return;
    const int nWidth = viewport()->width();
    const int nNeighbour = nSection + 1;
    if (nNeighbour >= CResultsModel::kColumnCount || nWidth <= 0) {
        FitColumns();
        return;
    }
    const int nMin = static_cast<int>(std::lround(kMinShare * nWidth));
    const int nPair = nOldSize + header()->sectionSize(nNeighbour);
    const int nSize = std::clamp(nNewSize, std::min(nMin, nPair / 2), std::max(nPair - nMin, nPair / 2));
    std::array<int, CResultsModel::kColumnCount> widths{};
    for (int i = 0; i < CResultsModel::kColumnCount; ++i)
        widths[static_cast<std::size_t>(i)] = header()->sectionSize(i);
    widths[static_cast<std::size_t>(nSection)] = nSize;
    widths[static_cast<std::size_t>(nNeighbour)] = nPair - nSize;
    const int nSum = std::accumulate(widths.begin(), widths.end(), 0);
    if (nSum > 0) {
        for (std::size_t i = 0; i < widths.size(); ++i)
            m_shares[i] = static_cast<double>(widths[i]) / nSum;
    }
    FitColumns();
}

void CResultsList::OnScrolled()
{
    const QScrollBar* pBar = verticalScrollBar();
    m_bFollow = pBar->sliderPosition() >= pBar->maximum();
}

void CResultsList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (current.isValid())
        m_bFollow = current.row() + 1 == m_pModel->rowCount();
}

void CResultsList::resizeEvent(QResizeEvent* pEvent)
{
    QTreeView::resizeEvent(pEvent);
    FitColumns();
}

void CResultsList::contextMenuEvent(QContextMenuEvent* pEvent)
{
    if (pEvent->reason() == QContextMenuEvent::Keyboard) {
        m_pRowMenu->trigger();
        return;
    }
    const QModelIndex index = indexAt(pEvent->pos());
    if (!index.isValid())
        return;
    // A click on a selected row keeps the selection, so that the menu acts on all of it.
    if (selectionModel()->isSelected(index))
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    else
        setCurrentIndex(index);
    ShowRowMenu(pEvent->globalPos());
}

void CResultsList::ShowRowMenu(const QPoint& ptGlobal)
{
    // Where the platform also turns the key into a menu event, the second one finds it open.
    if (!currentIndex().isValid() || m_pMenu->isVisible())
        return;
    m_pMenu->popup(ptGlobal);
}

void CResultsList::changeEvent(QEvent* pEvent)
{
    QTreeView::changeEvent(pEvent);
    if (pEvent->type() == QEvent::FontChange || pEvent->type() == QEvent::StyleChange)
        header()->setMinimumSectionSize(fontMetrics().horizontalAdvance(QStringLiteral("MM\u2026")));
}

void CResultsList::OnOpenContainingFolder()
{
    const QString strPath = CurrentPath();
    if (!strPath.isEmpty())
        emit OpenFolderRequested(QFileInfo(strPath).absolutePath());
}

void CResultsList::OnConvertAgain()
{
    QStringList sources;
    for (const int nRow : SelectedRows())
        sources.append(PathOf(nRow, CResultsModel::kSource));
    if (!sources.isEmpty())
        emit ConvertAgainRequested(sources);
}

void CResultsList::OnCopyPath()
{
    const int nColumn = currentIndex().isValid() ? currentIndex().column() : CResultsModel::kSource;
    QStringList paths;
    for (const int nRow : SelectedRows())
        paths.append(PathOf(nRow, nColumn));
    if (!paths.isEmpty())
        QGuiApplication::clipboard()->setText(paths.join(u'\n'));
}

void CResultsList::OnDetails()
{
    if (currentIndex().isValid())
        emit DetailsRequested(currentIndex().row());
}
