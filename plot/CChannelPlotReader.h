#pragma once

#include "plot/CChannelPlot.h"
#include "plot/CPyramidBuilder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvek {

// Reads a C3D file into a channel plot a chunk at a time, so that whoever drives it can
// show an overview before the whole file is read: a sketch from a few frames at evenly
// spaced places, refined by each chunk read in order.
class CChannelPlotReader {
public:
    // Chunks of about this many bytes; small enough to stay in the processor's cache.
    static constexpr std::size_t kChunkBytes = 256 << 10;
    // The overview has at most this many buckets per series: about one per pixel column.
    static constexpr std::uint64_t kOverviewBuckets = 2048;

    explicit CChannelPlotReader(CFile& file, std::uint64_t nBudgetBytes = CChannelPlot::kBudgetBytes,
                                std::size_t nChunkBytes = kChunkBytes);
    ~CChannelPlotReader();

    // Reads the header and the parameters. Returns why the file cannot be read, or an
    // empty text.
    std::string Open();
    // The bytes of the file's frames.
    std::uint64_t GetDataBytes() const;

    // Reads a few frames at each of evenly spaced places over the whole file, for the
    // overview; bContinue is asked between them.
    std::string ReadSketch(const std::function<bool()>& bContinue);
    // Reads the next chunk of frames and adds it.
    std::string ReadNext();
    // The two halves of ReadNext. ReadChunk reads chunk nChunk (numbered from 0) of file, an
    // opening of this reader's file, and uses nothing else of the reader: it may run on
    // another thread while AddChunk takes the chunks before, in order (AddChunk uses only
    // the pyramids, as MakeOverview and GetDone do).
    std::uint64_t GetChunks() const;
    std::string ReadChunk(CFile& file, std::uint64_t nChunk, CC3dFrames& frames) const;
    void AddChunk(const CC3dFrames& frames);
    bool IsDone() const { return m_nNextFrame >= m_shape.m_nFrames; }
    // The part of the frames read.
    double GetDone() const;

    // The plot as far as it is read, in coarse buckets, the stretches not yet read taken
    // from the sketch; marked provisional.
    std::shared_ptr<CChannelPlot> MakeOverview();
    // After the last chunk: the plot with every value counted. bContinue is asked between
    // the chunks of a second pass, for channels whose values must be computed one by one.
    std::string Finish(CChannelPlot& plot, const std::function<bool()>& bContinue);

private:
    // The overview's buckets of the analog channels or of the points.
    struct SOverview {
        std::uint64_t m_nBucket = 1;
        std::uint64_t m_nCount = 0;
        // Buckets of the builder that each holds, and how many of them are folded in: only
        // when an overview is made, so that a read without one does no more.
        std::uint64_t m_nRatio = 1;
        std::uint64_t m_nFolded = 0;
        std::vector<std::vector<SMinMax>> m_sketch;
        std::vector<std::vector<SMinMax>> m_read;
    };

    // Only a read that shows an overview keeps one.
    void SetUpOverview();
    void SetUpOverview(SOverview& overview, std::uint64_t nCount, std::uint64_t nBucket,
                       std::size_t nSeries) const;
    void FoldInto(SOverview& overview, std::size_t nFirstSeries);
    void SketchFrom(const CC3dFrames& frames);
    CMinMaxPyramid MakeOverviewPyramid(const SOverview& overview, std::size_t nSeries) const;

    CFile& m_file;
    std::uint64_t m_nBudgetBytes;
    std::size_t m_nChunkBytes;
    std::unique_ptr<CC3dReader> m_pReader;
    // The plot's names, events and layout, without pyramids.
    CChannelPlot m_shape;
    std::unique_ptr<CPyramidBuilder> m_pBuilder;
    CC3dFrames m_frames;
    std::size_t m_nChunkFrames = 1;
    std::uint64_t m_nNextFrame = 0;
    bool m_bOverview = false;
    SOverview m_analog;
    SOverview m_points;
};

} // namespace tarvek
