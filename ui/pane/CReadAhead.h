#pragma once

#include "c3d/CC3dFrames.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Reads the chunks of a file on a thread of its own, a few chunks ahead of the thread that
// takes them in order. On a warm cache, copying a file's bytes out of the system takes
// longer than building its pyramids, and one thread copies no faster than `cat`: the taker
// too reads the next chunks while the one it waits for is being read, so that on two free
// processors both copy, and on a busy machine, where the reading thread gets little time,
// the taker reads on alone. The chunks are read close to the file's order, which is what a
// spinning disk needs, and only a few are ever held, however long the file.
class CReadAhead {
public:
    // Fills frames with chunk nChunk and returns why it could not, or an empty text. Reader
    // 0 is the reading thread, reader 1 the taker's; each needs an opening of the file of
    // its own.
    using ReadFn =
        std::function<std::string(std::size_t nReader, std::uint64_t nChunk, tarvek::CC3dFrames& frames)>;
    // Asked before each chunk; false stops the reading.
    using ContinueFn = std::function<bool()>;

    static constexpr std::size_t kHeld = 8;

    // Starts reading chunks [0, nChunks) at once.
    CReadAhead(std::uint64_t nChunks, ReadFn read, ContinueFn bContinue, std::size_t nHeld = kHeld);
    // Stops reading after the chunk under way, and waits for it.
    ~CReadAhead();
    CReadAhead(const CReadAhead&) = delete;
    CReadAhead& operator=(const CReadAhead&) = delete;

    // The next chunk in order; null after the last, once the reading was stopped, or in
    // place of a chunk that could not be read (GetError says why). What the read threw is
    // thrown here, in its place. Each chunk taken is given back before the next is taken.
    const tarvek::CC3dFrames* Take();
    void GiveBack(const tarvek::CC3dFrames* pFrames);
    std::string GetError() const;

private:
    enum class EState { Free, Reading, Full };
    struct SSlot {
        EState m_eState = EState::Free;
        tarvek::CC3dFrames m_frames;
    };

    void ReadAll();
    // Reads the next chunk not yet begun, outside the lock, if its slot is free.
    bool ReadNextChunk(std::unique_lock<std::mutex>& lock, std::size_t nReader);
    bool CanRead() const;

    ReadFn m_read;
    ContinueFn m_bContinue;
    // Chunk k is held in slot k % size.
    std::vector<SSlot> m_slots;
    // The reading thread, once it found no room, sleeps until there is room for this many
    // chunks, so that it wakes once per batch rather than at each chunk.
    std::size_t m_nBatch;
    mutable std::mutex m_mutex;
    std::condition_variable m_readable;
    std::condition_variable m_takable;
    std::uint64_t m_nNext = 0;
    std::uint64_t m_nTaken = 0;
    std::size_t m_nFree;
    bool m_bStop = false;
    bool m_bReaderWaits = false;
    bool m_bTakerWaits = false;
    // The first chunk that failed or was stopped (the number of chunks while none did),
    // what its read said, and what it threw.
    std::uint64_t m_nFailed;
    std::string m_strError;
    std::exception_ptr m_pException;
    std::thread m_thread;
};
