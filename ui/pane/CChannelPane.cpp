/*
 * Puts a status label above a channel view and connects both to a channel loader and a stretch
 * loader. ShowFile empties the view, writes a reading message and starts the load. The loader's
 * overview, final plot or failure then reaches OnOverview, OnLoaded or OnFailed, which rewrite the
 * status line. m_bOverview records that an overview is on screen, so the plot that follows keeps
 * the zoom and pan. When the view asks for a stretch, it is read from m_strPath and goes straight
 * back to the view.
 */
#include "ui/pane/CChannelPane.h"

#include "plot/CChannelPlot.h"
#include "ui/pane/CChannelLoader.h"
#include "ui/pane/CChannelView.h"
#include "ui/pane/CStretchLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

CChannelPane::CChannelPane(QWidget* pParent, tarvek::CFileSystem& fileSystem)
    : QWidget(pParent), m_pLoader(new CChannelLoader(fileSystem, this)),
      m_pStretchLoader(new CStretchLoader(fileSystem, this)), m_pStatus(new QLabel(this)),
      m_pView(new CChannelView(this))
{
    setObjectName(QStringLiteral("channelPane"));
    m_pStatus->setObjectName(QStringLiteral("channelStatus"));
    m_pStatus->setWordWrap(true);
    m_pStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pStatus);
    pLayout->addWidget(m_pView, 1);
    connect(m_pLoader, &CChannelLoader::Overview, this, &CChannelPane::OnOverview);
    connect(m_pLoader, &CChannelLoader::Loaded, this, &CChannelPane::OnLoaded);
    connect(m_pLoader, &CChannelLoader::Failed, this, &CChannelPane::OnFailed);
    connect(m_pView, &CChannelView::StretchWanted, this, &CChannelPane::OnStretchWanted);
    connect(m_pStretchLoader, &CStretchLoader::StretchRead, m_pView, &CChannelView::SetStretch);
    // A failed stretch leaves the plot in place and only adds the reason after its description;
    // with no plot there is nothing to add it to.
    connect(m_pStretchLoader, &CStretchLoader::Failed, this, [this](const QString& strError) {
        if (const tarvek::CChannelPlot* pPlot = m_pView->GetPlot())
            ShowDescription(*pPlot, tr("The samples zoomed into could not be read: %1").arg(strError));
    });
    // Starts in the empty state, with the prompt to select a file.
    Clear();
}

QString CChannelPane::GetStatusText() const
{
    return m_pStatus->text();
}

void CChannelPane::ShowFile(const QString& strC3dPath)
{
    m_strPath = strC3dPath;
    // A new file starts without an overview, so its first plot resets the time window instead of
    // keeping the one of the file before.
    m_bOverview = false;
    // Stretches still being read for the old file are dropped before the view lets go of its plot.
    m_pStretchLoader->Cancel();
    m_pView->SetPlot(nullptr);
    m_pStatus->setText(tr("Reading %1 ...").arg(QDir::toNativeSeparators(strC3dPath)));
    m_pLoader->Load(strC3dPath);
}

void CChannelPane::Clear()
{
    // Both loaders are cancelled, so no answer for the file that was showing can arrive after the
    // pane is emptied.
    m_pLoader->Cancel();
    m_pStretchLoader->Cancel();
    m_strPath.clear();
    m_bOverview = false;
    m_pView->SetPlot(nullptr);
    m_pStatus->setText(tr("Select a converted or opened file to see its channels."));
}

void CChannelPane::ShowDescription(const tarvek::CChannelPlot& plot, const QString& strMore)
{
    const QString strName = QFileInfo(m_strPath).fileName();
    QStringList parts;
    // Up to six significant digits: 2000 prints as 2000 and 1234.5678 as 1234.57.
    const QString strRate = QString::number(plot.m_fRate, 'g', 6);
    // One channel gets the singular wording, and none adds no part at all; points below are
    // treated the same way.
    if (plot.m_channels.size() == 1)
        parts.append(tr("1 channel, %1 samples per second").arg(strRate));
    else if (!plot.m_channels.empty())
        parts.append(tr("%1 channels, %2 samples per second").arg(plot.m_channels.size()).arg(strRate));
    const QString strFrameRate = QString::number(plot.m_fFrameRate, 'g', 6);
    if (plot.m_points.size() == 1)
        parts.append(tr("1 point, %1 frames per second").arg(strFrameRate));
    else if (!plot.m_points.empty())
        parts.append(tr("%1 points, %2 frames per second").arg(plot.m_points.size()).arg(strFrameRate));
    QString strText;
    // Only when a file has neither channels nor points, in which case the duration is left out as
    // well.
    if (parts.isEmpty()) {
        strText = tr("%1 holds neither analog channels nor points.").arg(strName);
    } else {
        // Seconds from the plot's start to its end with three decimals: a start of 0 and an end of
        // 12.3456 show as "12.346 s".
        parts.append(tr("%1 s").arg(QString::number(plot.GetEnd() - plot.m_fStart, 'f', 3)));
        strText = strName + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
    }
    // The fraction done is truncated, not rounded: 0.996 shows as 99 %.
    if (plot.m_bProvisional)
        strText += tr(" (reading: %1 % done; pale traces are an overview until then)")
                       .arg(static_cast<int>(plot.m_fDone * 100));
    m_pStatus->setText(strMore.isEmpty() ? strText : strText + u' ' + strMore);
}

void CChannelPane::OnOverview(std::shared_ptr<const tarvek::CChannelPlot> pPlot)
{
    ShowDescription(*pPlot);
    // m_bOverview is read before it is set, so the first overview resets the window and each later
    // one keeps the zoom and pan.
    m_pView->SetPlot(std::move(pPlot), m_bOverview);
    m_bOverview = true;
    emit OverviewShown();
}

void CChannelPane::OnLoaded(std::shared_ptr<const tarvek::CChannelPlot> pPlot)
{
    ShowDescription(*pPlot);
    // The window is kept only if an overview was on screen, so a small file shown all at once
    // starts from the whole recording.
    m_pView->SetPlot(std::move(pPlot), m_bOverview);
    m_bOverview = false;
    emit FileShown();
}

void CChannelPane::OnFailed(const QString& strError)
{
    // The plot is dropped and the reason, with the file's path, replaces the status text;
    // FileShown is emitted just as for a plot.
    m_bOverview = false;
    m_pView->SetPlot(nullptr);
    m_pStatus->setText(tr("%1 cannot be shown: %2").arg(QDir::toNativeSeparators(m_strPath), strError));
    emit FileShown();
}

void CChannelPane::OnStretchWanted(const tarvek::CPlotStretch::SRequest& request)
{
    // With no plot the request is dropped; otherwise the stretch is read from the file path and
    // the plot's data.
    if (const tarvek::CChannelPlot* pPlot = m_pView->GetPlot())
        m_pStretchLoader->Read(m_strPath, pPlot->m_data, request);
}
