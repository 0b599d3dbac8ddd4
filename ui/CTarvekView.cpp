#include "ui/CTarvekView.h"

#include "ui/CChannelPane.h"
#include "ui/CResultsList.h"
#include "ui/CResultsModel.h"

#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The form as it first shows, in dialog units.
constexpr int kFormWidth = 403;
constexpr int kFormHeight = 285;
// Its smallest size, where the list still shows its headings and a few rows at any scale;
// below it the form scrolls.
constexpr int kMinWidth = 160;
constexpr int kMinHeight = 110;

} // namespace

CTarvekView::CTarvekView(const tarvek::CRecordList& records, const QList<CRecordNotes>& notes,
                         QWidget* pParent)
    : cdxCSizingFormView(kFormWidth, kFormHeight, pParent), m_pModel(new CResultsModel(records, notes, this)),
      m_marker(new QLabel(Form())), m_pSplitter(new QSplitter(Qt::Vertical, Form())),
      m_resultList(new CResultsList(m_pModel)), m_pDetails(new QLabel), m_pChannels(new CChannelPane)
{
    // Laid out at the smallest size, from which the anchors stretch them.
    m_marker->setGeometry(MapDialogRect(QRect(kMinWidth - 18, kMinHeight - 15, 9, 8)));
    m_pSplitter->setGeometry(MapDialogRect(QRect(7, 7, kMinWidth - 25, kMinHeight - 23)));
    m_pSplitter->setChildrenCollapsible(false);

    m_pDetails->setObjectName(QStringLiteral("details"));
    m_pDetails->setTextFormat(Qt::PlainText);
    m_pDetails->setWordWrap(true);
    m_pDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long paths are cut rather than widen the window.
    m_pDetails->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_pDetails->setWhatsThis(tr("Details: the result of the selected row and every message and warning "
                                "of its conversion."));

    auto* pResults = new QWidget;
    auto* pLayout = new QVBoxLayout(pResults);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_resultList, 1);
    pLayout->addWidget(m_pDetails);
    m_pSplitter->addWidget(pResults);
    m_pSplitter->addWidget(m_pChannels);
    // Growing the window gives the channels more room than the list.
    m_pSplitter->setStretchFactor(0, 1);
    m_pSplitter->setStretchFactor(1, 2);
    m_pChannels->setWhatsThis(tr("Channels: the channels of the selected row's C3D file as any C3D reader "
                                 "sees them, one strip each, with its event markers. Wheel or +/- zooms, "
                                 "drag or the arrow keys pan, Home or a double click shows the whole file."));
    connect(this, &CTarvekView::ConvertedFileSelected, m_pChannels, [this](const QString& strTarget) {
        if (strTarget.isEmpty())
            m_pChannels->Clear();
        else
            m_pChannels->ShowFile(strTarget);
    });

    connect(m_resultList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CTarvekView::OnCurrentRowChanged);
    connect(m_pModel, &QAbstractItemModel::modelReset, this, &CTarvekView::OnCurrentRowChanged);
}

void CTarvekView::OnInitialUpdate()
{
    if (m_bInitialized)
        return;
    m_bInitialized = true;

    InitSizing(m_marker, kSizeWidth | kSizeHeight);
    AnchorControl(m_pSplitter, 0, 100, 0, 100);
    ResizeParentToFit();
}

void CTarvekView::OnUpdate()
{
    m_pModel->Refresh();
}

void CTarvekView::OnCurrentRowChanged()
{
    const QModelIndex index = m_resultList->currentIndex();
    const int nRecord = index.isValid() ? index.row() : -1;
    m_pDetails->setText(nRecord < 0 ? QString() : m_pModel->Details(nRecord));
    emit RecordSelected(nRecord);
    const bool bWritten = nRecord >= 0 && !m_pModel->IsFailed(nRecord);
    emit ConvertedFileSelected(bWritten ? m_pModel->index(nRecord, CResultsModel::kTarget).data().toString()
                                        : QString());
}
