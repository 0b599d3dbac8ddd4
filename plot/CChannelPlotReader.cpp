/*
 * Turns a C3D file into a CChannelPlot in stages that share m_shape and one CPyramidBuilder. Open
 * must run first: it copies names, events, rates and the frame layout into m_shape and sizes a
 * single bucket for every series from the memory budget. ReadSketch samples a few frames at evenly
 * spaced places into coarse overview buckets. ReadNext, or ReadChunk and AddChunk in chunk order,
 * streams every frame into the builder. MakeOverview folds the builder's new buckets into the
 * overview, filling stretches not yet read from the sketch, and Finish hands the builder's
 * pyramids to the caller's plot.
 */
#include "plot/CChannelPlotReader.h"

#include <algorithm>
#include <cmath>

namespace tarvek {

namespace {

// Bytes read at each place of the sketch: within a page.
constexpr std::size_t kSketchBytes = 2048;

bool IsRate(double fRate)
{
    // A rate is divided by, so it must be finite and above zero; NaN fails isfinite.
    return std::isfinite(fRate) && fRate > 0;
}

} // namespace

CChannelPlotReader::CChannelPlotReader(CFile& file, std::uint64_t nBudgetBytes, std::size_t nChunkBytes)
    : m_file(file), m_nBudgetBytes(nBudgetBytes), m_nChunkBytes(nChunkBytes)
{
}

CChannelPlotReader::~CChannelPlotReader() = default;

std::string CChannelPlotReader::Open()
{
    m_pReader = std::make_unique<CC3dReader>(m_file);
    std::string strError = m_pReader->Open();
    if (!strError.empty())
        return strError;
    const CC3dReader& reader = *m_pReader;
    CChannelPlot& shape = m_shape;
    shape.m_warnings = reader.GetWarnings();
    shape.m_events = reader.GetEvents();
    shape.m_data = reader.GetData();
    shape.m_nFrames = reader.GetFrames();
    shape.m_nSamples = reader.GetInstants();
    // A start time that is not finite becomes 0, so that GetTime stays finite.
    shape.m_fStart = std::isfinite(reader.GetStartTime()) ? reader.GetStartTime() : 0;
    // Each rate stands in for the other where a file lacks one; time needs both.
    const std::size_t nPerFrame = std::max<std::size_t>(shape.m_data.m_nSamplesPerFrame, 1);
    shape.m_fRate = reader.GetAnalogRate();
    shape.m_fFrameRate = reader.GetFrameRate();
    // nPerFrame is at least 1, so nothing divides by zero. With an analog rate of 1000 and 10
    // samples per frame, a missing frame rate becomes 100; with both rates missing, the frame rate
    // becomes 1 and the analog rate nPerFrame.
    if (!IsRate(shape.m_fFrameRate))
        shape.m_fFrameRate = IsRate(shape.m_fRate) ? shape.m_fRate / static_cast<double>(nPerFrame) : 1;
    if (!IsRate(shape.m_fRate))
        shape.m_fRate = shape.m_fFrameRate * static_cast<double>(nPerFrame);
    for (const CC3dReader::SChannel& channel : reader.GetChannels())
        shape.m_channels.push_back({channel.m_strLabel, channel.m_strDescription, channel.m_strUnits, {}});
    for (const CC3dPoints::SPoint& point : reader.GetPoints().m_points)
        shape.m_points.push_back({point.m_strLabel, point.m_strDescription, {}});
    shape.m_strPointUnits = reader.GetPoints().m_strUnits;

    // One bucket size for every series keeps them all within the budget together.
    const std::uint64_t nValues =
        shape.m_nSamples * shape.m_channels.size() + shape.m_nFrames * 3 * shape.m_points.size();
    // nValues counts the samples of all series together. SMinMax is two floats, 8 bytes, so
    // 10,000,000 values under 64 MiB need 10,000,000 × 8 × 8 / 7 ≈ 91.4 MB at bucket 1, too much,
    // and about 45.7 MB at bucket 2, which fits.
    const std::uint64_t nBucket = CMinMaxPyramid::BucketFor(nValues, m_nBudgetBytes);
    m_pBuilder = std::make_unique<CPyramidBuilder>(shape.m_data, nBucket, nBucket);
    m_pBuilder->Reserve(shape.m_nFrames);
    const std::size_t nFrameBytes = shape.m_data.GetFrameBytes();
    // For example, 256 KiB chunks of 1000-byte frames give 262 frames per chunk.
    m_nChunkFrames = nFrameBytes == 0 ? 1 : std::max<std::size_t>(1, m_nChunkBytes / nFrameBytes);
    // A frame of no bytes has nothing to read, so the reader counts as done at once.
    if (nFrameBytes == 0)
        m_nNextFrame = shape.m_nFrames;
    return {};
}

std::uint64_t CChannelPlotReader::GetDataBytes() const
{
    return m_shape.m_nFrames * m_shape.m_data.GetFrameBytes();
}

void CChannelPlotReader::SetUpOverview()
{
    // Done once, and only when an overview or sketch is asked for.
    if (m_bOverview)
        return;
    m_bOverview = true;
    const std::uint64_t nBucket = m_pBuilder->GetAnalogBucket();
    SetUpOverview(m_analog, m_shape.m_nSamples, nBucket, m_shape.m_channels.size());
    SetUpOverview(m_points, m_shape.m_nFrames, nBucket, 3 * m_shape.m_points.size());
}

void CChannelPlotReader::SetUpOverview(SOverview& overview, std::uint64_t nCount, std::uint64_t nBucket,
                                       std::size_t nSeries) const
{
    overview.m_nCount = nCount;
    overview.m_nBucket = nBucket;
    // Doubling keeps the overview bucket a power-of-two multiple of the builder's bucket, so
    // m_nRatio is exact. For 1,000,000 samples and a builder bucket of 1: at 256 there would be
    // 3907 buckets, at 512 there are 1954, which is within 2048, so the ratio is 512.
    while ((nCount + overview.m_nBucket - 1) / overview.m_nBucket > kOverviewBuckets)
        overview.m_nBucket *= 2;
    overview.m_nRatio = overview.m_nBucket / nBucket;
    const auto nBuckets = static_cast<std::size_t>((nCount + overview.m_nBucket - 1) / overview.m_nBucket);
    // The sketch and the read ranges are kept apart, so that MakeOverviewPyramid can drop a
    // bucket's sketch once the bucket is read whole.
    overview.m_sketch.assign(nSeries, std::vector<SMinMax>(nBuckets));
    overview.m_read.assign(nSeries, std::vector<SMinMax>(nBuckets));
}

double CChannelPlotReader::GetDone() const
{
    // No frames counts as done; the min keeps the fraction at most 1.
    return m_shape.m_nFrames == 0 ? 1
                                  : static_cast<double>(std::min(m_nNextFrame, m_shape.m_nFrames)) /
                                        static_cast<double>(m_shape.m_nFrames);
}

std::string CChannelPlotReader::ReadSketch(const std::function<bool()>& bContinue)
{
    SetUpOverview();
    // A copy, so that reshaping it below leaves m_shape.m_data as it is.
    CC3dDataSection data = m_shape.m_data;
    // Without points the analog samples follow each other from frame to frame, so that a
    // few instants can be read anywhere, as frames of one instant each.
    if (data.m_nPoints == 0 && data.m_nSamplesPerFrame > 1) {
        // For example, 100 frames of 10 samples each become 1000 frames of one instant each.
        data.m_nFrames *= data.m_nSamplesPerFrame;
        data.m_nSamplesPerFrame = 1;
        data.Calibrate(std::vector<float>(data.m_offsets), std::vector<float>(data.m_factors));
    }
    const std::uint64_t nFrames = data.m_nFrames;
    const std::size_t nFrameBytes = data.GetFrameBytes();
    if (nFrames == 0 || nFrameBytes == 0)
        return {};
    // As many places as the finer overview has buckets, so that each bucket gets one.
    const std::uint64_t nPlaces =
        std::max({m_analog.m_sketch.empty() ? 0 : m_analog.m_sketch[0].size(),
                  m_points.m_sketch.empty() ? 0 : m_points.m_sketch[0].size(), std::size_t{1}});
    // Frames read at each place: 2048 bytes of them, and at least one. With 16-byte frames that is
    // 128.
    const std::size_t nCount = std::max<std::size_t>(1, kSketchBytes / nFrameBytes);
    const unsigned nParts = CC3dDataSection::kValues | CC3dDataSection::kPoints;
    CC3dFrames frames;
    for (std::uint64_t i = 0; i < nPlaces; ++i) {
        // Each place is the middle of its share of the file. With 1000 frames and 4 places these
        // are frames 125, 375, 625 and 875.
        const auto nFirst = static_cast<std::uint64_t>(
            (static_cast<double>(i) + 0.5) * static_cast<double>(nFrames) / static_cast<double>(nPlaces));
        std::string strError = data.Read(m_file, std::min(nFirst, nFrames - 1), nCount, frames, nParts);
        if (!strError.empty())
            return strError;
        SketchFrom(frames);
        // Stopping keeps the places already sketched and is not an error.
        if (!bContinue())
            break;
    }
    return {};
}

void CChannelPlotReader::SketchFrom(const CC3dFrames& frames)
{
    // Each channel's values of a run of instants in one bucket, then each point's.
    const std::size_t nChannels = frames.m_nChannels;
    // With no channels there are no instants to walk.
    const std::size_t nInstants = nChannels == 0 ? 0 : frames.GetInstants();
    const std::uint64_t nFirstInstant = frames.m_nFirst * frames.m_nSamplesPerFrame;
    for (std::size_t i = 0; i < nInstants;) {
        // Walks one bucket's stretch at a time. With buckets of 512 and a first instant of 1000,
        // the first stretch is bucket 1, covering the 24 instants up to instant 1024; the next
        // starts bucket 2.
        const std::uint64_t nBucket = (nFirstInstant + i) / m_analog.m_nBucket;
        const std::size_t nEnd = static_cast<std::size_t>(
            std::min<std::uint64_t>(nInstants, (nBucket + 1) * m_analog.m_nBucket - nFirstInstant));
        for (std::size_t c = 0; c < nChannels; ++c) {
            SMinMax& range = m_analog.m_sketch[c][static_cast<std::size_t>(nBucket)];
            for (std::size_t k = i; k < nEnd; ++k)
                if (std::isfinite(frames.m_values[k * nChannels + c]))
                    range.Add(frames.m_values[k * nChannels + c]);
        }
        i = nEnd;
    }
    for (std::size_t f = 0; f < frames.m_nFrames && frames.m_nPoints > 0; ++f) {
        const auto nBucket = static_cast<std::size_t>((frames.m_nFirst + f) / m_points.m_nBucket);
        for (std::size_t p = 0; p < frames.m_nPoints; ++p) {
            const float* pPoint = frames.GetPoint(f, p);
            // Frames where a point is invalid are left out, as the builder leaves them out.
            if (!CC3dPoints::IsValid(pPoint[3]))
                continue;
            for (std::size_t a = 0; a < 3; ++a)
                if (std::isfinite(pPoint[a]))
                    m_points.m_sketch[3 * p + a][nBucket].Add(pPoint[a]);
        }
    }
}

std::string CChannelPlotReader::ReadNext()
{
    if (IsDone())
        return {};
    // AddChunk advances by whole chunks, so m_nNextFrame lies on a chunk boundary. On an error
    // nothing is added, and the next call reads the same chunk again.
    std::string strError = ReadChunk(m_file, m_nNextFrame / m_nChunkFrames, m_frames);
    if (strError.empty())
        AddChunk(m_frames);
    return strError;
}

std::uint64_t CChannelPlotReader::GetChunks() const
{
    return (m_shape.m_nFrames + m_nChunkFrames - 1) / m_nChunkFrames;
}

std::string CChannelPlotReader::ReadChunk(CFile& file, std::uint64_t nChunk, CC3dFrames& frames) const
{
    // Only raw bytes are asked for: the builder reads m_bytes and decodes the points itself.
    return m_shape.m_data.Read(file, nChunk * m_nChunkFrames, m_nChunkFrames, frames, /*nParts=*/0);
}

void CChannelPlotReader::AddChunk(const CC3dFrames& frames)
{
    // The builder's buckets follow the frames as a stream, so chunks must come in order, each
    // once.
    m_pBuilder->Add(frames);
    m_nNextFrame += frames.m_nFrames;
}

void CChannelPlotReader::FoldInto(SOverview& overview, std::size_t nFirstSeries)
{
    // Without an overview, or without series of this kind, there is nothing to fold.
    if (overview.m_read.empty())
        return;
    const std::vector<CMinMaxPyramid>& pyramids = m_pBuilder->GetPyramids();
    // All series of one overview share one bucket size, so the first one's count holds for all.
    // Only the buckets added since the last fold are taken.
    const std::uint64_t nBuckets = pyramids[nFirstSeries].GetBuckets().size();
    for (std::size_t s = 0; s < overview.m_read.size(); ++s) {
        const std::vector<SMinMax>& buckets = pyramids[nFirstSeries + s].GetBuckets();
        for (std::uint64_t j = overview.m_nFolded; j < nBuckets; ++j)
            overview.m_read[s][static_cast<std::size_t>(j / overview.m_nRatio)].Add(buckets[j]);
    }
    overview.m_nFolded = nBuckets;
}

CMinMaxPyramid CChannelPlotReader::MakeOverviewPyramid(const SOverview& overview, std::size_t nSeries) const
{
    CMinMaxPyramid pyramid(overview.m_nBucket);
    const std::vector<SMinMax>& read = overview.m_read[nSeries];
    for (std::size_t j = 0; j < read.size(); ++j) {
        const std::uint64_t nFirst = j * overview.m_nBucket;
        SMinMax range = read[j];
        // A bucket not yet read whole is sketched.
        if ((j + 1) * overview.m_nRatio > overview.m_nFolded)
            range.Add(overview.m_sketch[nSeries][j]);
        // The last bucket is short: with 1000 samples in buckets of 512, bucket 1 holds 488.
        pyramid.AddBucket(range, std::min(overview.m_nBucket, overview.m_nCount - nFirst));
    }
    pyramid.Finish();
    return pyramid;
}

std::shared_ptr<CChannelPlot> CChannelPlotReader::MakeOverview()
{
    SetUpOverview();
    FoldInto(m_analog, 0);
    FoldInto(m_points, m_shape.m_channels.size());
    // m_shape has no pyramids; the copy gets its pyramids from the overview.
    auto pPlot = std::make_shared<CChannelPlot>(m_shape);
    for (std::size_t c = 0; c < pPlot->m_channels.size(); ++c)
        pPlot->m_channels[c].m_pyramid = MakeOverviewPyramid(m_analog, c);
    for (std::size_t p = 0; p < pPlot->m_points.size(); ++p)
        for (std::size_t a = 0; a < 3; ++a)
            pPlot->m_points[p].m_axes[a] = MakeOverviewPyramid(m_points, 3 * p + a);
    pPlot->m_bProvisional = true;
    pPlot->m_fDone = GetDone();
    return pPlot;
}

std::string CChannelPlotReader::Finish(CChannelPlot& plot, const std::function<bool()>& bContinue)
{
    m_pBuilder->Finish();
    // Channels whose calibrated extremes came out infinite are read again over every frame. On an
    // error, plot is left unchanged.
    std::string strError = m_pBuilder->Recalibrate(m_file, 0, m_shape.m_nFrames, bContinue);
    if (!strError.empty())
        return strError;
    plot = m_shape;
    std::vector<CMinMaxPyramid>& pyramids = m_pBuilder->GetPyramids();
    // The builder numbers its series as the plot does: channels first, then X, Y and Z of each
    // point. The pyramids are moved out, so Finish is meant to run once.
    for (std::size_t s = 0; s < pyramids.size(); ++s)
        plot.GetPyramid(s) = std::move(pyramids[s]);
    return {};
}

} // namespace tarvek
