/*
 * Builds the results view as a form holding a vertical splitter. Its top holds the results list,
 * with a one-line details label and a Details button. Its bottom holds the scrolling channel pane.
 * A change of the current row, or a model reset, refreshes the label and the button. It then emits
 * the selected record and its C3D file, which the channel pane shows. The splitter's state and the
 * columns' width shares are written to and read from the settings.
 */
#include "ui/CTarvekView.h"

#include "ui/CDetailsDlg.h"
#include "ui/CElidedLabel.h"
#include "ui/CResultsList.h"
#include "ui/CResultsModel.h"
#include "ui/pane/CChannelPane.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The form as it first shows, in dialog units.
constexpr int kFormWidth = 403;
constexpr int kFormHeight = 285;
// Its smallest size, where the list still shows its headings and a few rows at any scale;
// below it the form scrolls.
constexpr int kMinWidth = 160;
constexpr int kMinHeight = 110;

const QString kSplitterKey = QStringLiteral("Window/Splitter");
const QString kColumnsKey = QStringLiteral("Window/ColumnShares");

} // namespace

CTarvekView::CTarvekView(const tarvek::CRecordList& records, const QList<CRecordNotes>& notes,
                         QWidget* pParent)
    : cdxCSizingFormView(kFormWidth, kFormHeight, pParent), m_pModel(new CResultsModel(records, notes, this)),
      m_marker(new QLabel(Form())), m_pSplitter(new QSplitter(Qt::Vertical, Form())),
      m_resultList(new CResultsList(m_pModel)), m_pDetails(new CElidedLabel),
      m_pDetailsButton(new QToolButton), m_pChannels(new CChannelPane), m_pChannelArea(new QScrollArea)
{
    // Laid out at the smallest size, from which the anchors stretch them.
    m_marker->setGeometry(MapDialogRect(QRect(kMinWidth - 18, kMinHeight - 15, 9, 8)));
    // In dialog units the splitter spans 7 to 142 across and 7 to 94 down. It ends just where the
    // marker begins, at (142, 95), 9 by 8 units.
    m_pSplitter->setGeometry(MapDialogRect(QRect(7, 7, kMinWidth - 25, kMinHeight - 23)));
    // Neither the list nor the channel pane can be dragged down to nothing.
    m_pSplitter->setChildrenCollapsible(false);
    m_pSplitter->setObjectName(QStringLiteral("splitter"));
    // At the designed size the Result column fits the longest result.
    m_resultList->ShareWidthAsAt(MapDialogRect(QRect(0, 0, kFormWidth - 14, 0)).width());

    m_pDetails->setObjectName(QStringLiteral("details"));
    m_pDetails->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_pDetails->setWhatsThis(tr("Details: the result of the selected row and every message and warning "
                                "of its conversion. Point at it to read all of it, or click Details..."));
    m_pDetailsButton->setObjectName(QStringLiteral("detailsButton"));
    m_pDetailsButton->setText(tr("Details..."));
    m_pDetailsButton->setToolTip(tr("Everything the selected row's conversion said, to read and copy"));
    m_pDetailsButton->setEnabled(false);
    // The guard keeps a click without a current row from reaching ShowDetails with row -1.
    connect(m_pDetailsButton, &QAbstractButton::clicked, this, [this] {
        if (m_resultList->currentIndex().isValid())
            ShowDetails(m_resultList->currentIndex().row());
    });
    connect(m_resultList, &CResultsList::DetailsRequested, this, &CTarvekView::ShowDetails);

    auto* pDetailsRow = new QHBoxLayout;
    pDetailsRow->setContentsMargins(0, 0, 0, 0);
    pDetailsRow->addWidget(m_pDetails, 1);
    pDetailsRow->addWidget(m_pDetailsButton);
    auto* pResults = new QWidget;
    auto* pLayout = new QVBoxLayout(pResults);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_resultList, 1);
    pLayout->addLayout(pDetailsRow);

    // Too little room for the strips and the axis: the pane scrolls, its axis stays whole.
    m_pChannelArea->setObjectName(QStringLiteral("channelArea"));
    m_pChannelArea->setWidget(m_pChannels);
    m_pChannelArea->setWidgetResizable(true);
    m_pChannelArea->setFrameShape(QFrame::NoFrame);
    m_pChannelArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pSplitter->addWidget(pResults);
    m_pSplitter->addWidget(m_pChannelArea);
    // Growing the window gives the channels more room than the list.
    m_pSplitter->setStretchFactor(0, 1);
    m_pSplitter->setStretchFactor(1, 2);
    m_pChannels->setWhatsThis(
        tr("Channels: the channels and points of the selected row's C3D file as any C3D "
           "reader sees them, one strip each, with its event markers. Wheel or +/- "
           "zooms, drag or the arrow keys pan, Home or a double click shows the whole "
           "file; point at a trace to read its value."));
    // An empty target clears the pane. Rows without a written C3D file therefore leave no stale
    // channels behind.
    connect(this, &CTarvekView::ConvertedFileSelected, m_pChannels, [this](const QString& strTarget) {
        if (strTarget.isEmpty())
            m_pChannels->Clear();
        else
            m_pChannels->ShowFile(strTarget);
    });

    connect(m_resultList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CTarvekView::OnCurrentRowChanged);
    // A model reset clears the current index without emitting currentRowChanged. So the label, the
    // button and the pane are brought back in step here too.
    connect(m_pModel, &QAbstractItemModel::modelReset, this, &CTarvekView::OnCurrentRowChanged);
}

