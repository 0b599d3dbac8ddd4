/*
 * Draws each analog channel of a shared CChannelPlot in a strip of its own, with a label column on
 * the left, a time axis and event names below, and a vertical scroll bar when the strips at their
 * minimum height do not fit. The visible time span lives in m_window; zooming, panning and
 * resetting change it, repaint and emit WindowChanged. Times and x positions convert through
 * GetTimeAt and GetXOf over GetPlotRect, which every painter and input handler shares. Traces come
 * from each channel's min/max pyramid: a min-to-max stroke per pixel column when samples outnumber
 * columns, otherwise a line through the samples themselves.
 */
#include "ui/CChannelView.h"

#include "plot/CChannelPlot.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <vector>

using tarvek::CChannelPlot;
using tarvek::CMinMaxPyramid;
using tarvek::SMinMax;

namespace {

const QColor kTraceColor = QColor::fromRgb(CChannelView::kTraceRgb);
const QColor kEventColor = QColor::fromRgb(CChannelView::kEventRgb);
constexpr int kTracePad = 6;
constexpr int kRightPad = 16;
constexpr int kMinTickPixels = 80;
// One wheel notch forward narrows the span to 80%; a notch back widens it by 1.25.
constexpr double kWheelZoom = 0.8;
// Fraction of the span moved by an arrow key or a Shift+wheel notch.
constexpr double kKeyPan = 0.1;
// Samples farther apart than this many pixels are marked as dots.
constexpr double kDotSpacing = 6;

// The strip's value range: the whole channel's, so that panning keeps the scale.
SMinMax StripRange(const CMinMaxPyramid& pyramid)
{
    SMinMax range = pyramid.GetRange(0, pyramid.GetCount());
    // A flat channel is padded so PaintTrace never divides by a zero range: constant 5 becomes 4.5
    // to 5.5, constant 0 becomes -1 to 1.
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
    // Label "Foot" with description "Foot strike" gives "Foot strike"; label "FS" with "Heel"
    // gives "FS: Heel".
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
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, which is all the drag needs.
    setMouseTracking(false);
    setMinimumHeight(kMinStripHeight + kAxisHeight);
    // paintEvent fills the whole rectangle first, so Qt need not clear it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pScrollBar->hide();
    connect(m_pScrollBar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    setWhatsThis(tr("Channels: each analog channel of the selected C3D file in a strip of its own, with its "
                    "label, description, units and value range, under a time axis in seconds; events are "
                    "vertical lines named on the axis. Ctrl+wheel, + and - zoom the time axis; dragging, "
                    "Shift+wheel and the arrow keys pan it; Home or a double click shows the whole "
                    "recording."));
}

void CChannelView::SetPlot(std::shared_ptr<const CChannelPlot> pPlot)
{
    m_pPlot = std::move(pPlot);
    if (m_pPlot)
        m_window.SetExtent(m_pPlot->m_fStart, m_pPlot->GetEnd(), 4 / m_pPlot->m_fRate);
    else
        m_window.SetExtent(0, 1, 0);
    // A new plot starts scrolled to its first strip.
    m_pScrollBar->setValue(0);
    UpdateScrollBar();
    update();
    emit WindowChanged();
}

void CChannelView::ZoomAbout(double fFactor, double fTime)
{
    m_window.Zoom(fFactor, fTime);
    update();
    emit WindowChanged();
}

void CChannelView::Pan(double fSeconds)
{
    m_window.Pan(fSeconds);
    update();
    emit WindowChanged();
}

void CChannelView::ResetZoom()
{
    m_window.Reset();
    update();
    emit WindowChanged();
}

QRect CChannelView::GetStripsRect() const
{
    // isVisibleTo keeps the answer independent of whether the view itself is shown yet.
    const int nScrollBar = m_pScrollBar->isVisibleTo(this) ? m_pScrollBar->sizeHint().width() : 0;
    return QRect(0, 0, width() - nScrollBar, height() - kAxisHeight);
}

QRect CChannelView::GetPlotRect() const
{
    const QRect rcStrips = GetStripsRect();
    // At least 1 pixel wide, so GetTimeAt and GetXOf never divide by zero; full height, so event
    // lines and ticks below the strips share the same x scale.
    return QRect(kLabelWidth, 0, std::max(rcStrips.width() - kLabelWidth - kRightPad, 1), height());
}

int CChannelView::GetStripHeight() const
{
    const int nChannels = m_pPlot ? static_cast<int>(m_pPlot->m_channels.size()) : 0;
    // Strips share the height evenly but never shrink below kMinStripHeight; past that the scroll
    // bar takes over.
    return nChannels == 0 ? kMinStripHeight : std::max(kMinStripHeight, GetStripsRect().height() / nChannels);
}

double CChannelView::GetTimeAt(double fX) const
{
    const QRect rc = GetPlotRect();
    // With the plot starting at x 200, 500 pixels wide, and a window of 1 to 3 s, x 450 gives 1 +
    // 250 · 2 / 500 = 2 s; GetXOf is the inverse.
    return m_window.GetFirst() + (fX - rc.left()) * m_window.GetSpan() / rc.width();
}

double CChannelView::GetXOf(double fTime) const
{
    const QRect rc = GetPlotRect();
    return rc.left() + (fTime - m_window.GetFirst()) * rc.width() / m_window.GetSpan();
}

void CChannelView::UpdateScrollBar()
{
    const int nChannels = m_pPlot ? static_cast<int>(m_pPlot->m_channels.size()) : 0;
    const int nVisible = height() - kAxisHeight;
    const int nTotal = nChannels * kMinStripHeight;
    // The bar appears once the strips at minimum height exceed the area; its range is the excess
    // in pixels and a single step is half a strip.
    m_pScrollBar->setVisible(nTotal > nVisible);
    m_pScrollBar->setGeometry(width() - m_pScrollBar->sizeHint().width(), 0, m_pScrollBar->sizeHint().width(),
                              std::max(nVisible, 0));
    m_pScrollBar->setRange(0, std::max(nTotal - nVisible, 0));
    m_pScrollBar->setPageStep(std::max(nVisible, 1));
    m_pScrollBar->setSingleStep(kMinStripHeight / 2);
}

// Visibility, placement and range of the scroll bar depend on the height, so they are redone on
// every resize.
void CChannelView::resizeEvent(QResizeEvent*)
{
    UpdateScrollBar();
}

void CChannelView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    if (!m_pPlot)
        return;
    const QRect rcStrips = GetStripsRect();
    const int nStrip = GetStripHeight();
    // A hidden bar may keep an old value, so it counts as zero.
    const int nScroll = m_pScrollBar->isVisibleTo(this) ? m_pScrollBar->value() : 0;
    painter.save();
    // Clipped so a partly scrolled strip does not spill over the axis.
    painter.setClipRect(rcStrips);
    // Starts at the first strip the scroll offset reaches and stops at the first that begins below
    // the area, so only visible strips are painted.
    for (std::size_t c = static_cast<std::size_t>(nScroll / nStrip); c < m_pPlot->m_channels.size(); ++c) {
        const QRect rcStrip(0, static_cast<int>(c) * nStrip - nScroll, rcStrips.width(), nStrip);
        if (rcStrip.top() >= rcStrips.bottom())
            break;
        PaintStrip(painter, c, rcStrip);
    }
    painter.restore();
    // Events and the axis come after the strips so their lines lie on top, outside the strips'
    // clip.
    PaintEvents(painter, rcStrips);
    PaintAxis(painter);
}

void CChannelView::PaintStrip(QPainter& painter, std::size_t nChannel, const QRect& rcStrip) const
{
    const CChannelPlot::SChannel& channel = m_pPlot->m_channels[nChannel];
    if (nChannel % 2 == 1)
        painter.fillRect(rcStrip, palette().alternateBase());
    painter.setPen(palette().mid().color());
    painter.drawLine(rcStrip.bottomLeft(), rcStrip.bottomRight());
    painter.drawLine(kLabelWidth - 1, rcStrip.top(), kLabelWidth - 1, rcStrip.bottom());

    const QFontMetrics metrics = painter.fontMetrics();
    const int nLine = metrics.lineSpacing();
    // The label's line leaves 76 pixels at the right of the column, where rcValues puts the
    // maximum.
    const int nTextWidth = kLabelWidth - 76;
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setPen(palette().text().color());
    painter.save();
    painter.setFont(bold);
    painter.drawText(QRect(6, rcStrip.top() + 4, nTextWidth, nLine), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(bold).elidedText(QString::fromStdString(channel.m_strLabel), Qt::ElideRight,
                                                   nTextWidth));
    painter.restore();
    const QString texts[] = {QString::fromStdString(channel.m_strDescription),
                             QString::fromStdString(channel.m_strUnits)};
    // Below the label's line the value range leaves the whole width free.
    const int nWideWidth = kLabelWidth - 12;
    for (int i = 0; i < 2; ++i)
        painter.drawText(QRect(6, rcStrip.top() + 4 + (i + 1) * nLine, nWideWidth, nLine),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(texts[i], Qt::ElideRight, nWideWidth));

    const QRect rcTrace(kLabelWidth, rcStrip.top() + kTracePad, GetPlotRect().width(),
                        rcStrip.height() - 2 * kTracePad);
    const SMinMax range = StripRange(channel.m_pyramid);
    // With an empty range neither the value labels nor the trace are drawn.
    if (range.IsEmpty())
        return;
    painter.setPen(palette().placeholderText().color());
    // Extended by half a line above and below so the maximum and minimum sit centred on the
    // trace's top and bottom edges.
    const QRect rcValues(kLabelWidth - 70, rcTrace.top() - nLine / 2, 64, rcTrace.height() + nLine);
    painter.drawText(rcValues, Qt::AlignRight | Qt::AlignTop, QString::number(range.m_fMax, 'g', 4));
    painter.drawText(rcValues, Qt::AlignRight | Qt::AlignBottom, QString::number(range.m_fMin, 'g', 4));
    PaintTrace(painter, nChannel, rcTrace);
}

void CChannelView::PaintTrace(QPainter& painter, std::size_t nChannel, const QRect& rcTrace) const
{
    const CMinMaxPyramid& pyramid = m_pPlot->m_channels[nChannel].m_pyramid;
    const SMinMax range = StripRange(pyramid);
    const double fLow = range.m_fMin;
    // Maps the range onto height − 1 pixels, maximum at the top: range −1 to 1 in a 101-pixel
    // trace whose bottom is 110 gives 50 per unit, so 1 lands at 10 and −1 at 110.
    const double fScale = (rcTrace.height() - 1) / (static_cast<double>(range.m_fMax) - fLow);
    const auto y = [&](float fValue) { return rcTrace.bottom() - (fValue - fLow) * fScale; };
    // Fractional sample positions of the window's edges.
    const double fFirst = m_pPlot->GetSample(m_window.GetFirst());
    const double fEnd = m_pPlot->GetSample(m_window.GetLast());
    const int nColumns = rcTrace.width();

    painter.save();
    // Widened by the padding and intersected with the strips' clip, so strokes and dots at the
    // range's extremes are not cut.
    painter.setClipRect(rcTrace.adjusted(0, -kTracePad, 0, kTracePad), Qt::IntersectClip);
    painter.setPen(QPen(kTraceColor, 1));
    // Column strokes when GetBucket exceeds 1 or the window holds at least one sample per column.
    if (pyramid.GetBucket() > 1 || fEnd - fFirst >= nColumns) {
        // One vertical stroke per column from its minimum to its maximum, stretched to
        // meet the column before, so that steep edges stay connected.
        const std::vector<SMinMax> columns = pyramid.Decimate(fFirst, fEnd, nColumns);
        QVector<QLineF> lines;
        lines.reserve(nColumns);
        SMinMax previous;
        for (int c = 0; c < nColumns; ++c) {
            const SMinMax& column = columns[static_cast<std::size_t>(c)];
            if (column.IsEmpty()) {
                previous = column;
                continue;
            }
            float fMin = column.m_fMin, fMax = column.m_fMax;
            // Meeting the column before: a previous range 0 to 1 and this one 5 to 6 draw this
            // stroke from 1 to 6; an empty column breaks the link.
            if (!previous.IsEmpty()) {
                fMin = std::min(fMin, previous.m_fMax);
                fMax = std::max(fMax, previous.m_fMin);
            }
            const double fX = rcTrace.left() + c + 0.5;
            const double fTop = y(fMax);
            // At least one pixel tall, so a flat column still shows.
            lines.append(QLineF(fX, fTop, fX, std::max(y(fMin), fTop + 1)));
            previous = column;
        }
        painter.drawLines(lines);
    } else {
        // Fewer samples than columns: a line through the samples themselves.
        const double fPixels = nColumns / (fEnd - fFirst);
        // One sample past each edge is included so the line runs to the edges, where the clip cuts
        // it.
        const auto nFrom = static_cast<std::uint64_t>(std::max(std::floor(fFirst), 0.0));
        const auto nTo =
            std::min(static_cast<std::uint64_t>(std::max(std::ceil(fEnd), 0.0)) + 1, pyramid.GetCount());
        QPainterPath path;
        bool bOpen = false;
        for (std::uint64_t i = nFrom; i < nTo; ++i) {
            const SMinMax value = pyramid.GetRange(i, i + 1);
            // A missing sample breaks the line instead of bridging it.
            if (value.IsEmpty()) {
                bOpen = false;
                continue;
            }
            const QPointF point(rcTrace.left() + (static_cast<double>(i) - fFirst) * fPixels,
                                y(value.m_fMin));
            bOpen ? path.lineTo(point) : path.moveTo(point);
            bOpen = true;
            // Each dot is a 3-pixel square; moveTo after it puts the path back on the sample for
            // the next segment.
            if (fPixels >= kDotSpacing)
                path.addRect(point.x() - 1.5, point.y() - 1.5, 3, 3), path.moveTo(point);
        }
        painter.drawPath(path);
    }
    painter.restore();
}

void CChannelView::PaintEvents(QPainter& painter, const QRect& rcStrips) const
{
    const QRect rcPlot = GetPlotRect();
    painter.save();
    painter.setClipRect(rcPlot);
    painter.setPen(QPen(kEventColor, 1, Qt::DashLine));
    for (const tarvek::CC3dReader::SEvent& event : m_pPlot->m_events) {
        // Rounded and offset by half a pixel, so the one-pixel dashed line covers a single column;
        // lines run from the top of the strips down through the axis.
        const double fX = std::round(GetXOf(event.m_fTime));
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
    // Decimals follow the step: 0.05 gives 2, 0.5 gives 1, 2 gives 0; the small addition keeps
    // log10 rounding at an exact power of ten from adding a decimal.
    const int nDecimals = std::max(0, static_cast<int>(-std::floor(std::log10(fStep) + 1e-9)));
    // Ticks start at the first multiple of the step inside the window; the tolerance keeps a tick
    // falling exactly on the last time despite accumulated error.
    for (double fTick = std::ceil(m_window.GetFirst() / fStep) * fStep;
         fTick <= m_window.GetLast() + fStep / 1e6; fTick += fStep) {
        const int nX = static_cast<int>(std::round(GetXOf(fTick)));
        painter.drawLine(nX, nTop, nX, nTop + 4);
        // A tick that drifted a hair from zero prints as 0, not as a signed zero.
        const QString strTick = QString::number(std::abs(fTick) < fStep / 2 ? 0.0 : fTick, 'f', nDecimals);
        painter.drawText(QRect(nX - kMinTickPixels / 2, nTop + 6, kMinTickPixels, nLine), Qt::AlignCenter,
                         strTick);
    }

    if (m_pPlot->m_events.empty())
        return;
    // The event names take the row below the tick labels.
    const int nEventsTop = nTop + 8 + nLine;
    painter.drawText(QRect(6, nEventsTop, kLabelWidth - 12, nLine), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Events"));
    painter.save();
    painter.setClipRect(rcPlot);
    painter.setPen(kEventColor);
    const auto& events = m_pPlot->m_events;
    // Rounded, so that an event does not find itself a fraction to its right.
    std::vector<double> xs;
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
        // upper_bound finds the first event strictly to the right; room is cut by 6 pixels and
        // names narrower than 13 pixels are skipped. Events at 300 and 350 give the first name 44
        // pixels from x 304.
        const auto next = std::upper_bound(sorted.begin(), sorted.end(), fX);
        if (next != sorted.end())
            fRoom = std::min(fRoom, *next - fX);
        const int nWidth = static_cast<int>(fRoom) - 6;
        if (nWidth > 12)
            painter.drawText(QRect(static_cast<int>(fX) + 4, nEventsTop, nWidth, nLine),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(EventText(events[i]), Qt::ElideRight, nWidth));
    }
    painter.restore();
}

int CChannelView::FindEventNear(int nX) const
{
    if (!m_pPlot)
        return -1;
    int nFound = -1;
    // Only events within 4 pixels count; the nearest wins, and on a tie the later one.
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
    // Over the label column or away from an event the tooltip is hidden and the event ignored, yet
    // reported as handled.
    if (nEvent < 0 || pHelp->pos().x() < kLabelWidth) {
        QToolTip::hideText();
        pEvent->ignore();
        return true;
    }
    const auto& event = m_pPlot->m_events[static_cast<std::size_t>(nEvent)];
    QString strTip = EventText(event);
    if (!event.m_strContext.empty())
        strTip += " (" + QString::fromStdString(event.m_strContext) + ")";
    // Reads, for example, "Heel strike (Left) at 1.234 s".
    QToolTip::showText(pHelp->globalPos(), tr("%1 at %2 s").arg(strTip).arg(event.m_fTime, 0, 'f', 3), this);
    return true;
}

void CChannelView::wheelEvent(QWheelEvent* pEvent)
{
    if (!m_pPlot)
        return;
    const QPoint delta = pEvent->angleDelta();
    // One notch is 120 units; a purely horizontal wheel uses its x delta.
    const double fSteps = (delta.y() != 0 ? delta.y() : delta.x()) / 120.0;
    const double fX = pEvent->position().x();
    const bool bOverAxis = pEvent->position().y() >= height() - kAxisHeight;
    // Horizontal wheels and Shift pan; a forward notch moves 10% of the span back in time.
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
    // Drags start only with the left button and only over the plot, not the label column.
    if (pEvent->button() != Qt::LeftButton || !m_pPlot || pEvent->position().x() < GetPlotRect().left())
        return QWidget::mousePressEvent(pEvent);
    m_bDragging = true;
    m_fDragX = pEvent->position().x();
    setCursor(Qt::ClosedHandCursor);
}

void CChannelView::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (!m_bDragging)
        return QWidget::mouseMoveEvent(pEvent);
    const double fX = pEvent->position().x();
    // Pans by the pixels moved since the last event, in seconds: with 500 pixels for 2 s, dragging
    // 50 pixels right pans −0.2 s, so the trace follows the mouse.
    Pan((m_fDragX - fX) * m_window.GetSpan() / GetPlotRect().width());
    // Updated each time, so every move pans only by its own increment.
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
    ResetZoom();
}

void CChannelView::keyPressEvent(QKeyEvent* pEvent)
{
    // Keyboard zooms keep the middle of the window in place.
    const double fMiddle = (m_window.GetFirst() + m_window.GetLast()) / 2;
    switch (pEvent->key()) {
    case Qt::Key_Plus:
    // + and = halve the span, - doubles it.
    case Qt::Key_Equal:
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
        // The vertical keys go through the scroll bar's actions, which keep its value within
        // range.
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
