/*
 * Holds the view [m_fFirst, m_fLast] inside the recording's extent [m_fStart, m_fEnd]. SetExtent
 * sets that extent first, and Zoom and Pan both end in Place, which clamps the view back into it.
 */
#include "plot/CTimeWindow.h"

#include <algorithm>
#include <cmath>

namespace tarvek {

void CTimeWindow::SetExtent(double fStart, double fEnd, double fMinSpan)
{
    m_fMinSpan = fMinSpan > 0 ? fMinSpan : 0;
    m_fStart = fStart;
    // An empty recording still gets an axis.
    m_fEnd = std::max(fEnd, fStart + std::max(m_fMinSpan, 1e-3));
    Reset();
}

void CTimeWindow::Reset()
{
    m_fFirst = m_fStart;
    m_fLast = m_fEnd;
}

void CTimeWindow::Zoom(double fFactor, double fAnchor)
{
    if (!(fFactor > 0) || !std::isfinite(fAnchor))
        return;
    // The lower bound is capped at the extent so that it never passes the upper one, which
    // std::clamp requires.
    const double fSpan =
        std::clamp(GetSpan() * fFactor, std::min(m_fMinSpan, m_fEnd - m_fStart), m_fEnd - m_fStart);
    // Keeps the anchor's share of the span: view [0, 10], anchor 5 and factor 0.5 give span 5
    // starting at 2.5.
    Place(fAnchor - (fAnchor - m_fFirst) * fSpan / GetSpan(), fSpan);
}

void CTimeWindow::Pan(double fSeconds)
{
    if (std::isfinite(fSeconds))
        Place(m_fFirst + fSeconds, GetSpan());
}

void CTimeWindow::Place(double fFirst, double fSpan)
{
    m_fFirst = std::clamp(fFirst, m_fStart, m_fEnd - fSpan);
    m_fLast = std::min(m_fFirst + fSpan, m_fEnd);
}

double CTimeWindow::GetTickStep(int nPixels, int nMinPixels) const
{
    const double fLeast = GetSpan() * nMinPixels / std::max(nPixels, 1);
    double fStep = std::pow(10.0, std::floor(std::log10(fLeast)));
    for (const double fFactor : {1.0, 2.0, 5.0, 10.0})
        if (fStep * fFactor >= fLeast)
            return fStep * fFactor;
    return fStep * 10;
}

} // namespace tarvek
