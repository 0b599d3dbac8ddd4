/*
 * Stacks a status label above a CChannelView and drives a CChannelLoader. ShowFile empties the
 * view, shows a reading line and starts a load; the loader's answer arrives in OnLoaded or
 * OnFailed, which set the status, give the view its plot and emit FileShown. The path is kept in
 * m_strPath because the answer does not carry it.
 */
#include "ui/CChannelPane.h"

#include "plot/CChannelPlot.h"
#include "ui/CChannelLoader.h"
#include "ui/CChannelView.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

CChannelPane::CChannelPane(QWidget* pParent)
    : QWidget(pParent), m_pLoader(new CChannelLoader(this)), m_pStatus(new QLabel(this)),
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
    connect(m_pLoader, &CChannelLoader::Loaded, this, &CChannelPane::OnLoaded);
    connect(m_pLoader, &CChannelLoader::Failed, this, &CChannelPane::OnFailed);
    // Starts in the empty state with the prompt line.
    Clear();
}

QString CChannelPane::GetStatusText() const
{
    return m_pStatus->text();
}

void CChannelPane::ShowFile(const QString& strC3dPath)
{
    m_strPath = strC3dPath;
    // Drops the previous file's strips at once, so they do not linger under the new reading line.
    m_pView->SetPlot(nullptr);
    m_pStatus->setText(tr("Reading %1 ...").arg(QDir::toNativeSeparators(strC3dPath)));
    m_pLoader->Load(strC3dPath);
}

void CChannelPane::Clear()
{
    m_pLoader->Cancel();
    m_strPath.clear();
    m_pView->SetPlot(nullptr);
    m_pStatus->setText(tr("Select a converted file to see its channels."));
}

void CChannelPane::OnLoaded(std::shared_ptr<const tarvek::CChannelPlot> pPlot)
{
    // m_strPath belongs to this answer, since the loader answers only its latest request.
    const QString strName = QFileInfo(m_strPath).fileName();
    const QString strRate = QString::number(pPlot->m_fRate, 'g', 6);
    // Three decimals: a plot from 0 to 2 seconds reads "2.000".
    const QString strLength = QString::number(pPlot->GetEnd() - pPlot->m_fStart, 'f', 3);
    if (pPlot->m_channels.empty())
        m_pStatus->setText(tr("%1 holds no analog channel.").arg(strName));
    else if (pPlot->m_channels.size() == 1)
        m_pStatus->setText(tr("%1: 1 channel, %2 samples per second, %3 s").arg(strName, strRate, strLength));
    else
        m_pStatus->setText(tr("%1: %2 channels, %3 samples per second, %4 s")
                               .arg(strName, QString::number(pPlot->m_channels.size()), strRate, strLength));
    // Moved only after the status line, which still reads the plot.
    m_pView->SetPlot(std::move(pPlot));
    emit FileShown();
}

void CChannelPane::OnFailed(const QString& strError)
{
    m_pStatus->setText(tr("%1 cannot be shown: %2").arg(QDir::toNativeSeparators(m_strPath), strError));
    emit FileShown();
}
