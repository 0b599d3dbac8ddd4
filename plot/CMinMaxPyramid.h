#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace tarvek {

// The least and greatest of some values; empty (least above greatest) when there were none.
struct SMinMax {
    float m_fMin = std::numeric_limits<float>::infinity();
    float m_fMax = -std::numeric_limits<float>::infinity();

    bool IsEmpty() const { return m_fMin > m_fMax; }
    void Add(float f)
    {
        m_fMin = f < m_fMin ? f : m_fMin;
        m_fMax = f > m_fMax ? f : m_fMax;
    }
    void Add(const SMinMax& other)
    {
        m_fMin = other.m_fMin < m_fMin ? other.m_fMin : m_fMin;
        m_fMax = other.m_fMax > m_fMax ? other.m_fMax : m_fMax;
    }
};

// The minimum and maximum of one channel's samples, bucket by bucket, with coarser levels
// above, each bucket of which covers kFanOut of the level below. Built in one pass as the
// samples stream in, it answers the range of any stretch of samples in a few dozen steps,
// whatever the recording's length. Buckets of one sample keep every value exactly; larger
// ones trade the finest detail for memory. Values that are not finite are left out.
class CMinMaxPyramid {
public:
    static constexpr std::uint64_t kFanOut = 8;

    CMinMaxPyramid() : CMinMaxPyramid(1) {}
    explicit CMinMaxPyramid(std::uint64_t nBucket) : m_nBucket(nBucket), m_levels(1) {}

    // Room for nSamples, so that the finest level is allocated once, at its size.
    void Reserve(std::uint64_t nSamples);
    // Adds the nCount samples at pSamples, nStride floats apart.
    void Add(const float* pSamples, std::size_t nCount, std::size_t nStride);
    // Adds a whole bucket whose range is known, of nSamples (fewer only for the last);
    // not after Add of part of a bucket.
    void AddBucket(const SMinMax& range, std::uint64_t nSamples);
    // After the last Add: closes the last bucket.
    void Finish();

    // Range of samples [nFirst, nEnd), widened to whole buckets.
    SMinMax GetRange(std::uint64_t nFirst, std::uint64_t nEnd) const;

    // Range of each of nColumns equal stretches of [fFirst, fEnd), in sample positions:
    // column c takes the samples whose index lies in [fFirst + c w, fFirst + (c + 1) w).
    std::vector<SMinMax> Decimate(double fFirst, double fEnd, int nColumns) const;

    std::uint64_t GetCount() const { return m_nCount; }
    std::uint64_t GetBucket() const { return m_nBucket; }
    // The finest level: one range per bucket.
    const std::vector<SMinMax>& GetBuckets() const { return m_levels[0]; }
    std::size_t GetBytes() const;

    // The bucket size that keeps nSamples within nBytes, counting the coarser levels.
    static std::uint64_t BucketFor(std::uint64_t nSamples, std::uint64_t nBytes);

private:
    void Flush();
    void Push(const SMinMax& range);

    std::uint64_t m_nBucket;
    std::uint64_t m_nCount = 0;
    SMinMax m_pending;
    std::uint64_t m_nPending = 0;
    std::vector<std::vector<SMinMax>> m_levels;
};

} // namespace tarvek
