#pragma once

namespace tarvek {

// The stretch of a recording's time axis in view. Zooming and panning keep it within the
// recording and no narrower than the least span given.
class CTimeWindow {
public:
    // The recording's extent in seconds; shows all of it.
    void SetExtent(double fStart, double fEnd, double fMinSpan);
    void Reset();
    // Scales the span by fFactor (below 1 zooms in), keeping the time fAnchor where it is.
    void Zoom(double fFactor, double fAnchor);
    void Pan(double fSeconds);

    double GetFirst() const { return m_fFirst; }
    double GetLast() const { return m_fLast; }
    double GetSpan() const { return m_fLast - m_fFirst; }

    // The step of 1, 2 or 5 times a power of ten that puts ticks at least nMinPixels
    // apart across nPixels.
    double GetTickStep(int nPixels, int nMinPixels) const;

private:
    void Place(double fFirst, double fSpan);

    double m_fStart = 0;
    double m_fEnd = 1;
    double m_fMinSpan = 0;
    double m_fFirst = 0;
    double m_fLast = 1;
};

} // namespace tarvek
