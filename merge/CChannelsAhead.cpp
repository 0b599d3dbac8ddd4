/*
 * Runs a maker thread that fills a ring of kBlocks blocks through CTrialTimeChannels::Fill, while
 * the caller's Fill copies them out in order. m_nMade and m_nTaken, guarded by m_mutex and
 * signalled through m_changed, decide which side may touch which block. A block's values are
 * written and read outside the lock. An exception on the thread is kept and rethrown by Fill once
 * the blocks made before it are used.
 */
#include "merge/CChannelsAhead.h"

#include <algorithm>

namespace tarvek {

CChannelsAhead::CChannelsAhead(CTrialTimeChannels& channels, std::size_t nChannels, std::uint64_t nInstants)
    : m_channels(channels), m_nChannels(std::max<std::size_t>(nChannels, 1)),
      m_nBlockInstants(std::max<std::size_t>(1, kBlockBytes / (4 * m_nChannels))), m_nLeft(nInstants)
{
    // Blocks are sized before the thread starts, because it writes into them at once.
    for (SBlock& block : m_blocks)
        block.m_values.resize(m_nBlockInstants * m_nChannels);
    m_thread = std::thread([this] { Make(); });
}

CChannelsAhead::~CChannelsAhead()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    // Wakes a maker waiting for a free block; join then waits for it to end, after any block it is
    // filling.
    m_changed.notify_all();
    m_thread.join();
}

void CChannelsAhead::Make()
{
    try {
        while (m_nLeft > 0) {
            SBlock* pBlock = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // Waits until fewer than kBlocks blocks are made and not yet taken.
                m_changed.wait(lock, [this] { return m_bStop || m_nMade - m_nTaken < kBlocks; });
                if (m_bStop)
                    return;
                pBlock = &m_blocks[m_nMade % kBlocks];
            }
            // The block is the maker's alone until it is counted as made.
            pBlock->m_nInstants =
                static_cast<std::size_t>(std::min<std::uint64_t>(m_nBlockInstants, m_nLeft));
            m_channels.Fill(pBlock->m_values.data(), pBlock->m_nInstants);
            m_nLeft -= pBlock->m_nInstants;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                // Counting the block only after it is filled is what hands it to Fill.
                ++m_nMade;
            }
            m_changed.notify_all();
        }
    } catch (...) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            // The error ends the thread; blocks made earlier stay available to Fill.
            m_pError = std::current_exception();
        }
        m_changed.notify_all();
    }
}

void CChannelsAhead::Fill(float* pValues, std::size_t nInstants)
{
    while (nInstants > 0) {
        const SBlock* pBlock = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Callers must ask for no more instants in all than the constructor's nInstants: once
            // the maker is done, nothing else wakes this wait.
            m_changed.wait(lock, [this] { return m_nMade > m_nTaken || m_pError; });
            // Waking with no block left to take means the maker failed.
            if (m_nMade == m_nTaken)
                std::rethrow_exception(m_pError);
            pBlock = &m_blocks[m_nTaken % kBlocks];
        }
        // m_nUsed is the taker's alone. With blocks of 32768, asking for 50000 copies 32768,
        // releases that block, then takes 17232 from the next, leaving m_nUsed at 17232.
        const std::size_t nTake = std::min(nInstants, pBlock->m_nInstants - m_nUsed);
        std::copy_n(pBlock->m_values.data() + m_nUsed * m_nChannels, nTake * m_nChannels, pValues);
        pValues += nTake * m_nChannels;
        nInstants -= nTake;
        m_nUsed += nTake;
        // The block goes back to the maker only once all its instants are used.
        if (m_nUsed == pBlock->m_nInstants) {
            m_nUsed = 0;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                ++m_nTaken;
            }
            m_changed.notify_all();
        }
    }
}

} // namespace tarvek
