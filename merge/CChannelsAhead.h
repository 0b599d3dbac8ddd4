#pragma once

#include "merge/CTrialTimeChannels.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvek {

// Makes the recording's values at the trial's instants on a thread of its own, a few
// blocks ahead of the frames that need them, so that reading, calibrating and resampling
// the recording overlap with reading and writing the trial's frames: on two processors a
// merge then takes about as long as the longer of the two. The blocks are few and of
// bounded size; an error of the making (a read failure, the resampler's) is raised from
// Fill, and the thread ends with the object.
class CChannelsAhead {
public:
    // nInstants: the trial's analog instants, the most that will be asked for.
    CChannelsAhead(CTrialTimeChannels& channels, std::size_t nChannels, std::uint64_t nInstants);
    ~CChannelsAhead();
    CChannelsAhead(const CChannelsAhead&) = delete;
    CChannelsAhead& operator=(const CChannelsAhead&) = delete;

    // The values of the next nInstants instants, every channel of each, as
    // CTrialTimeChannels::Fill gives them.
    void Fill(float* pValues, std::size_t nInstants);

private:
    static constexpr std::size_t kBlocks = 3;
    static constexpr std::size_t kBlockBytes = 1 << 20;

    struct SBlock {
        std::vector<float> m_values;
        std::size_t m_nInstants = 0;
    };

    void Make();

    CTrialTimeChannels& m_channels;
    std::size_t m_nChannels;
    std::size_t m_nBlockInstants;
    std::uint64_t m_nLeft;
    SBlock m_blocks[kBlocks];
    // Blocks made and taken, counted from the start; the block of number n is m_blocks[n % kBlocks].
    std::uint64_t m_nMade = 0;
    std::uint64_t m_nTaken = 0;
    // Instants of the block being taken that are used.
    std::size_t m_nUsed = 0;
    bool m_bStop = false;
    std::exception_ptr m_pError;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
};

} // namespace tarvek