void CTarvekView::OnInitialUpdate()
{
    // The sizing is set up once. A second call would anchor the controls again to the size the
    // form has by then.
    if (m_bInitialized)
        return;
    m_bInitialized = true;

    // The marker's corner fixes the size the layout was made at. With anchors 0 to 100 on both
    // axes, the splitter's edges follow the form's as it grows from there.
    InitSizing(m_marker, kSizeWidth | kSizeHeight);
    AnchorControl(m_pSplitter, 0, 100, 0, 100);
    ResizeParentToFit();
}

void CTarvekView::OnUpdate()
{
    m_pModel->Refresh();
}

void CTarvekView::SelectRecords(const QList<int>& records)
{
    m_resultList->SelectRows(records);
}

void CTarvekView::ShowDetails(int nRecord)
{
    // Rows come from the button, the list's request and outside callers. Anything outside the
    // model's rows, -1 among them, is ignored.
    if (nRecord < 0 || nRecord >= m_pModel->rowCount())
        return;
    const QString strSource = m_pModel->index(nRecord, CResultsModel::kSource).data().toString();
    const QString strTarget = m_pModel->index(nRecord, CResultsModel::kTarget).data().toString();
    // The empty third line becomes a blank line once joined. For example: "Source file: a.wdq",
    // "Target file: (none)", "", then the row's details.
    QStringList lines{tr("Source file: %1").arg(strSource),
                      tr("Target file: %1").arg(strTarget.isEmpty() ? tr("(none)") : strTarget), QString()};
    lines.append(m_pModel->Details(nRecord));
    // The dialog is created on first use and reused afterwards. The QPointer goes null if it is
    // deleted, and then a new one is made.
    if (!m_pDetailsDlg)
        m_pDetailsDlg = new CDetailsDlg(this);
    m_pDetailsDlg->ShowDetails(tr("%1 - Details").arg(QFileInfo(strSource).fileName()), lines.join(u'\n'));
}

void CTarvekView::SaveState(QSettings& settings) const
{
    settings.setValue(kSplitterKey, m_pSplitter->saveState());
    QVariantList shares;
    // The shares are stored as a list of doubles, one per column, in column order.
    for (const double fShare : m_resultList->ColumnShares())
        shares.append(fShare);
    settings.setValue(kColumnsKey, shares);
}

void CTarvekView::RestoreState(const QSettings& settings)
{
    // A missing value gives an empty array. QSplitter rejects it and keeps its current sizes.
    m_pSplitter->restoreState(settings.value(kSplitterKey).toByteArray());
    const QVariantList shares = settings.value(kColumnsKey).toList();
    // A missing list, or one of another length, leaves the columns' shares as they are.
    if (shares.size() == CResultsModel::kColumnCount)
        m_resultList->SetColumnShares({shares[0].toDouble(), shares[1].toDouble(), shares[2].toDouble()});
}

void CTarvekView::OnCurrentRowChanged()
{
    const QModelIndex index = m_resultList->currentIndex();
    // -1 when the list has no current row. Both signals and the label then show nothing.
    const int nRecord = index.isValid() ? index.row() : -1;
    m_pDetails->setText(nRecord < 0 ? QString() : m_pModel->Details(nRecord));
    m_pDetailsButton->setEnabled(nRecord >= 0);
    emit RecordSelected(nRecord);
    // RecordSelected is emitted before ConvertedFileSelected, so the record is known by the time
    // the pane loads the file.
    emit ConvertedFileSelected(nRecord >= 0 ? m_pModel->GetC3dFile(nRecord) : QString());
}
