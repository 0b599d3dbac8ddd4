/*
 * Decodes the raw bytes of whole C3D frames into float buffers: point coordinates, analog samples
 * as stored, and calibrated analog values. Read limits the requested range to the section's
 * frames, loads the bytes into the caller's CC3dFrames and passes them to Decode. Decode resizes
 * only the buffers of the parts asked for and records them in an SJob. The job is then dispatched
 * by byte order, by value storage (float, unsigned or signed 16-bit) and by processor support for
 * AVX2 to one set of inlined loops. Calibrate must run after the layout fields are set; until it
 * does, Decode leaves out the calibrated values.
 */
#include "c3d/CC3dDataSection.h"

#include <algorithm>

namespace tarvek {

namespace {

// Runs of at least this many values keep the decoding loop long enough to pay off.
constexpr std::size_t kRunValues = 1024;

// Compile-time choice of how one stored value becomes a float; kBytes is the width of one value,
// and every loop below steps by it.
template <EC3dProcessor eProcessor, bool bFloats, bool bUnsigned> struct SStorage {
    static constexpr std::size_t kBytes = bFloats ? 4 : 2;

    // Integer point words are always read as signed 16-bit values; bUnsigned applies only to
    // analog samples.
    static float Point(const std::uint8_t* p)
    {
        if constexpr (bFloats)
            return LoadC3dFloat<eProcessor>(p);
        else
            return static_cast<std::int16_t>(LoadC3dU16<eProcessor>(p));
    }
    // Analog integers follow ANALOG:FORMAT: a stored 0xFFFF gives 65535 with bUnsigned and -1
    // without it.
    static float Analog(const std::uint8_t* p)
    {
        if constexpr (bFloats)
            return LoadC3dFloat<eProcessor>(p);
        else if constexpr (bUnsigned)
            return LoadC3dU16<eProcessor>(p);
        else
            return static_cast<std::int16_t>(LoadC3dU16<eProcessor>(p));
    }
};

// One decode request: the source bytes and layout, plus the output pointers; a null output pointer
// means that part is not produced, and Decode picks its loops from which pointers are set.
struct SJob {
    const std::uint8_t* m_pBytes;
    std::size_t m_nFrames;
    std::size_t m_nFrameBytes;
    std::size_t m_nPoints;
    std::size_t m_nAnalogPerFrame;
    std::size_t m_nRunFrames;
    float m_fPointScale;
    // These point into the run tables of Calibrate, m_nRunFrames x m_nAnalogPerFrame entries each,
    // not into the per-channel tables.
    const float* m_pOffsets;
    const float* m_pFactors;
    float* m_pPoints;
    float* m_pStored;
    float* m_pValues;
};

template <class TStorage> [[gnu::always_inline]] inline void DecodePoints(const SJob& job)
{
    float* pOut = job.m_pPoints;
    for (std::size_t f = 0; f < job.m_nFrames; ++f) {
        const std::uint8_t* p = job.m_pBytes + f * job.m_nFrameBytes;
        // Each point takes four values, so p advances 8 bytes for integer files and 16 for float
        // files, and pOut advances four floats.
        for (std::size_t i = 0; i < job.m_nPoints; ++i, p += 4 * TStorage::kBytes, pOut += 4) {
            pOut[0] = TStorage::Point(p) * job.m_fPointScale;
            pOut[1] = TStorage::Point(p + TStorage::kBytes) * job.m_fPointScale;
            pOut[2] = TStorage::Point(p + 2 * TStorage::kBytes) * job.m_fPointScale;
            // The fourth word, the residual, is kept as stored, without the point scale.
            pOut[3] = TStorage::Point(p + 3 * TStorage::kBytes);
        }
    }
}

// nValues analog values at p, the offsets and factors of their positions alongside. A
// loop of this shape, its pointers restricted so that no store seems to change the
// tables, becomes vector code.
template <class TStorage, bool bStored, bool bValues>
[[gnu::always_inline]] inline void
DecodeRun(const std::uint8_t* __restrict p, std::size_t nValues, const float* __restrict pOffsets,
          const float* __restrict pFactors, float* __restrict pStored, float* __restrict pValues)
{
    for (std::size_t k = 0; k < nValues; ++k) {
        const float fStored = TStorage::Analog(p + k * TStorage::kBytes);
        if constexpr (bStored)
            pStored[k] = fStored;
        if constexpr (bValues)
            pValues[k] = (fStored - pOffsets[k]) * pFactors[k];
    }
}

// Goes through the analog values in chunks of m_nRunFrames frames; a chunk is one contiguous span
// of bytes only when frames hold no points, which is why Calibrate sets runs longer than one frame
// only then.
template <class TStorage, bool bStored, bool bValues>
[[gnu::always_inline]] inline void DecodeAnalog(const SJob& job)
{
    const std::size_t nPointBytes = 4 * job.m_nPoints * TStorage::kBytes;
    for (std::size_t f = 0; f < job.m_nFrames; f += job.m_nRunFrames) {
        // The last chunk may be shorter. Example: 250 frames in runs of 87 give chunks of 87, 87
        // and 76 frames; the run tables repeat every m_nAnalogPerFrame values, so starting them at
        // index 0 in every chunk keeps each value with its channel.
        const std::size_t nValues = std::min(job.m_nRunFrames, job.m_nFrames - f) * job.m_nAnalogPerFrame;
        // The outputs are dense, m_nAnalogPerFrame values per frame with no gaps for the points.
        const std::size_t nOut = f * job.m_nAnalogPerFrame;
        DecodeRun<TStorage, bStored, bValues>(
            job.m_pBytes + f * job.m_nFrameBytes + nPointBytes, nValues, job.m_pOffsets, job.m_pFactors,
            bStored ? job.m_pStored + nOut : nullptr, bValues ? job.m_pValues + nOut : nullptr);
    }
}

// Chooses the template variant, so the inner loop carries no run-time test for which outputs are
// wanted.
template <class TStorage> [[gnu::always_inline]] inline void Decode(const SJob& job)
{
    if (job.m_pPoints)
        DecodePoints<TStorage>(job);
    if (job.m_pStored && job.m_pValues)
        DecodeAnalog<TStorage, true, true>(job);
    else if (job.m_pStored)
        DecodeAnalog<TStorage, true, false>(job);
    else if (job.m_pValues)
        DecodeAnalog<TStorage, false, true>(job);
}

template <class TStorage> void DecodePlain(const SJob& job)
{
    Decode<TStorage>(job);
}

#if defined(__x86_64__)
// The same loops in vectors twice as wide, where the processor has them. Neither version
// fuses a multiply and an add, so both give the same floats.
template <class TStorage> [[gnu::target("avx2")]] void DecodeAvx2(const SJob& job)
{
    Decode<TStorage>(job);
}
#endif

template <class TStorage> void DecodeBest(const SJob& job)
{
#if defined(__x86_64__)
    // The static makes the processor query run only once per storage type.
    static const bool bAvx2 = __builtin_cpu_supports("avx2");
    if (bAvx2) {
        DecodeAvx2<TStorage>(job);
        return;
    }
#endif
    DecodePlain<TStorage>(job);
}

// bFloats is tested first, so bUnsigned has no effect on float files.
template <EC3dProcessor eProcessor> void DecodeFrom(const SJob& job, bool bFloats, bool bUnsigned)
{
    if (bFloats)
        DecodeBest<SStorage<eProcessor, true, false>>(job);
    else if (bUnsigned)
        DecodeBest<SStorage<eProcessor, false, true>>(job);
    else
        DecodeBest<SStorage<eProcessor, false, false>>(job);
}

} // namespace

void CC3dDataSection::Calibrate(const std::vector<float>& offsets, const std::vector<float>& factors)
{
    m_offsets = offsets;
    m_factors = factors;
    // Channels with no entry get offset 0 and factor 1, which leaves their stored values
    // unchanged; extra entries are cut off.
    m_offsets.resize(m_nChannels, 0.0f);
    m_factors.resize(m_nChannels, 1.0f);
    const std::size_t nPerFrame = GetAnalogPerFrame();
    // Example: no points and 6 channels x 2 samples give 12 values per frame, so (1024 + 11) / 12
    // = 87 frames, a run of 1044 values. With any point, or with no analog values, the run stays
    // one frame.
    m_nRunFrames = m_nPoints == 0 && nPerFrame > 0 ? (kRunValues + nPerFrame - 1) / nPerFrame : 1;
    m_runOffsets.clear();
    m_runFactors.clear();
    // Within an instant the values go channel by channel, so k % m_nChannels is the channel of
    // position k; with no channels nPerFrame is 0 and the loop does not run.
    for (std::size_t k = 0; k < m_nRunFrames * nPerFrame; ++k) {
        m_runOffsets.push_back(m_offsets[k % m_nChannels]);
        m_runFactors.push_back(m_factors[k % m_nChannels]);
    }
}

void CC3dDataSection::Decode(const std::uint8_t* pBytes, std::size_t nFrames, CC3dFrames& frames,
                             unsigned nParts) const
{
    frames.m_nFrames = nFrames;
    frames.m_nPoints = m_nPoints;
    frames.m_nChannels = m_nChannels;
    frames.m_nSamplesPerFrame = m_nSamplesPerFrame;
    const std::size_t nPerFrame = GetAnalogPerFrame();
    // Without the run tables of Calibrate the values cannot be computed.
    if (m_runOffsets.size() != m_nRunFrames * nPerFrame)
        nParts &= ~static_cast<unsigned>(kValues);
    SJob job{pBytes,
             nFrames,
             GetFrameBytes(),
             m_nPoints,
             nPerFrame,
             m_nRunFrames,
             m_bFloats ? 1.0f : m_fPointScale,
             m_runOffsets.data(),
             m_runFactors.data(),
             nullptr,
             nullptr,
             nullptr};
    // Buffers are resized, not cleared, because every element is overwritten; a part not asked for
    // keeps whatever its vector held before.
    if ((nParts & kPoints) != 0 && m_nPoints > 0) {
        frames.m_points.resize(nFrames * m_nPoints * CC3dFrames::kPointValues);
        job.m_pPoints = frames.m_points.data();
    }
    if ((nParts & kStored) != 0 && nPerFrame > 0) {
        frames.m_stored.resize(nFrames * nPerFrame);
        job.m_pStored = frames.m_stored.data();
    }
    if ((nParts & kValues) != 0 && nPerFrame > 0) {
        frames.m_values.resize(nFrames * nPerFrame);
        job.m_pValues = frames.m_values.data();
    }
    // Any processor value other than DEC or MIPS is decoded in Intel byte order.
    switch (m_eProcessor) {
    case EC3dProcessor::Dec:
        DecodeFrom<EC3dProcessor::Dec>(job, m_bFloats, m_bUnsigned);
        break;
    case EC3dProcessor::Mips:
        DecodeFrom<EC3dProcessor::Mips>(job, m_bFloats, m_bUnsigned);
        break;
    default:
        DecodeFrom<EC3dProcessor::Intel>(job, m_bFloats, m_bUnsigned);
        break;
    }
}

std::string CC3dDataSection::Read(CFile& file, std::uint64_t nFirst, std::size_t nCount, CC3dFrames& frames,
                                  unsigned nParts) const
{
    // A first frame past the section gives zero frames. Example: 100 frames, nFirst 95 and nCount
    // 10 read 5.
    const std::uint64_t nLeft = nFirst < m_nFrames ? m_nFrames - nFirst : 0;
    const auto nFrames = static_cast<std::size_t>(std::min<std::uint64_t>(nCount, nLeft));
    const std::size_t nBytes = nFrames * GetFrameBytes();
    frames.m_nFirst = nFirst;
    frames.m_bytes.resize(nBytes);
    try {
        if (nBytes > 0) {
            file.Seek(m_nOffset + nFirst * GetFrameBytes());
            // A short read means the file shrank after the section was measured; m_nFrames is set
            // to 0 so the frames are not used.
            if (file.ReadZeroFilled(frames.m_bytes.data(), nBytes) != nBytes) {
                frames.m_nFrames = 0;
                return "The file became shorter while it was read";
            }
        }
    } catch (const CFileException& e) {
        frames.m_nFrames = 0;
        return "Could not read the file: " + e.m_strReason;
    }
    // Decode fills in the frame count and layout only on success, after the bytes are complete.
    Decode(frames.m_bytes.data(), nFrames, frames, nParts);
    return {};
}

} // namespace tarvek
