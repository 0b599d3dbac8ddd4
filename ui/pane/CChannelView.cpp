/*
 * Draws a channel plot as stacked strips, one for each analog channel and then one for each point.
 * A label column sits on the left, a time axis with event names along the bottom, and a vertical
 * scroll bar appears when the strips at their least height do not fit. m_window holds the visible
 * time span, and every zoom, pan or resize passes through OnViewChanged. That call refreshes the
 * hover readout, repaints, and once per turn of the event loop plans which stretch of exact
 * samples to request. Traces come from the plot's min–max pyramids, or from the stretch when
 * ChooseTrace picks it, and are drawn pale when they are not exact.
 */
#include "ui/pane/CChannelView.h"

#include "plot/CChannelPlot.h"
#include "plot/TracePlan.h"
#include "ui/pane/TracePainting.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <vector>

using tarvek::CChannelPlot;
using tarvek::CMinMaxPyramid;
using tarvek::SMinMax;

namespace {

const QColor kEventColor = QColor::fromRgb(CChannelView::kEventRgb);
// Pixels kept free between each strip's top and bottom edges and its trace.
constexpr int kTracePad = 6;
// Pixels left free right of the traces, taken off the strips' width in GetPlotRect.
constexpr int kRightPad = 16;
// The least spacing of time ticks, and also the width each tick label is centred in.
constexpr int kMinTickPixels = 80;
// The factor passed to Zoom per wheel step: two steps give 0.64, and one step the other way gives
// 1.25.
constexpr double kWheelZoom = 0.8;
// Arrow keys and Shift+wheel pan by a tenth of the visible span per step.
constexpr double kKeyPan = 0.1;

// The strip's value range: the whole series', so that panning keeps the scale; for a
// point the range of its X, Y and Z together, which share the scale.
SMinMax StripRange(const CChannelPlot& plot, std::size_t nStrip)
{
    SMinMax range;
    for (const std::size_t s : plot.GetStripSeries(nStrip)) {
        const CMinMaxPyramid& pyramid = plot.GetPyramid(s);
        range.Add(pyramid.GetRange(0, pyramid.GetCount()));
    }
    // A flat series gets a margin of a tenth of its value, or of 1 at zero: a constant 5 spans 4.5
    // to 5.5 and a constant 0 spans -1 to 1, so the range always has some height.
    if (!range.IsEmpty() && range.m_fMin == range.m_fMax) {
        const float fPad = range.m_fMin == 0 ? 1.0f : std::abs(range.m_fMin) / 10;
        range.m_fMin -= fPad;
        range.m_fMax += fPad;
    }
    return range;
}

// The label, and the description when it says more: a label is often the description
// cut short, or the same words.
QString EventText(const tarvek::CC3dReader::SEvent& event)
{
    const QString strLabel = QString::fromStdString(event.m_strLabel);
    const QString strDescription = QString::fromStdString(event.m_strDescription);
    // Label "LHS" with description "LHS heel strike" gives the description alone; "Foot Strike"
    // with "Left" gives "Foot Strike: Left".
    if (strDescription.isEmpty() || strDescription == strLabel)
        return strLabel;
    if (strLabel.isEmpty() || strDescription.startsWith(strLabel))
        return strDescription;
    return strLabel + QStringLiteral(": ") + strDescription;
}

} // namespace

CChannelView::CChannelView(QWidget* pParent)
    : QWidget(pParent), m_pScrollBar(new QScrollBar(Qt::Vertical, this))
{
    setObjectName(QStringLiteral("channelView"));
    // Strong focus lets the view take the zoom, pan and scroll keys after a click.
    setFocusPolicy(Qt::StrongFocus);
    // With tracking on, moves arrive without a button held, so the readout follows the pointer.
    setMouseTracking(true);
    setMinimumHeight(kMinStripHeight + kAxisHeight);
    // paintEvent fills the whole rect with the base colour, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Hidden until UpdateScrollBar finds that the strips do not fit.
    m_pScrollBar->hide();
    connect(m_pScrollBar, &QScrollBar::valueChanged, this, &CChannelView::OnViewChanged);
    setWhatsThis(
        tr("Channels: each analog channel of the selected C3D file in a strip of its own, with its "
           "label, description, units and value range, then each point with its X, Y and Z, under "
           "a time axis in seconds; events are vertical lines named on the axis. Pale traces are an "
           "overview while the file is read. Point at a trace to read its time and value. "
           "Ctrl+wheel, + and - zoom the time axis; dragging, Shift+wheel and the arrow keys pan it; "
           "Home or a double click shows the whole recording."));
}

