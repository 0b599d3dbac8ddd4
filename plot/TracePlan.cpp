/*
 * Decides, for each series, which min/max pyramid draws it and whether that drawing is exact, and
 * plans a finer stretch of frames to read when it is not. PlanStretch calls ChooseTrace for each
 * series and keeps those not yet exact. It sizes their bucket with GetExactBucket and merges their
 * sample ranges, widened by a margin, into one range of frames.
 */
#include "plot/TracePlan.h"

#include <algorithm>
#include <cmath>

namespace tarvek {

namespace {

// The samples [fFirst, fEnd) of a series of nCount samples, with the one after them that
// a line to the edge needs, as whole numbers.
std::pair<std::uint64_t, std::uint64_t> Span(double fFirst, double fEnd, std::uint64_t nCount)
{
    const double fCount = static_cast<double>(nCount);
    // Example: fFirst 2.4, fEnd 7.2 and 100 samples give [2, 9); both bounds are clamped to the
    // count, and the end is kept no lower than the start.
    const auto nFrom = static_cast<std::uint64_t>(std::clamp(std::floor(fFirst), 0.0, fCount));
    const auto nTo = static_cast<std::uint64_t>(std::clamp(std::ceil(fEnd) + 1, 0.0, fCount));
    return {nFrom, std::max(nFrom, nTo)};
}

bool Covers(const CPlotStretch& stretch, std::size_t nSeries, std::uint64_t nFrom, std::uint64_t nTo)
{
    if (!stretch.Has(nSeries))
        return false;
    // The stretch's pyramid numbers its samples from nFirst, so it covers the range when [nFirst,
    // nFirst + count) contains [nFrom, nTo).
    const std::uint64_t nFirst = stretch.GetFirst(nSeries);
    return nFirst <= nFrom && nFirst + stretch.GetPyramid(nSeries).GetCount() >= nTo;
}

} // namespace

bool IsExactEnough(std::uint64_t nBucket, double fSamplesPerColumn)
{
    // Buckets of one are always exact; a bucket of 8, say, needs at least 32 samples per column.
    return nBucket <= 1 || (fSamplesPerColumn >= kLineSamplesPerColumn &&
                            static_cast<double>(nBucket) * kBucketsPerColumn <= fSamplesPerColumn);
}

std::uint64_t GetExactBucket(double fSamplesPerColumn)
{
    std::uint64_t nBucket = 1;
    // Doubles while the next size stays exact: 100 samples per column give 16, since 32 x 4 = 128
    // exceeds 100. The cap stops the doubling before it overflows.
    while (IsExactEnough(nBucket * 2, fSamplesPerColumn) && nBucket < (std::uint64_t{1} << 62))
        nBucket *= 2;
    return nBucket;
}

STrace ChooseTrace(const CChannelPlot& plot, const CPlotStretch* pStretch, std::size_t nSeries, double fFirst,
                   double fEnd, int nColumns)
{
    const CMinMaxPyramid& whole = plot.GetPyramid(nSeries);
    const double fPerColumn = (fEnd - fFirst) / std::max(nColumns, 1);
    STrace trace{&whole, 0, fPerColumn < kLineSamplesPerColumn, false};
    std::uint64_t nBucket = whole.GetBucket();
    const auto [nFrom, nTo] = Span(fFirst, fEnd, whole.GetCount());
    // The stretch is used only when it spans the whole range and its buckets are finer than the
    // plot's own.
    if (pStretch && Covers(*pStretch, nSeries, nFrom, nTo) &&
        pStretch->GetPyramid(nSeries).GetBucket() < nBucket) {
        trace.m_pPyramid = &pStretch->GetPyramid(nSeries);
        trace.m_fOrigin = static_cast<double>(pStretch->GetFirst(nSeries));
        nBucket = trace.m_pPyramid->GetBucket();
    }
    trace.m_bExact = !plot.m_bProvisional && IsExactEnough(nBucket, fPerColumn);
    // Samples are drawn from buckets of one; coarser ones only give an envelope.
    trace.m_bSamples = trace.m_bSamples && nBucket == 1;
    return trace;
}

std::optional<CPlotStretch::SRequest> PlanStretch(const CChannelPlot& plot, const CPlotStretch* pStretch,
                                                  const std::vector<std::size_t>& series, double fFirstTime,
                                                  double fLastTime, int nColumns)
{
    if (plot.m_bProvisional || nColumns <= 0 || !(fLastTime > fFirstTime))
        return std::nullopt;
    CPlotStretch::SRequest request;
    request.m_series.assign(plot.GetSeriesCount(), false);
    const double fMargin = (fLastTime - fFirstTime) / 2;
    // At least one, so that the divisions below never meet zero.
    const std::uint64_t nPerFrame = std::max<std::uint64_t>(plot.m_data.m_nSamplesPerFrame, 1);
    // Starts inverted so that the first series planned sets both ends through min and max.
    std::uint64_t nFirstFrame = plot.m_nFrames, nEndFrame = 0;
    for (const std::size_t s : series) {
        const double fRate = plot.GetRate(s);
        const double fFirst = (fFirstTime - plot.m_fStart) * fRate,
                     fEnd = (fLastTime - plot.m_fStart) * fRate;
        if (ChooseTrace(plot, pStretch, s, fFirst, fEnd, nColumns).m_bExact)
            continue;
        request.m_series[s] = true;
        const std::uint64_t nBucket = GetExactBucket((fEnd - fFirst) / nColumns);
        auto [nFrom, nTo] =
            Span(fFirst - fMargin * fRate, fEnd + fMargin * fRate, plot.GetPyramid(s).GetCount());
        if (plot.IsPointSeries(s)) {
            // Each series of a kind overwrites the bucket, so the last one planned sets it.
            request.m_nPointBucket = nBucket;
        } else {
            request.m_nAnalogBucket = nBucket;
            // Analog ranges count samples, so they are turned into frames, the start rounded down
            // and the end up: at 20 per frame, samples [45, 90) give frames [2, 5).
            nFrom /= nPerFrame;
            nTo = (nTo + nPerFrame - 1) / nPerFrame;
        }
        nFirstFrame = std::min(nFirstFrame, nFrom);
        nEndFrame = std::max(nEndFrame, nTo);
    }
    // No series needs reading, or their ranges are empty.
    if (nEndFrame <= nFirstFrame)
        return std::nullopt;
    request.m_nFirstFrame = nFirstFrame;
    request.m_nFrames = nEndFrame - nFirstFrame;
    return request;
}

} // namespace tarvek
