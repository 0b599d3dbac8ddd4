#pragma once

#include "plot/CChannelPlot.h"
#include "plot/CPlotStretch.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarvek {

// Fewer samples than this per pixel column are drawn as samples, a line through them.
inline constexpr double kLineSamplesPerColumn = 2;
// An envelope of buckets is drawn only where a bucket is at most this share of a column:
// a bucket widens a column's range by at most a quarter of a pixel at each side, which
// the eye cannot tell from the exact range.
inline constexpr double kBucketsPerColumn = 4;

// Whether buckets of nBucket samples draw columns of fSamplesPerColumn samples exactly
// enough: every value kept, or an envelope of buckets much narrower than a column.
bool IsExactEnough(std::uint64_t nBucket, double fSamplesPerColumn);
// The coarsest bucket, a power of two, that is exact enough for such columns.
std::uint64_t GetExactBucket(double fSamplesPerColumn);

// How one series is drawn over its samples [fFirst, fEnd) in nColumns pixel columns: from
// which pyramid, as a line through the samples or as each column's envelope, and whether
// that is what the file holds or only the best there is so far.
struct STrace {
    const CMinMaxPyramid* m_pPyramid = nullptr;
    // The number, in the whole series, of the pyramid's first sample.
    double m_fOrigin = 0;
    bool m_bSamples = false;
    bool m_bExact = false;
};

// The stretch, when it holds the series over [fFirst, fEnd) exactly enough, else the
// plot's pyramid or the stretch, whichever is finer there. A provisional plot is never
// exact.
STrace ChooseTrace(const CChannelPlot& plot, const CPlotStretch* pStretch, std::size_t nSeries, double fFirst,
                   double fEnd, int nColumns);

// The stretch of frames to read so that the series given, drawn over the seconds
// [fFirstTime, fLastTime) in nColumns columns, are exact, with half the span again on
// either side for panning; nothing when they are exact already.
std::optional<CPlotStretch::SRequest> PlanStretch(const CChannelPlot& plot, const CPlotStretch* pStretch,
                                                  const std::vector<std::size_t>& series, double fFirstTime,
                                                  double fLastTime, int nColumns);

} // namespace tarvek