CChannelView::~CChannelView() = default;

void CChannelView::SetPlot(std::shared_ptr<const CChannelPlot> pPlot, bool bKeepWindow)
{
    // The old window is captured before SetExtent changes it, so that bKeepWindow can restore its
    // span and start.
    const double fFirst = m_window.GetFirst(), fLast = m_window.GetLast();
    m_pPlot = std::move(pPlot);
    // The stretch and the last request belonged to the old plot; clearing m_requested lets
    // PlanStretch ask again even for the same window.
    m_pStretch.reset();
    m_requested.reset();
    if (m_pPlot) {
        // Four periods of the channel rate, or of the frame rate when there are no analog
        // channels: 0.004 s at 1000 Hz.
        const double fRate = m_pPlot->m_channels.empty() ? m_pPlot->m_fFrameRate : m_pPlot->m_fRate;
        m_window.SetExtent(m_pPlot->m_fStart, m_pPlot->GetEnd(), 4 / fRate);
    } else {
        m_window.SetExtent(0, 1, 0);
    }
    if (bKeepWindow && m_pPlot) {
        // Zoom by the old span over the new one, then pan until the first time matches: a 2 s
        // window from 3 s stays 2 s wide from 3 s, as far as m_window allows.
        m_window.Zoom((fLast - fFirst) / m_window.GetSpan(), m_window.GetFirst());
        m_window.Pan(fFirst - m_window.GetFirst());
    } else {
        // A plot that does not keep the window also scrolls back to the first strip.
        m_pScrollBar->setValue(0);
    }
    UpdateScrollBar();
    OnViewChanged();
    emit WindowChanged();
}

void CChannelView::SetStretch(std::shared_ptr<const tarvek::CPlotStretch> pStretch)
{
    m_pStretch = std::move(pStretch);
    UpdateReadout();
    update();
    emit StretchShown();
}

bool CChannelView::IsExact() const
{
    // Without a plot there is nothing pale to show. Otherwise the result is true only when every
    // series of every visible strip would be drawn exactly at the present width.
    if (!m_pPlot)
        return true;
    const auto [nFirst, nEnd] = GetVisibleStrips();
    const int nColumns = GetPlotRect().width();
    for (std::size_t i = nFirst; i < nEnd; ++i) {
        for (const std::size_t s : m_pPlot->GetStripSeries(i)) {
            const double fRate = m_pPlot->GetRate(s);
            // The window's times become sample indices counted from the plot's start: at 1000 Hz
            // with a start of 0, 2.5 s is index 2500.
            const double fFrom = (m_window.GetFirst() - m_pPlot->m_fStart) * fRate;
            const double fTo = (m_window.GetLast() - m_pPlot->m_fStart) * fRate;
            if (!tarvek::ChooseTrace(*m_pPlot, m_pStretch.get(), s, fFrom, fTo, nColumns).m_bExact)
                return false;
        }
    }
    return true;
}

void CChannelView::ZoomAbout(double fFactor, double fTime)
{
    m_window.Zoom(fFactor, fTime);
    OnViewChanged();
    emit WindowChanged();
}

void CChannelView::Pan(double fSeconds)
{
    m_window.Pan(fSeconds);
    OnViewChanged();
    emit WindowChanged();
}

void CChannelView::ResetZoom()
{
    m_window.Reset();
    OnViewChanged();
    emit WindowChanged();
}

void CChannelView::OnViewChanged()
{
    UpdateReadout();
    update();
    // Once the changes of this turn of the event loop are done.
    if (!m_bPlanning) {
        // The flag merges every change in one turn into a single PlanStretch, which clears it
        // again.
        m_bPlanning = true;
        QTimer::singleShot(0, this, &CChannelView::PlanStretch);
    }
}

void CChannelView::PlanStretch()
{
    m_bPlanning = false;
    if (!m_pPlot)
        return;
    const auto [nFirst, nEnd] = GetVisibleStrips();
    std::vector<std::size_t> series;
    for (std::size_t i = nFirst; i < nEnd; ++i)
        for (const std::size_t s : m_pPlot->GetStripSeries(i))
            series.push_back(s);
    const std::optional<tarvek::CPlotStretch::SRequest> request = tarvek::PlanStretch(
        *m_pPlot, m_pStretch.get(), series, m_window.GetFirst(), m_window.GetLast(), GetPlotRect().width());
    // Nothing is requested when no stretch is needed or the same request is already out.
    if (!request || request == m_requested)
        return;
    m_requested = request;
    emit StretchWanted(*request);
}

