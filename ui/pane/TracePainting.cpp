/*
 * Draws a trace of a pyramid into a rectangle, mapping values through CValueAxis and stroking them
 * with the painter's current pen in one call. PaintEnvelope asks the pyramid's Decimate for one
 * min–max per pixel column. PaintSamples walks the samples one by one into a path.
 */
#include "ui/pane/TracePainting.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

using tarvek::SMinMax;

namespace {

// Samples farther apart than this many pixels are marked as dots.
constexpr double kDotSpacing = 6;

} // namespace

void PaintEnvelope(QPainter& painter, const tarvek::CMinMaxPyramid& pyramid, double fFirst, double fEnd,
                   const QRect& rcTrace, const CValueAxis& axis)
{
    const int nColumns = rcTrace.width();
    const std::vector<SMinMax> columns = pyramid.Decimate(fFirst, fEnd, nColumns);
    QVector<QLineF> lines;
    lines.reserve(nColumns);
    // Starting empty keeps the first column, and any column after a gap, from being stretched.
    SMinMax previous;
    for (int c = 0; c < nColumns; ++c) {
        const SMinMax& column = columns[static_cast<std::size_t>(c)];
        if (column.IsEmpty()) {
            previous = column;
            continue;
        }
        float fMin = column.m_fMin, fMax = column.m_fMax;
        // Overlapping the column before joins steep edges: after [0, 1], a column of [5, 6]
        // strokes from 1 to 6.
        if (!previous.IsEmpty()) {
            fMin = std::min(fMin, previous.m_fMax);
            fMax = std::max(fMax, previous.m_fMin);
        }
        const double fX = rcTrace.left() + c + 0.5;
        const double fTop = axis.GetY(fMax);
        // The stroke is at least one pixel long so that a flat column still shows; y grows
        // downward, so the minimum lies lower.
        lines.append(QLineF(fX, fTop, fX, std::max(axis.GetY(fMin), fTop + 1)));
        previous = column;
    }
    painter.drawLines(lines);
}

void PaintSamples(QPainter& painter, const tarvek::CMinMaxPyramid& pyramid, double fFirst, double fEnd,
                  const QRect& rcTrace, const CValueAxis& axis)
{
    // Pixels per sample; the dots below are drawn only when this reaches kDotSpacing.
    const double fPixels = rcTrace.width() / (fEnd - fFirst);
    const double fCount = static_cast<double>(pyramid.GetCount());
    const auto nFrom = static_cast<std::uint64_t>(std::clamp(std::floor(fFirst), 0.0, fCount));
    // The last index is ceil(fEnd) + 1, so the line reaches the first sample at or past the right
    // edge; both ends are clamped to the samples the pyramid holds.
    const auto nTo = static_cast<std::uint64_t>(std::clamp(std::ceil(fEnd) + 1, 0.0, fCount));
    QPainterPath path;
    bool bOpen = false;
    for (std::uint64_t i = nFrom; i < nTo; ++i) {
        const SMinMax value = pyramid.GetRange(i, i + 1);
        if (value.IsEmpty()) {
            bOpen = false;
            continue;
        }
        const QPointF point(rcTrace.left() + (static_cast<double>(i) - fFirst) * fPixels,
                            axis.GetY(value.m_fMin));
        // After a gap the next sample opens a new subpath instead of joining across.
        bOpen ? path.lineTo(point) : path.moveTo(point);
        bOpen = true;
        if (fPixels >= kDotSpacing) {
            path.addRect(point.x() - 1.5, point.y() - 1.5, 3, 3);
            // Moving back to the sample makes the next segment start at its centre, not at the
            // dot's corner.
            path.moveTo(point);
        }
    }
    painter.drawPath(path);
}
