#include "plot/CPyramidBuilder.h"

#include "c3d/C3dByteOrder.h"
#include "c3d/CC3dPoints.h"
#include "c3d/CC3dReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace tarvek {

// The accumulators of the analog samples: the least and greatest stored value of each
// position of a row of instants, kept as stored (16-bit integers compare 16 at a time).
class CAnalogLanes {
public:
    virtual ~CAnalogLanes() = default;

    // Takes nRows rows of nWidth values nRowBytes apart into the accumulators from nFirst on.
    virtual void Add(const std::uint8_t* pBytes, std::size_t nRows, std::size_t nWidth, std::size_t nRowBytes,
                     std::size_t nFirst) = 0;
    // The least and greatest of each of the nChannels over every lane, as floats (infinity
    // and minus infinity when there was none), and empties the accumulators.
    virtual void Fold(std::size_t nChannels, float* pMin, float* pMax) = 0;
};

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kLargest = std::numeric_limits<float>::max();
// Instants side by side in one row of the comparisons: enough values for a few vectors.
constexpr std::size_t kRowValues = 64;

template <EC3dProcessor eProcessor, bool bFloats, bool bUnsigned> struct SStorage {
    using TValue =
        std::conditional_t<bFloats, float, std::conditional_t<bUnsigned, std::uint16_t, std::int16_t>>;
    static constexpr std::size_t kBytes = bFloats ? 4 : 2;
    // Where nothing was taken: above and below every value.
    static constexpr TValue kEmptyMin = bFloats ? kInfinity : std::numeric_limits<TValue>::max();
    static constexpr TValue kEmptyMax = bFloats ? -kInfinity : std::numeric_limits<TValue>::lowest();

    static TValue Load(const std::uint8_t* p)
    {
        if constexpr (bFloats)
            return LoadC3dFloat<eProcessor>(p);
        else
            return static_cast<TValue>(LoadC3dU16<eProcessor>(p));
    }
};

// A plain minimum and maximum, which vector code does in one instruction each. A value
// that is not a number compares false, so it never counts; an infinite one does, and makes
// its bucket's calibrated range infinite, which sends its channel to be built again from
// the calibrated values, where infinities do not count.
template <class TValue> [[gnu::always_inline]] inline void Take(TValue value, TValue& least, TValue& greatest)
{
    least = value < least ? value : least;
    greatest = value > greatest ? value : greatest;
}

// Rows a block of accumulators goes through before the next block: their bytes stay in the
// fastest cache meanwhile.
constexpr std::size_t kRowGroup = 64;

// Blocks of accumulators as wide as two vector registers stay in registers while they go
// through a group of rows, which the compiler turns into vector code; what is left of a
// row at its end goes value by value.
template <class TStorage, class TValue = typename TStorage::TValue>
[[gnu::always_inline]] inline void Accumulate(const std::uint8_t* __restrict pBytes, std::size_t nRows,
                                              std::size_t nWidth, std::size_t nRowBytes,
                                              TValue* __restrict pMin, TValue* __restrict pMax)
{
    constexpr std::size_t kBlock = 64 / sizeof(TValue);
    for (std::size_t r0 = 0; r0 < nRows; r0 += kRowGroup) {
        const std::size_t nGroup = std::min(kRowGroup, nRows - r0);
        const std::uint8_t* pGroup = pBytes + r0 * nRowBytes;
        std::size_t j = 0;
        for (; j + kBlock <= nWidth; j += kBlock) {
            TValue least[kBlock], greatest[kBlock];
            for (std::size_t k = 0; k < kBlock; ++k) {
                least[k] = pMin[j + k];
                greatest[k] = pMax[j + k];
            }
            for (std::size_t r = 0; r < nGroup; ++r) {
                const std::uint8_t* p = pGroup + r * nRowBytes + j * TStorage::kBytes;
                // Unrolled whole before the vectorizer sees it (GCC at -O3), this loop
                // would be compared value by value.
#pragma GCC unroll 1
                for (std::size_t k = 0; k < kBlock; ++k)
                    Take(TStorage::Load(p + k * TStorage::kBytes), least[k], greatest[k]);
            }
            for (std::size_t k = 0; k < kBlock; ++k) {
                pMin[j + k] = least[k];
                pMax[j + k] = greatest[k];
            }
        }
        for (std::size_t r = 0; r < nGroup; ++r)
            for (std::size_t k = j; k < nWidth; ++k)
                Take(TStorage::Load(pGroup + r * nRowBytes + k * TStorage::kBytes), pMin[k], pMax[k]);
    }
}

