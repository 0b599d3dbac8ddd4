#pragma once

#include <QString>

#include <cstddef>
#include <vector>

namespace tarvek {
class CChannelPlot;
class CPlotStretch;
} // namespace tarvek

// What the pane reads out of a row at the pointer: the time and the value of each of its
// series. Zoomed in far enough for samples, those of the sample nearest the pointer;
// farther out, the least and greatest value drawn in the pointer's pixel column.
struct SReadout {
    QString m_strText;
    // The sample's time, or the pointer's when it reads out a column.
    double m_fTime = 0;
    bool m_bSample = false;
    // A sample's value per series of the row; NaN where it has none.
    std::vector<double> m_values;
};

// The readout of row nStrip at fTime, the window showing the seconds [fFirst, fLast) in
// nColumns pixel columns.
SReadout MakeReadout(const tarvek::CChannelPlot& plot, const tarvek::CPlotStretch* pStretch,
                     std::size_t nStrip, double fTime, double fFirst, double fLast, int nColumns);
