#include "plot/CMinMaxPyramid.h"

#include <algorithm>
#include <cmath>

namespace tarvek {

void CMinMaxPyramid::Reserve(std::uint64_t nSamples)
{
    auto nBuckets = static_cast<std::size_t>((nSamples + m_nBucket - 1) / m_nBucket);
    for (std::size_t nLevel = 0;; ++nLevel) {
        if (nLevel == m_levels.size())
            m_levels.emplace_back();
        m_levels[nLevel].reserve(nBuckets);
        if (nBuckets <= kFanOut)
            break;
        nBuckets = (nBuckets + kFanOut - 1) / kFanOut;
    }
}

void CMinMaxPyramid::Add(const float* pSamples, std::size_t nCount, std::size_t nStride)
{
    constexpr float kMax = std::numeric_limits<float>::max();
    while (nCount > 0) {
        // A bucket's worth at a time, in registers.
        const auto nTake = static_cast<std::size_t>(std::min<std::uint64_t>(nCount, m_nBucket - m_nPending));
        float fMin = m_pending.m_fMin, fMax = m_pending.m_fMax;
        for (std::size_t i = 0; i < nTake; ++i) {
            const float f = pSamples[i * nStride];
            if (f >= -kMax && f <= kMax) {
                fMin = f < fMin ? f : fMin;
                fMax = f > fMax ? f : fMax;
            }
        }
        m_pending = {fMin, fMax};
        m_nPending += nTake;
        if (m_nPending == m_nBucket)
            Flush();
        pSamples += nTake * nStride;
        nCount -= nTake;
    }
}

void CMinMaxPyramid::AddBucket(const SMinMax& range, std::uint64_t nSamples)
{
    Push(range);
    m_nCount += nSamples;
}

void CMinMaxPyramid::Flush()
{
    Push(m_pending);
    m_nCount += m_nPending;
    m_pending = SMinMax();
    m_nPending = 0;
}

void CMinMaxPyramid::Push(const SMinMax& range)
{
    m_levels[0].push_back(range);
    // Each group completed goes up at once, while its buckets are still in the cache.
    for (std::size_t nLevel = 0; m_levels[nLevel].size() % kFanOut == 0; ++nLevel) {
        const std::vector<SMinMax>& below = m_levels[nLevel];
        SMinMax group;
        for (std::size_t i = below.size() - kFanOut; i < below.size(); ++i)
            group.Add(below[i]);
        if (nLevel + 1 == m_levels.size())
            m_levels.emplace_back();
        m_levels[nLevel + 1].push_back(group);
    }
}

void CMinMaxPyramid::Finish()
{
    if (m_nPending > 0)
        Flush();
    // The top is the first level of kFanOut buckets or fewer. A level's last group, when it
    // is not whole, has no bucket above: a stretch's ragged end is read from the level below.
    std::size_t nLevel = 0;
    while (m_levels[nLevel].size() > kFanOut)
        ++nLevel;
    m_levels.resize(nLevel + 1);
}

SMinMax CMinMaxPyramid::GetRange(std::uint64_t nFirst, std::uint64_t nEnd) const
{
    SMinMax range;
    std::uint64_t a = nFirst / m_nBucket;
    std::uint64_t b = std::min<std::uint64_t>(nEnd / m_nBucket + (nEnd % m_nBucket != 0), m_levels[0].size());
    // Whole buckets of a coarser level where they fit, the ragged edges from the finer.
    for (std::size_t nLevel = 0; a < b; ++nLevel) {
        const std::vector<SMinMax>& level = m_levels[nLevel];
        if (nLevel + 1 == m_levels.size()) {
            for (; a < b; ++a)
                range.Add(level[a]);
            break;
        }
        for (; a < b && a % kFanOut != 0; ++a)
            range.Add(level[a]);
        for (; a < b && b % kFanOut != 0; --b)
            range.Add(level[b - 1]);
        a /= kFanOut;
        b /= kFanOut;
    }
    return range;
}

std::vector<SMinMax> CMinMaxPyramid::Decimate(double fFirst, double fEnd, int nColumns) const
{
    std::vector<SMinMax> columns(static_cast<std::size_t>(std::max(nColumns, 0)));
    if (nColumns <= 0 || !std::isfinite(fFirst) || !std::isfinite(fEnd))
        return columns;
    const double fWidth = (fEnd - fFirst) / nColumns;
    const double fCount = static_cast<double>(m_nCount);
    const auto index = [&](int nColumn) {
        return static_cast<std::uint64_t>(std::clamp(std::ceil(fFirst + nColumn * fWidth), 0.0, fCount));
    };
    std::uint64_t nBegin = index(0);
    for (int c = 0; c < nColumns; ++c) {
        const std::uint64_t nEnd = index(c + 1);
        if (nBegin < nEnd)
            columns[static_cast<std::size_t>(c)] = GetRange(nBegin, nEnd);
        nBegin = nEnd;
    }
    return columns;
}

std::size_t CMinMaxPyramid::GetBytes() const
{
    std::size_t nBytes = 0;
    for (const std::vector<SMinMax>& level : m_levels)
        nBytes += level.capacity() * sizeof(SMinMax);
    return nBytes;
}

std::uint64_t CMinMaxPyramid::BucketFor(std::uint64_t nSamples, std::uint64_t nBytes)
{
    // The coarser levels add at most a seventh of the finest.
    std::uint64_t nBucket = 1;
    while ((nSamples + nBucket - 1) / nBucket * sizeof(SMinMax) * kFanOut / (kFanOut - 1) > nBytes)
        nBucket *= 2;
    return nBucket;
}

} // namespace tarvek