template <class TStorage, class TValue = typename TStorage::TValue>
void AccumulatePlain(const std::uint8_t* pBytes, std::size_t nRows, std::size_t nWidth, std::size_t nRowBytes,
                     TValue* pMin, TValue* pMax)
{
    Accumulate<TStorage>(pBytes, nRows, nWidth, nRowBytes, pMin, pMax);
}

#if defined(__x86_64__)
template <class TStorage, class TValue = typename TStorage::TValue>
[[gnu::target("avx2")]] void AccumulateAvx2(const std::uint8_t* pBytes, std::size_t nRows, std::size_t nWidth,
                                            std::size_t nRowBytes, TValue* pMin, TValue* pMax)
{
    Accumulate<TStorage>(pBytes, nRows, nWidth, nRowBytes, pMin, pMax);
}
#endif

template <class TStorage> class CLanes : public CAnalogLanes {
public:
    using TValue = typename TStorage::TValue;

    explicit CLanes(std::size_t nCount)
        : m_min(nCount, TStorage::kEmptyMin), m_max(nCount, TStorage::kEmptyMax), m_pAccumulate(Best())
    {
    }

    void Add(const std::uint8_t* pBytes, std::size_t nRows, std::size_t nWidth, std::size_t nRowBytes,
             std::size_t nFirst) override
    {
        m_pAccumulate(pBytes, nRows, nWidth, nRowBytes, m_min.data() + nFirst, m_max.data() + nFirst);
    }

    void Fold(std::size_t nChannels, float* pMin, float* pMax) override
    {
        // The other lanes into the first, lane by lane.
        for (std::size_t k = nChannels; k < m_min.size(); k += nChannels) {
            for (std::size_t c = 0; c < nChannels; ++c) {
                m_min[c] = std::min(m_min[c], m_min[k + c]);
                m_max[c] = std::max(m_max[c], m_max[k + c]);
            }
        }
        for (std::size_t c = 0; c < nChannels; ++c) {
            const bool bEmpty = m_min[c] > m_max[c];
            pMin[c] = bEmpty ? kInfinity : static_cast<float>(m_min[c]);
            pMax[c] = bEmpty ? -kInfinity : static_cast<float>(m_max[c]);
        }
        std::fill(m_min.begin(), m_min.end(), TStorage::kEmptyMin);
        std::fill(m_max.begin(), m_max.end(), TStorage::kEmptyMax);
    }

private:
    using AccumulateFn = void (*)(const std::uint8_t*, std::size_t, std::size_t, std::size_t, TValue*,
                                  TValue*);

    static AccumulateFn Best()
    {
#if defined(__x86_64__)
        if (__builtin_cpu_supports("avx2"))
            return &AccumulateAvx2<TStorage>;
#endif
        return &AccumulatePlain<TStorage>;
    }

    std::vector<TValue> m_min;
    std::vector<TValue> m_max;
    AccumulateFn m_pAccumulate;
};

template <EC3dProcessor eProcessor>
std::unique_ptr<CAnalogLanes> MakeLanesFor(bool bFloats, bool bUnsigned, std::size_t nCount)
{
    if (bFloats)
        return std::make_unique<CLanes<SStorage<eProcessor, true, false>>>(nCount);
    if (bUnsigned)
        return std::make_unique<CLanes<SStorage<eProcessor, false, true>>>(nCount);
    return std::make_unique<CLanes<SStorage<eProcessor, false, false>>>(nCount);
}

std::unique_ptr<CAnalogLanes> MakeLanes(const CC3dDataSection& data, std::size_t nCount)
{
    switch (data.m_eProcessor) {
    case EC3dProcessor::Dec:
        return MakeLanesFor<EC3dProcessor::Dec>(data.m_bFloats, data.m_bUnsigned, nCount);
    case EC3dProcessor::Mips:
        return MakeLanesFor<EC3dProcessor::Mips>(data.m_bFloats, data.m_bUnsigned, nCount);
    default:
        return MakeLanesFor<EC3dProcessor::Intel>(data.m_bFloats, data.m_bUnsigned, nCount);
    }
}

} // namespace