QRect CChannelView::GetStripsRect() const
{
    // Room for the scroll bar is kept only while it is shown; isVisibleTo answers even before the
    // view itself is shown.
    const int nScrollBar = m_pScrollBar->isVisibleTo(this) ? m_pScrollBar->sizeHint().width() : 0;
    return QRect(0, 0, width() - nScrollBar, height() - kAxisHeight);
}

QRect CChannelView::GetPlotRect() const
{
    const QRect rcStrips = GetStripsRect();
    // The width is at least 1, so GetTimeAt and GetXOf never divide by zero in a narrow view.
    return QRect(kLabelWidth, 0, std::max(rcStrips.width() - kLabelWidth - kRightPad, 1), height());
}

int CChannelView::GetStripHeight() const
{
    const int nStrips = m_pPlot ? static_cast<int>(m_pPlot->GetStripCount()) : 0;
    // The strips share the height evenly but never go below kMinStripHeight; past that the scroll
    // bar takes over.
    return nStrips == 0 ? kMinStripHeight : std::max(kMinStripHeight, GetStripsRect().height() / nStrips);
}

int CChannelView::GetScroll() const
{
    return m_pScrollBar->isVisibleTo(this) ? m_pScrollBar->value() : 0;
}

std::pair<std::size_t, std::size_t> CChannelView::GetVisibleStrips() const
{
    if (!m_pPlot)
        return {0, 0};
    const int nStrip = GetStripHeight();
    const int nScroll = GetScroll();
    const auto nFirst = static_cast<std::size_t>(nScroll / nStrip);
    // The first strip is the one the top edge touches, and the end is one past the last one the
    // bottom touches, rounded up. With 60 px strips, a scroll of 90 and 200 px of room, nFirst is
    // 1 and nEnd is 349 / 60 = 5. Both are clamped to the strip count.
    const auto nEnd =
        static_cast<std::size_t>((nScroll + std::max(GetStripsRect().height(), 0) + nStrip - 1) / nStrip);
    return {std::min(nFirst, m_pPlot->GetStripCount()), std::min(nEnd, m_pPlot->GetStripCount())};
}

int CChannelView::FindStripAt(const QPoint& pos) const
{
    if (!m_pPlot || !GetStripsRect().contains(pos))
        return -1;
    // The scroll is added to y: with 60 px strips and 90 px scrolled, a point 10 px down falls at
    // 100, in strip 1.
    const auto nStrip = static_cast<std::size_t>((pos.y() + GetScroll()) / GetStripHeight());
    return nStrip < m_pPlot->GetStripCount() ? static_cast<int>(nStrip) : -1;
}

double CChannelView::GetTimeAt(double fX) const
{
    const QRect rc = GetPlotRect();
    // With a 1 s window from 2 s over 500 px, the pixel 250 right of the label column maps to 2.5
    // s; GetXOf is the inverse.
    return m_window.GetFirst() + (fX - rc.left()) * m_window.GetSpan() / rc.width();
}

double CChannelView::GetXOf(double fTime) const
{
    const QRect rc = GetPlotRect();
    return rc.left() + (fTime - m_window.GetFirst()) * rc.width() / m_window.GetSpan();
}

void CChannelView::UpdateScrollBar()
{
    const int nStrips = m_pPlot ? static_cast<int>(m_pPlot->GetStripCount()) : 0;
    const int nVisible = height() - kAxisHeight;
    const int nTotal = nStrips * kMinStripHeight;
    // The bar appears when the strips at their least height overflow the room above the axis: 12
    // strips of 50 px against 400 px give a range of 0 to 200.
    m_pScrollBar->setVisible(nTotal > nVisible);
    m_pScrollBar->setGeometry(width() - m_pScrollBar->sizeHint().width(), 0, m_pScrollBar->sizeHint().width(),
                              std::max(nVisible, 0));
    m_pScrollBar->setRange(0, std::max(nTotal - nVisible, 0));
    m_pScrollBar->setPageStep(std::max(nVisible, 1));
    // A wheel step or arrow key moves by half of the least strip height.
    m_pScrollBar->setSingleStep(kMinStripHeight / 2);
}

void CChannelView::resizeEvent(QResizeEvent*)
{
    // The scroll bar is placed first, because the strips' rect and the visible strips depend on
    // whether it is shown.
    UpdateScrollBar();
    OnViewChanged();
}

