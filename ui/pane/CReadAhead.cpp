/*
 * Chunk k lives in slot k modulo the slot count, and the reading thread and the taker change the
 * slots' states under one mutex. Either of them claims the next chunk in ReadNextChunk and reads
 * it with the lock released. Take hands out Full slots in chunk order, and GiveBack frees them.
 * m_nFailed ends both reading and taking at the first chunk that failed or was stopped.
 */
#include "ui/pane/CReadAhead.h"

#include <algorithm>

// At least two slots keep the batch at one or more; with the default 8, a sleeping reader waits
// for 4 free slots.
CReadAhead::CReadAhead(std::uint64_t nChunks, ReadFn read, ContinueFn bContinue, std::size_t nHeld)
    : m_read(std::move(read)), m_bContinue(std::move(bContinue)), m_slots(std::max<std::size_t>(nHeld, 2)),
      m_nBatch(m_slots.size() / 2), m_nFree(m_slots.size()), m_nFailed(nChunks)
{
    m_thread = std::thread([this] { ReadAll(); });
}

CReadAhead::~CReadAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    // A reader waiting for room wakes here; one that is reading a chunk finishes it first, then
    // sees m_bStop.
    m_readable.notify_all();
    m_thread.join();
}

bool CReadAhead::ReadNextChunk(std::unique_lock<std::mutex>& lock, std::size_t nReader)
{
    if (m_bStop || m_nNext >= m_nFailed)
        return false;
    const std::uint64_t nChunk = m_nNext;
    SSlot& slot = m_slots[nChunk % m_slots.size()];
    // A slot that is not Free still belongs to the chunk one ring earlier, either being read or
    // not yet given back, so reading waits rather than skipping ahead.
    if (slot.m_eState != EState::Free)
        return false;
    ++m_nNext;
    slot.m_eState = EState::Reading;
    --m_nFree;
    lock.unlock();
    bool bStopped = false;
    std::string strError;
    std::exception_ptr pException;
    try {
        bStopped = !m_bContinue();
        if (!bStopped)
            strError = m_read(nReader, nChunk, slot.m_frames);
    } catch (...) {
        pException = std::current_exception();
    }
    lock.lock();
    // The slot is Full even on failure, so a taker waiting on it wakes and then finds m_nTaken at
    // or past m_nFailed.
    slot.m_eState = EState::Full;
    // The chunks before one that failed or was stopped still count; none after it does.
    if ((bStopped || !strError.empty() || pException) && nChunk < m_nFailed) {
        // Only a lower chunk replaces the record: if chunk 5 fails and then chunk 3, chunk 3's
        // error is kept.
        m_nFailed = nChunk;
        m_strError = std::move(strError);
        m_pException = pException;
    }
    return true;
}

bool CReadAhead::CanRead() const
{
    return m_bStop || m_nNext >= m_nFailed ||
           (m_slots[m_nNext % m_slots.size()].m_eState == EState::Free && m_nFree >= m_nBatch);
}

void CReadAhead::ReadAll()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (ReadNextChunk(lock, 0)) {
            if (m_bTakerWaits)
                m_takable.notify_one();
            continue;
        }
        if (m_bStop || m_nNext >= m_nFailed)
            break;
        m_bReaderWaits = true;
        m_readable.wait(lock, [this] { return CanRead(); });
        m_bReaderWaits = false;
    }
}

const tarvek::CC3dFrames* CReadAhead::Take()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // What a read threw is rethrown only once every chunk before it has been taken.
        if (m_nTaken >= m_nFailed) {
            if (m_pException)
                std::rethrow_exception(m_pException);
            return nullptr;
        }
        // Until the taker gives it back, the slot holds this chunk or nothing later.
        SSlot& slot = m_slots[m_nTaken % m_slots.size()];
        if (slot.m_eState == EState::Full) {
            ++m_nTaken;
            return &slot.m_frames;
        }
        // This chunk, if nobody began it, else the next ones while it is read.
        if (ReadNextChunk(lock, 1))
            continue;
        m_bTakerWaits = true;
        m_takable.wait(lock, [&] { return slot.m_eState == EState::Full || m_nTaken >= m_nFailed; });
        m_bTakerWaits = false;
    }
}

void CReadAhead::GiveBack(const tarvek::CC3dFrames* pFrames)
{
    bool bWake = false;
    {
        const std::lock_guard lock(m_mutex);
        for (SSlot& slot : m_slots) {
            if (&slot.m_frames == pFrames) {
                slot.m_eState = EState::Free;
                ++m_nFree;
            }
        }
        bWake = m_bReaderWaits && CanRead();
    }
    if (bWake)
        m_readable.notify_one();
}

std::string CReadAhead::GetError() const
{
    const std::lock_guard lock(m_mutex);
    return m_strError;
}