CPyramidBuilder::CPyramidBuilder(const CC3dDataSection& data, std::uint64_t nAnalogBucket,
                                 std::uint64_t nPointBucket, std::vector<bool> keep)
    : m_data(data), m_nAnalogBucket(std::max<std::uint64_t>(nAnalogBucket, 1)),
      m_nPointBucket(std::max<std::uint64_t>(nPointBucket, 1)), m_keep(std::move(keep))
{
    const std::size_t nChannels = m_data.m_nChannels;
    m_keep.resize(m_keep.empty() ? 0 : nChannels + 3 * m_data.m_nPoints, false);
    // Without points the instants of a chunk follow each other, and several of them can
    // be compared side by side; the lanes divide the bucket, both being powers of two.
    if (m_data.m_nPoints == 0 && nChannels > 0)
        while (m_nLanes * 2 * nChannels <= kRowValues && m_nLanes * 2 <= m_nAnalogBucket)
            m_nLanes *= 2;
    m_pLanes = MakeLanes(m_data, m_nLanes * nChannels);
    m_analogMin.assign(nChannels, kInfinity);
    m_analogMax.assign(nChannels, -kInfinity);
    m_pointMin.assign(3 * m_data.m_nPoints, kInfinity);
    m_pointMax.assign(3 * m_data.m_nPoints, -kInfinity);
    m_pyramids.reserve(nChannels + 3 * m_data.m_nPoints);
    for (std::size_t s = 0; s < nChannels + 3 * m_data.m_nPoints; ++s)
        m_pyramids.emplace_back(s < nChannels ? m_nAnalogBucket : m_nPointBucket);
}

CPyramidBuilder::~CPyramidBuilder() = default;

void CPyramidBuilder::Reserve(std::uint64_t nFrames)
{
    for (std::size_t s = 0; s < m_pyramids.size(); ++s)
        if (IsKept(s))
            m_pyramids[s].Reserve(s < m_data.m_nChannels ? nFrames * m_data.m_nSamplesPerFrame : nFrames);
}

void CPyramidBuilder::Add(const CC3dFrames& frames)
{
    const std::size_t nFrameBytes = m_data.GetFrameBytes();
    if (m_data.m_nChannels > 0 && m_data.m_nSamplesPerFrame > 0) {
        if (m_data.m_nPoints == 0) {
            AddAnalog(frames.m_bytes.data(), frames.m_nFrames * m_data.m_nSamplesPerFrame);
        } else {
            const std::size_t nPointBytes = 4 * m_data.m_nPoints * m_data.GetValueBytes();
            for (std::size_t f = 0; f < frames.m_nFrames; ++f)
                AddAnalog(frames.m_bytes.data() + f * nFrameBytes + nPointBytes, m_data.m_nSamplesPerFrame);
        }
    }
    if (m_data.m_nPoints > 0)
        AddPoints(frames);
    else
        m_nFrames += frames.m_nFrames;
}

void CPyramidBuilder::AddAnalog(const std::uint8_t* pBytes, std::size_t nInstants)
{
    const std::size_t nChannels = m_data.m_nChannels;
    const std::size_t nInstantBytes = nChannels * m_data.GetValueBytes();
    while (nInstants > 0) {
        std::size_t nTake = static_cast<std::size_t>(
            std::min<std::uint64_t>(nInstants, m_nAnalogBucket - m_nInstants % m_nAnalogBucket));
        nInstants -= nTake;
        for (; nTake > 0 && m_nInstants % m_nLanes != 0; --nTake, pBytes += nInstantBytes)
            AddInstant(pBytes);
        const std::size_t nRows = nTake / m_nLanes;
        if (nRows > 0) {
            m_pLanes->Add(pBytes, nRows, m_nLanes * nChannels, m_nLanes * nInstantBytes, 0);
            pBytes += nRows * m_nLanes * nInstantBytes;
            m_nInstants += nRows * m_nLanes;
            nTake -= nRows * m_nLanes;
        }
        for (; nTake > 0; --nTake, pBytes += nInstantBytes)
            AddInstant(pBytes);
        if (m_nInstants % m_nAnalogBucket == 0)
            FlushAnalog(m_nAnalogBucket);
    }
}

void CPyramidBuilder::AddInstant(const std::uint8_t* pBytes)
{
    const std::size_t nChannels = m_data.m_nChannels;
    m_pLanes->Add(pBytes, 1, nChannels, 0, static_cast<std::size_t>(m_nInstants % m_nLanes) * nChannels);
    ++m_nInstants;
}