void CChannelView::UpdateReadout()
{
    SReadout readout;
    m_nHoverStrip = -1;
    // A readout is made only while the pointer is over the plot's columns and a strip; leaving the
    // view, or pointing at the labels or the axis, empties it.
    if (m_pPlot && m_hover && m_hover->x() >= GetPlotRect().left() && m_hover->x() <= GetPlotRect().right()) {
        m_nHoverStrip = FindStripAt(*m_hover);
        // The +0.5 takes the time at the centre of the pixel under the pointer.
        if (m_nHoverStrip >= 0)
            readout = MakeReadout(*m_pPlot, m_pStretch.get(), static_cast<std::size_t>(m_nHoverStrip),
                                  GetTimeAt(m_hover->x() + 0.5), m_window.GetFirst(), m_window.GetLast(),
                                  GetPlotRect().width());
    }
    // ReadoutChanged is emitted only when the text changes, not on every move of the pointer.
    const bool bChanged = readout.m_strText != m_readout.m_strText;
    m_readout = std::move(readout);
    if (bChanged)
        emit ReadoutChanged(m_readout.m_strText);
}

void CChannelView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    if (!m_pPlot)
        return;
    const QRect rcStrips = GetStripsRect();
    const int nStrip = GetStripHeight();
    const int nScroll = GetScroll();
    painter.save();
    // The clip keeps strips cut by the bottom edge from drawing over the axis.
    painter.setClipRect(rcStrips);
    const auto [nFirst, nEnd] = GetVisibleStrips();
    for (std::size_t i = nFirst; i < nEnd; ++i)
        PaintStrip(painter, i, QRect(0, static_cast<int>(i) * nStrip - nScroll, rcStrips.width(), nStrip));
    painter.restore();
    // Events are drawn over the traces, the axis below them, and the readout on top of everything.
    PaintEvents(painter, rcStrips);
    PaintAxis(painter);
    PaintReadout(painter);
}

void CChannelView::PaintStrip(QPainter& painter, std::size_t nStrip, const QRect& rcStrip) const
{
    // Every other strip gets the alternate base colour.
    if (nStrip % 2 == 1)
        painter.fillRect(rcStrip, palette().alternateBase());
    painter.setPen(palette().mid().color());
    painter.drawLine(rcStrip.bottomLeft(), rcStrip.bottomRight());
    // A vertical line just left of kLabelWidth separates the labels from the traces.
    painter.drawLine(kLabelWidth - 1, rcStrip.top(), kLabelWidth - 1, rcStrip.bottom());
    PaintLabels(painter, nStrip, rcStrip);

    const QRect rcTrace(kLabelWidth, rcStrip.top() + kTracePad, GetPlotRect().width(),
                        rcStrip.height() - 2 * kTracePad);
    const SMinMax range = StripRange(*m_pPlot, nStrip);
    // An empty range leaves the strip with its labels only.
    if (range.IsEmpty())
        return;
    const int nLine = painter.fontMetrics().lineSpacing();
    painter.setPen(palette().placeholderText().color());
    // Beside the trace's top and bottom, but within the strip, where the next one's cannot
    // cover them.
    const QRect rcValues = QRect(kLabelWidth - 80, rcTrace.top() - nLine / 2, 74, rcTrace.height() + nLine)
                               .intersected(rcStrip.adjusted(0, 1, 0, -1));
    painter.drawText(rcValues, Qt::AlignRight | Qt::AlignTop, QString::number(range.m_fMax, 'g', 4));
    painter.drawText(rcValues, Qt::AlignRight | Qt::AlignBottom, QString::number(range.m_fMin, 'g', 4));
    const std::vector<std::size_t> series = m_pPlot->GetStripSeries(nStrip);
    // A single series gets the trace colour; several take the axis colours by their index.
    if (series.size() == 1) {
        PaintTrace(painter, series[0], kTraceRgb, kProvisionalRgb, rcTrace, range);
        return;
    }
    // The a-th series takes the a-th axis colour, the same colours PaintLabels gives the X, Y and
    // Z swatches.
    for (std::size_t a = 0; a < series.size(); ++a)
        PaintTrace(painter, series[a], kAxisRgbs[a], kProvisionalAxisRgbs[a], rcTrace, range);
}

