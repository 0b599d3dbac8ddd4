#pragma once

#include "plot/CMinMaxPyramid.h"

#include <QRect>

class QPainter;

// Where a trace's values go in its rectangle: fLow on the bottom row, fHigh on the top.
class CValueAxis {
public:
    CValueAxis(const QRect& rcTrace, tarvek::SMinMax range)
        : m_fBottom(rcTrace.bottom()), m_fLow(range.m_fMin),
          m_fScale((rcTrace.height() - 1) / (static_cast<double>(range.m_fMax) - range.m_fMin))
    {
    }
    double GetY(float fValue) const { return m_fBottom - (fValue - m_fLow) * m_fScale; }

private:
    double m_fBottom;
    double m_fLow;
    double m_fScale;
};

// Draws samples [fFirst, fEnd) of pyramid, in its own numbers, across rcTrace with the
// painter's pen: one vertical stroke per pixel column from its minimum to its maximum,
// stretched to meet the column before so that steep edges stay connected; columns without
// a value leave a gap.
void PaintEnvelope(QPainter& painter, const tarvek::CMinMaxPyramid& pyramid, double fFirst, double fEnd,
                   const QRect& rcTrace, const CValueAxis& axis);

// The same as a line through the samples, which the pyramid keeps one by one; dots on
// them when they lie far apart, and a gap where one has no value.
void PaintSamples(QPainter& painter, const tarvek::CMinMaxPyramid& pyramid, double fFirst, double fEnd,
                  const QRect& rcTrace, const CValueAxis& axis);