void CPyramidBuilder::FlushAnalog(std::uint64_t nSamples)
{
    const std::size_t nChannels = m_data.m_nChannels;
    m_pLanes->Fold(nChannels, m_analogMin.data(), m_analogMax.data());
    for (std::size_t c = 0; c < nChannels; ++c) {
        const float fMin = m_analogMin[c], fMax = m_analogMax[c];
        if (!IsKept(c))
            continue;
        SMinMax range;
        if (fMin <= fMax) {
            // Computed as a reader computes each value, so that the extremes are equal.
            const float fLow = (fMin - m_data.m_offsets[c]) * m_data.m_factors[c];
            const float fHigh = (fMax - m_data.m_offsets[c]) * m_data.m_factors[c];
            if (std::isfinite(fLow) && std::isfinite(fHigh))
                range = fLow <= fHigh ? SMinMax{fLow, fHigh} : SMinMax{fHigh, fLow};
            else if (std::find(m_uncalibrated.begin(), m_uncalibrated.end(), c) == m_uncalibrated.end())
                m_uncalibrated.push_back(c);
        }
        m_pyramids[c].AddBucket(range, nSamples);
    }
}

void CPyramidBuilder::AddPoints(const CC3dFrames& frames)
{
    m_data.Decode(frames.m_bytes.data(), frames.m_nFrames, m_decoded, CC3dDataSection::kPoints);
    const std::size_t nPoints = m_data.m_nPoints;
    const std::size_t nChannels = m_data.m_nChannels;
    for (std::size_t f = 0; f < frames.m_nFrames; ++f) {
        for (std::size_t p = 0; p < nPoints; ++p) {
            const float* pPoint = m_decoded.GetPoint(f, p);
            const std::size_t nSeries = nChannels + 3 * p;
            if (!CC3dPoints::IsValid(pPoint[3]) ||
                !(IsKept(nSeries) || IsKept(nSeries + 1) || IsKept(nSeries + 2)))
                continue;
            for (std::size_t a = 0; a < 3; ++a) {
                const float fValue = pPoint[a];
                if (fValue >= -kLargest && fValue <= kLargest) {
                    m_pointMin[3 * p + a] = std::min(m_pointMin[3 * p + a], fValue);
                    m_pointMax[3 * p + a] = std::max(m_pointMax[3 * p + a], fValue);
                }
            }
        }
        if (++m_nFrames % m_nPointBucket == 0)
            FlushPoints(m_nPointBucket);
    }
}

void CPyramidBuilder::FlushPoints(std::uint64_t nFrames)
{
    const std::size_t nChannels = m_data.m_nChannels;
    for (std::size_t i = 0; i < m_pointMin.size(); ++i) {
        if (IsKept(nChannels + i)) {
            const SMinMax range{m_pointMin[i], m_pointMax[i]};
            m_pyramids[nChannels + i].AddBucket(range.IsEmpty() ? SMinMax() : range, nFrames);
        }
        m_pointMin[i] = kInfinity;
        m_pointMax[i] = -kInfinity;
    }
}

void CPyramidBuilder::Finish()
{
    if (m_data.m_nChannels > 0 && m_nInstants % m_nAnalogBucket != 0)
        FlushAnalog(m_nInstants % m_nAnalogBucket);
    if (m_data.m_nPoints > 0 && m_nFrames % m_nPointBucket != 0)
        FlushPoints(m_nFrames % m_nPointBucket);
    for (CMinMaxPyramid& pyramid : m_pyramids)
        pyramid.Finish();
}

std::string CPyramidBuilder::Recalibrate(CFile& file, std::uint64_t nFirstFrame, std::uint64_t nFrames,
                                         const std::function<bool()>& bContinue)
{
    if (m_uncalibrated.empty())
        return {};
    const std::size_t nChannels = m_data.m_nChannels;
    for (const std::size_t c : m_uncalibrated) {
        m_pyramids[c] = CMinMaxPyramid(m_nAnalogBucket);
        m_pyramids[c].Reserve(nFrames * m_data.m_nSamplesPerFrame);
    }
    const std::size_t nChunk = std::max<std::size_t>(1, CC3dReader::kChunkBytes / m_data.GetFrameBytes());
    CC3dFrames frames;
    for (std::uint64_t f = 0; f < nFrames; f += nChunk) {
        const auto nCount = static_cast<std::size_t>(std::min<std::uint64_t>(nChunk, nFrames - f));
        std::string strError = m_data.Read(file, nFirstFrame + f, nCount, frames, CC3dDataSection::kValues);
        if (!strError.empty())
            return strError;
        for (const std::size_t c : m_uncalibrated)
            m_pyramids[c].Add(frames.m_values.data() + c, frames.GetInstants(), nChannels);
        if (!bContinue())
            return {};
    }
    for (const std::size_t c : m_uncalibrated)
        m_pyramids[c].Finish();
    m_uncalibrated.clear();
    return {};
}

} // namespace tarvek