void CChannelView::PaintLabels(QPainter& painter, std::size_t nStrip, const QRect& rcStrip) const
{
    // Strips past the channels are points: with 8 channels, strip 10 is point 2.
    const bool bPoint = nStrip >= m_pPlot->m_channels.size();
    QString strLabel, strDescription, strUnits;
    if (bPoint) {
        const CChannelPlot::SPoint& point = m_pPlot->m_points[nStrip - m_pPlot->m_channels.size()];
        strLabel = QString::fromStdString(point.m_strLabel);
        strDescription = QString::fromStdString(point.m_strDescription);
        strUnits = QString::fromStdString(m_pPlot->m_strPointUnits);
    } else {
        const CChannelPlot::SChannel& channel = m_pPlot->m_channels[nStrip];
        strLabel = QString::fromStdString(channel.m_strLabel);
        strDescription = QString::fromStdString(channel.m_strDescription);
        strUnits = QString::fromStdString(channel.m_strUnits);
    }
    const QFontMetrics metrics = painter.fontMetrics();
    const int nLine = metrics.lineSpacing();
    // The label's line stops 76 px short of the column, leaving room for the maximum value drawn
    // beside the trace's top.
    const int nTextWidth = kLabelWidth - 76;
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setPen(palette().text().color());
    painter.save();
    painter.setFont(bold);
    painter.drawText(QRect(6, rcStrip.top() + 4, nTextWidth, nLine), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(bold).elidedText(strLabel, Qt::ElideRight, nTextWidth));
    painter.restore();
    // Below the label's line the value range leaves the whole width free.
    const int nWideWidth = kLabelWidth - 12;
    // The description and units lines are 12 px narrower than the column, giving 6 px margins on
    // both sides.
    painter.drawText(QRect(6, rcStrip.top() + 4 + nLine, nWideWidth, nLine), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(strDescription, Qt::ElideRight, nWideWidth));
    const QRect rcUnits(6, rcStrip.top() + 4 + 2 * nLine, nWideWidth, nLine);
    if (!bPoint) {
        painter.drawText(rcUnits, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(strUnits, Qt::ElideRight, nWideWidth));
        return;
    }
    // A point's units, then the colours of its X, Y and Z.
    const QString strAxes[3] = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    const int nAxesWidth = metrics.horizontalAdvance(QStringLiteral("X Y Z "));
    // The units are cut short enough to leave room for "X Y Z " plus 6 px.
    const QString strShown = metrics.elidedText(strUnits, Qt::ElideRight, nWideWidth - nAxesWidth - 6);
    painter.drawText(rcUnits, Qt::AlignLeft | Qt::AlignVCenter, strShown);
    // The swatches start after the units and a space, 2 px further on, or at the left edge when
    // there are no units.
    int nX = rcUnits.left() + (strShown.isEmpty() ? 0 : metrics.horizontalAdvance(strShown + u' ') + 2);
    painter.save();
    for (int a = 0; a < 3; ++a) {
        painter.setPen(QColor::fromRgb(kAxisRgbs[a]));
        painter.drawText(QRect(nX, rcUnits.top(), nAxesWidth, nLine), Qt::AlignLeft | Qt::AlignVCenter,
                         strAxes[a]);
        nX += metrics.horizontalAdvance(strAxes[a] + u' ');
    }
    painter.restore();
}

void CChannelView::PaintTrace(QPainter& painter, std::size_t nSeries, QRgb nRgb, QRgb nProvisionalRgb,
                              const QRect& rcTrace, SMinMax range) const
{
    const double fRate = m_pPlot->GetRate(nSeries);
    // The window in sample indices of this series. ChooseTrace then picks the source, and
    // m_fOrigin re-bases the indices to that source's first sample.
    const double fFirst = (m_window.GetFirst() - m_pPlot->m_fStart) * fRate;
    const double fEnd = (m_window.GetLast() - m_pPlot->m_fStart) * fRate;
    const tarvek::STrace trace =
        tarvek::ChooseTrace(*m_pPlot, m_pStretch.get(), nSeries, fFirst, fEnd, rcTrace.width());
    const CValueAxis axis(rcTrace, range);
    painter.save();
    // The clip grows by the padding, so a trace may reach into its strip's margins but not into
    // the neighbouring strips.
    painter.setClipRect(rcTrace.adjusted(0, -kTracePad, 0, kTracePad), Qt::IntersectClip);
    // A trace is pale whenever ChooseTrace says it is not exact.
    painter.setPen(QPen(QColor::fromRgb(trace.m_bExact ? nRgb : nProvisionalRgb), 1));
    // Single samples are drawn when ChooseTrace marks them so, and otherwise a min–max envelope.
    if (trace.m_bSamples)
        PaintSamples(painter, *trace.m_pPyramid, fFirst - trace.m_fOrigin, fEnd - trace.m_fOrigin, rcTrace,
                     axis);
    else
        PaintEnvelope(painter, *trace.m_pPyramid, fFirst - trace.m_fOrigin, fEnd - trace.m_fOrigin, rcTrace,
                      axis);
    painter.restore();
}

