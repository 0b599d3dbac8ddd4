#include "ui/CResultsList.h"

#include "engine/CConversionJob.h"
#include "ui/CResultsModel.h"
#include "ui/ColumnWidth.h"
#include "ui/MakeCommand.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QUrl>

#include <algorithm>

CResultsList::CResultsList(CResultsModel* pModel, QWidget* pParent)
    : QTreeView(pParent), m_pModel(pModel), m_pMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("resultList"));
    setModel(m_pModel);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setTextElideMode(Qt::ElideMiddle);
    setSortingEnabled(false);
    QHeaderView* pHeader = header();
    pHeader->setStretchLastSection(false);
    pHeader->setSectionsMovable(false);
    pHeader->setSectionResizeMode(CResultsModel::kSource, QHeaderView::Stretch);
    pHeader->setSectionResizeMode(CResultsModel::kTarget, QHeaderView::Stretch);
    pHeader->setSectionResizeMode(CResultsModel::kResult, QHeaderView::Interactive);
    SizeResultColumn();
    setWhatsThis(tr("Results: one row for each file handled since Tarvek started, in the order of handling. "
                    "\"Source File\" is the recording, \"Target File\" the C3D file (grey when it was not "
                    "written), and \"Result\" says whether it was converted; an icon marks a failure or a "
                    "warning. Point at a row, or select it, to read what its conversion said; right-click it "
                    "to open its folder, convert it again or copy its path."));

    connect(m_pModel, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        const QScrollBar* pBar = verticalScrollBar();
        m_bFollow = pBar->value() == pBar->maximum();
    });
    connect(m_pModel, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_bFollow)
            scrollToBottom();
    });

    QAction* pOpenFolder =
        MakeCommand(this, QStringLiteral("openContainingFolder"), tr("Open Containing &Folder"),
                    tr("Show the folder of this file in the file manager"));
    connect(pOpenFolder, &QAction::triggered, this, &CResultsList::OnOpenContainingFolder);
    QAction* pConvertAgain = MakeCommand(this, QStringLiteral("convertAgain"), tr("Convert &Again"),
                                         tr("Convert this recording once more"));
    connect(pConvertAgain, &QAction::triggered, this, &CResultsList::OnConvertAgain);
    QAction* pCopyPath =
        MakeCommand(this, QStringLiteral("copyPath"), tr("&Copy Path"), tr("Copy the path of this file"));
    pCopyPath->setShortcut(QKeySequence::Copy);
    pCopyPath->setShortcutContext(Qt::WidgetShortcut);
    connect(pCopyPath, &QAction::triggered, this, &CResultsList::OnCopyPath);
    addAction(pCopyPath);
    m_pMenu->addActions({pOpenFolder, pConvertAgain, pCopyPath});
}

QString CResultsList::CurrentPath() const
{
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return QString();
    const QString strTarget = m_pModel->index(index.row(), CResultsModel::kTarget).data().toString();
    if (index.column() == CResultsModel::kTarget && !strTarget.isEmpty())
        return strTarget;
    return m_pModel->index(index.row(), CResultsModel::kSource).data().toString();
}

void CResultsList::contextMenuEvent(QContextMenuEvent* pEvent)
{
    const QModelIndex index = indexAt(pEvent->pos());
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    m_pMenu->popup(pEvent->globalPos());
}

void CResultsList::changeEvent(QEvent* pEvent)
{
    QTreeView::changeEvent(pEvent);
    if (pEvent->type() == QEvent::FontChange || pEvent->type() == QEvent::StyleChange)
        SizeResultColumn();
}

// Wide enough for every result text there can be, so that it never jumps as rows arrive.
void CResultsList::SizeResultColumn()
{
    int nContent = 0;
    for (const char* pszResult : {tarvek::kResultConverted, tarvek::kResultNotFound,
                                  tarvek::kResultCouldNotOpen, tarvek::kResultCouldNotConvert})
        nContent = std::max(nContent, fontMetrics().horizontalAdvance(QString::fromLatin1(pszResult)));
    nContent += iconSize().isValid() ? iconSize().width() : style()->pixelMetric(QStyle::PM_SmallIconSize);
    header()->resizeSection(CResultsModel::kResult,
                            ColumnWidth(nContent, header()->sectionSizeHint(CResultsModel::kResult)));
}

void CResultsList::OnOpenContainingFolder()
{
    const QString strPath = CurrentPath();
    if (!strPath.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(strPath).absolutePath()));
}

void CResultsList::OnConvertAgain()
{
    const QModelIndex index = currentIndex();
    if (index.isValid())
        emit ConvertAgainRequested(m_pModel->index(index.row(), CResultsModel::kSource).data().toString());
}

void CResultsList::OnCopyPath()
{
    const QString strPath = CurrentPath();
    if (!strPath.isEmpty())
        QGuiApplication::clipboard()->setText(strPath);
}