void CChannelView::PaintEvents(QPainter& painter, const QRect& rcStrips) const
{
    const QRect rcPlot = GetPlotRect();
    painter.save();
    painter.setClipRect(rcPlot);
    painter.setPen(QPen(kEventColor, 1, Qt::DashLine));
    for (const tarvek::CC3dReader::SEvent& event : m_pPlot->m_events) {
        // Rounding and then adding 0.5 puts the one-pixel dashed line on a pixel centre, so it is
        // not smeared over two columns.
        const double fX = std::round(GetXOf(event.m_fTime));
        // Events outside the plot's columns are skipped. The line runs down through the axis to 4
        // px above the bottom, reaching the event names.
        if (fX >= rcPlot.left() && fX <= rcPlot.right())
            painter.drawLine(QPointF(fX + 0.5, rcStrips.top()), QPointF(fX + 0.5, height() - 4));
    }
    painter.restore();
}

void CChannelView::PaintAxis(QPainter& painter) const
{
    const QRect rcPlot = GetPlotRect();
    const int nTop = height() - kAxisHeight;
    const int nLine = painter.fontMetrics().lineSpacing();
    painter.setPen(palette().text().color());
    painter.drawLine(rcPlot.left(), nTop, rcPlot.right(), nTop);
    painter.drawText(QRect(6, nTop + 6, kLabelWidth - 12, nLine), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Time (s)"));

    const double fStep = m_window.GetTickStep(rcPlot.width(), kMinTickPixels);
    // The decimals follow the tick step: 0.05 gives two and steps of 1 or more give none. The 1e-9
    // keeps a step of 0.1 at one decimal when log10 comes out a hair below -1.
    const int nDecimals = std::max(0, static_cast<int>(-std::floor(std::log10(fStep) + 1e-9)));
    // Ticks start at the first multiple of the step at or after the window's start. The fStep /
    // 1e6 tolerance keeps a tick that falls right on the window's end despite the error summed
    // along the loop.
    for (double fTick = std::ceil(m_window.GetFirst() / fStep) * fStep;
         fTick <= m_window.GetLast() + fStep / 1e6; fTick += fStep) {
        const int nX = static_cast<int>(std::round(GetXOf(fTick)));
        painter.drawLine(nX, nTop, nX, nTop + 4);
        // A tick that should be zero but has drifted to a tiny value through the additions prints
        // as 0.
        const QString strTick = QString::number(std::abs(fTick) < fStep / 2 ? 0.0 : fTick, 'f', nDecimals);
        painter.drawText(QRect(nX - kMinTickPixels / 2, nTop + 6, kMinTickPixels, nLine), Qt::AlignCenter,
                         strTick);
    }

    if (m_pPlot->m_events.empty())
        return;
    const int nEventsTop = nTop + 8 + nLine;
    painter.drawText(QRect(6, nEventsTop, kLabelWidth - 12, nLine), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Events"));
    painter.save();
    painter.setClipRect(rcPlot);
    painter.setPen(kEventColor);
    const auto& events = m_pPlot->m_events;
    // Rounded, so that an event does not find itself a fraction to its right.
    std::vector<double> xs;
    // The xs stay in the order of the events, so each name matches its event; the sorted copy
    // serves only the search.
    xs.reserve(events.size());
    for (const auto& event : events)
        xs.push_back(std::round(GetXOf(event.m_fTime)));
    std::vector<double> sorted = xs;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < events.size(); ++i) {
        const double fX = xs[i];
        if (fX < rcPlot.left() || fX > rcPlot.right())
            continue;
        // Each name gets the room up to the next event to its right.
        double fRoom = rcPlot.right() - fX;
        // upper_bound passes over events at the same pixel and finds the next one strictly to the
        // right: events at 100, 100 and 160 each get 60 px.
        const auto next = std::upper_bound(sorted.begin(), sorted.end(), fX);
        if (next != sorted.end())
            fRoom = std::min(fRoom, *next - fX);
        // A name is drawn only with more than 12 px: 60 px of room gives 54 px, starting 4 px
        // right of the line.
        const int nWidth = static_cast<int>(fRoom) - 6;
        if (nWidth > 12)
            painter.drawText(QRect(static_cast<int>(fX) + 4, nEventsTop, nWidth, nLine),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(EventText(events[i]), Qt::ElideRight, nWidth));
    }
    painter.restore();
}

void CChannelView::PaintReadout(QPainter& painter) const
{
    if (m_readout.m_strText.isEmpty() || m_nHoverStrip < 0)
        return;
    const QRect rcPlot = GetPlotRect();
    const QRect rcStrips = GetStripsRect();
    const int nStrip = GetStripHeight();
    // The hovered strip's rect, worked out as in paintEvent.
    const QRect rcStrip(0, m_nHoverStrip * nStrip - GetScroll(), rcStrips.width(), nStrip);
    const double fX = GetXOf(m_readout.m_fTime);
    painter.save();
    painter.setClipRect(rcStrips.intersected(rcPlot));
    painter.setPen(QPen(palette().text().color(), 1, Qt::DotLine));
    painter.drawLine(QPointF(std::round(fX) + 0.5, rcStrips.top()),
                     QPointF(std::round(fX) + 0.5, rcStrips.bottom()));
    // The samples read out, ringed.
    const QRect rcTrace = rcStrip.adjusted(kLabelWidth, kTracePad, 0, -kTracePad);
    const SMinMax range = StripRange(*m_pPlot, static_cast<std::size_t>(m_nHoverStrip));
    if (m_readout.m_bSample && !range.IsEmpty()) {
        const CValueAxis axis(rcTrace, range);
        painter.setPen(QPen(palette().text().color(), 1));
        painter.setRenderHint(QPainter::Antialiasing);
        // NaN values, where a series has no value at that time, get no ring.
        for (const double fValue : m_readout.m_values)
            if (!std::isnan(fValue))
                painter.drawEllipse(QPointF(fX, axis.GetY(static_cast<float>(fValue))), 3.5, 3.5);
    }
    painter.restore();

    // The text in a box beside the pointer, within the strips.
    const QFontMetrics metrics = painter.fontMetrics();
    QRect rcText(0, 0, metrics.horizontalAdvance(m_readout.m_strText) + 10, metrics.height() + 6);
    // The box goes 10 px right of the line, or 10 px left of it when it would pass the plot's
    // right edge, and never left of the plot. Vertically it sits 2 px into the strip, clamped to
    // the strips.
    const int nLeft = static_cast<int>(fX) + 10;
    rcText.moveTopLeft(
        QPoint(nLeft + rcText.width() <= rcPlot.right() ? nLeft : static_cast<int>(fX) - 10 - rcText.width(),
               std::clamp(rcStrip.top() + 2, 0, std::max(rcStrips.bottom() - rcText.height(), 0))));
    rcText.moveLeft(std::max(rcText.left(), rcPlot.left()));
    painter.setPen(palette().toolTipText().color());
    painter.fillRect(rcText, palette().toolTipBase());
    painter.drawRect(rcText.adjusted(0, 0, -1, -1));
    painter.drawText(rcText, Qt::AlignCenter, m_readout.m_strText);
}

int CChannelView::FindEventNear(int nX) const
{
    if (!m_pPlot)
        return -1;
    int nFound = -1;
    // Only events within 4 px count and the nearest one wins; because of <=, a tie goes to the
    // later event.
    double fBest = 4;
    for (std::size_t i = 0; i < m_pPlot->m_events.size(); ++i) {
        const double fDistance = std::abs(GetXOf(m_pPlot->m_events[i].m_fTime) - nX);
        if (fDistance <= fBest) {
            fBest = fDistance;
            nFound = static_cast<int>(i);
        }
    }
    return nFound;
}

bool CChannelView::event(QEvent* pEvent)
{
    if (pEvent->type() != QEvent::ToolTip)
        return QWidget::event(pEvent);
    const auto* pHelp = static_cast<QHelpEvent*>(pEvent);
    const int nEvent = FindEventNear(pHelp->pos().x());
    // Tool tips are shown only for an event near the pointer and right of the label column;
    // returning true keeps the base class from handling the event.
    if (nEvent < 0 || pHelp->pos().x() < kLabelWidth) {
        QToolTip::hideText();
        pEvent->ignore();
        return true;
    }
    const auto& event = m_pPlot->m_events[static_cast<std::size_t>(nEvent)];
    QString strTip = EventText(event);
    if (!event.m_strContext.empty())
        strTip += " (" + QString::fromStdString(event.m_strContext) + ")";
    // Reads like "Foot Strike: Left (Left) at 1.234 s".
    QToolTip::showText(pHelp->globalPos(), tr("%1 at %2 s").arg(strTip).arg(event.m_fTime, 0, 'f', 3), this);
    return true;
}

void CChannelView::wheelEvent(QWheelEvent* pEvent)
{
    if (!m_pPlot)
        return;
    const QPoint delta = pEvent->angleDelta();
    // 120 angle units make one step; a wheel that only turns sideways uses x.
    const double fSteps = (delta.y() != 0 ? delta.y() : delta.x()) / 120.0;
    const double fX = pEvent->position().x();
    const bool bOverAxis = pEvent->position().y() >= height() - kAxisHeight;
    // Sideways wheels and Shift pan: a step up moves earlier by a tenth of the span, 1 s of a 10 s
    // window. Ctrl, a wheel over the axis, or a view without a scroll bar zooms about the time
    // under the pointer, or about the middle over the labels. Otherwise the wheel scrolls the
    // strips by a single step for each step.
    if (delta.y() == 0 || (pEvent->modifiers() & Qt::ShiftModifier))
        Pan(-fSteps * kKeyPan * m_window.GetSpan());
    else if ((pEvent->modifiers() & Qt::ControlModifier) || bOverAxis || !m_pScrollBar->isVisibleTo(this))
        ZoomAbout(std::pow(kWheelZoom, fSteps), fX >= GetPlotRect().left()
                                                    ? GetTimeAt(fX)
                                                    : (m_window.GetFirst() + m_window.GetLast()) / 2);
    else
        m_pScrollBar->setValue(m_pScrollBar->value() - static_cast<int>(fSteps * m_pScrollBar->singleStep()));
    pEvent->accept();
}

void CChannelView::mousePressEvent(QMouseEvent* pEvent)
{
    // A drag starts only with the left button over the plot's columns; anything else goes to the
    // base class.
    if (pEvent->button() != Qt::LeftButton || !m_pPlot || pEvent->position().x() < GetPlotRect().left())
        return QWidget::mousePressEvent(pEvent);
    m_bDragging = true;
    m_fDragX = pEvent->position().x();
    setCursor(Qt::ClosedHandCursor);
}

void CChannelView::mouseMoveEvent(QMouseEvent* pEvent)
{
    // The hover position is kept during drags too, so the readout is right once the drag ends.
    m_hover = pEvent->position().toPoint();
    if (!m_bDragging) {
        UpdateReadout();
        update();
        return QWidget::mouseMoveEvent(pEvent);
    }
    const double fX = pEvent->position().x();
    // Dragging right moves the window earlier: 50 px right on a 500 px plot showing 10 s pans by
    // -1 s.
    Pan((m_fDragX - fX) * m_window.GetSpan() / GetPlotRect().width());
    m_fDragX = fX;
}

void CChannelView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (!m_bDragging)
        return QWidget::mouseReleaseEvent(pEvent);
    m_bDragging = false;
    unsetCursor();
}

void CChannelView::mouseDoubleClickEvent(QMouseEvent*)
{
    // A double click shows the whole recording, the same as Home.
    ResetZoom();
}

void CChannelView::leaveEvent(QEvent* pEvent)
{
    // Without a hover point, UpdateReadout empties the readout and the repaint removes its line
    // and box.
    m_hover.reset();
    UpdateReadout();
    update();
    QWidget::leaveEvent(pEvent);
}

void CChannelView::keyPressEvent(QKeyEvent* pEvent)
{
    // The keys zoom about the middle of the window, since they have no pointer position.
    const double fMiddle = (m_window.GetFirst() + m_window.GetLast()) / 2;
    switch (pEvent->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // "+" and "=" halve the span; on common layouts they share a key, so "+" works without
        // Shift.
        return ZoomAbout(0.5, fMiddle);
    case Qt::Key_Minus:
        return ZoomAbout(2, fMiddle);
    case Qt::Key_Left:
        return Pan(-kKeyPan * m_window.GetSpan());
    case Qt::Key_Right:
        return Pan(kKeyPan * m_window.GetSpan());
    case Qt::Key_Home:
        return ResetZoom();
    case Qt::Key_Up:
        return m_pScrollBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    case Qt::Key_Down:
        return m_pScrollBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    case Qt::Key_PageUp:
        return m_pScrollBar->triggerAction(QAbstractSlider::SliderPageStepSub);
    case Qt::Key_PageDown:
        return m_pScrollBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    default:
        QWidget::keyPressEvent(pEvent);
    }
}
