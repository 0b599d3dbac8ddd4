// The pane's read-ahead: chunks in order, never more held than its room, read by a thread
// of their own and by the taker while it waits, and a failure, an exception or a stop
// ending the chunks where it happened.

#include "ui/pane/CReadAhead.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

using tarvek::CC3dFrames;

class ReadAheadTest : public QObject {
    Q_OBJECT

private slots:
    void ChunksComeInOrderWithinItsRoom();
    void TheTakerReadsTheNextChunksWhileOneIsRead();
    void AFailureEndsTheChunksWhereItHappened();
    void AStopEndsTheChunksAndTheThread();
};

void ReadAheadTest::ChunksComeInOrderWithinItsRoom()
{
    constexpr std::uint64_t kChunks = 500;
    constexpr std::size_t kHeld = 4;
    std::mutex mutex;
    // Which thread read as which reader.
    std::map<std::size_t, std::set<std::thread::id>> readers;
    std::atomic<int> nHeld{0}, nMostHeld{0};
    {
        CReadAhead readAhead(
            kChunks,
            [&](std::size_t nReader, std::uint64_t nChunk, CC3dFrames& frames) {
                const int nNow = ++nHeld;
                for (int nMost = nMostHeld; nNow > nMost && !nMostHeld.compare_exchange_weak(nMost, nNow);)
                    ;
                const std::lock_guard lock(mutex);
                readers[nReader].insert(std::this_thread::get_id());
                frames.m_nFirst = nChunk;
                return std::string();
            },
            [] { return true; }, kHeld);
        for (std::uint64_t nChunk = 0; nChunk < kChunks; ++nChunk) {
            const CC3dFrames* pFrames = readAhead.Take();
            QVERIFY(pFrames);
            QCOMPARE(pFrames->m_nFirst, nChunk);
            --nHeld;
            readAhead.GiveBack(pFrames);
        }
        QCOMPARE(readAhead.Take(), nullptr);
        QCOMPARE(readAhead.GetError(), std::string());
    }
    QVERIFY(nMostHeld <= static_cast<int>(kHeld));
    // Reader 0 on a thread of its own, reader 1 on the taker's (either may have read none).
    QVERIFY(readers[0].size() <= 1 && !readers[0].count(std::this_thread::get_id()));
    QVERIFY(readers[1].size() <= 1 && readers[1].size() == readers[1].count(std::this_thread::get_id()));
}

void ReadAheadTest::TheTakerReadsTheNextChunksWhileOneIsRead()
{
    // The reading thread is held in the first chunk until the taker has read the others of
    // the room: a reading thread that gets no time does not stop the taker.
    constexpr std::size_t kHeld = 4;
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t nTakersReads = 0;
    bool bHeld = false;
    CReadAhead readAhead(
        20,
        [&](std::size_t nReader, std::uint64_t nChunk, CC3dFrames& frames) {
            frames.m_nFirst = nChunk;
            std::unique_lock lock(mutex);
            if (nReader == 1) {
                ++nTakersReads;
                changed.notify_all();
            } else if (nChunk == 0) {
                bHeld = true;
                // Bounded, so that a taker that waits instead fails the test rather than hangs it.
                changed.wait_for(lock, std::chrono::seconds(60), [&] { return nTakersReads >= kHeld - 1; });
            }
            return std::string();
        },
        [] { return true; }, kHeld);
    for (std::uint64_t nChunk = 0; nChunk < 20; ++nChunk) {
        const CC3dFrames* pFrames = readAhead.Take();
        QVERIFY(pFrames && pFrames->m_nFirst == nChunk);
        readAhead.GiveBack(pFrames);
    }
    const std::lock_guard lock(mutex);
    // Unless the taker came first and read the first chunk itself.
    QVERIFY(!bHeld || nTakersReads >= kHeld - 1);
}

void ReadAheadTest::AFailureEndsTheChunksWhereItHappened()
{
    for (const bool bThrows : {false, true}) {
        std::atomic<std::uint64_t> nLastRead{0};
        CReadAhead readAhead(
            100,
            [&](std::size_t, std::uint64_t nChunk, CC3dFrames& frames) {
                for (std::uint64_t nLast = nLastRead;
                     nChunk > nLast && !nLastRead.compare_exchange_weak(nLast, nChunk);)
                    ;
                frames.m_nFirst = nChunk;
                if (nChunk == 37 && bThrows)
                    throw std::runtime_error("the disk went away");
                return nChunk == 37 ? std::string("The file became shorter while it was read")
                                    : std::string();
            },
            [] { return true; });
        for (std::uint64_t nChunk = 0; nChunk < 37; ++nChunk) {
            const CC3dFrames* pFrames = readAhead.Take();
            QVERIFY(pFrames && pFrames->m_nFirst == nChunk);
            readAhead.GiveBack(pFrames);
        }
        if (bThrows) {
            bool bThrown = false;
            try {
                readAhead.Take();
            } catch (const std::runtime_error&) {
                bThrown = true;
            }
            QVERIFY(bThrown);
        } else {
            QCOMPARE(readAhead.Take(), nullptr);
            QCOMPARE(readAhead.GetError(), std::string("The file became shorter while it was read"));
        }
        // Nothing is read past the room after the failed chunk.
        QVERIFY(nLastRead < 37 + CReadAhead::kHeld);
    }
}

void ReadAheadTest::AStopEndsTheChunksAndTheThread()
{
    // Stopped by its caller, and destroyed with its room full and nothing taken: neither
    // waits forever.
    std::atomic<bool> bContinue{true};
    const auto read = [](std::size_t, std::uint64_t, CC3dFrames&) { return std::string(); };
    {
        CReadAhead readAhead(
            1000, read, [&] { return bContinue.load(); }, 2);
        for (int i = 0; i < 10; ++i)
            readAhead.GiveBack(readAhead.Take());
        bContinue = false;
        const CC3dFrames* pFrames = nullptr;
        while ((pFrames = readAhead.Take()) != nullptr)
            readAhead.GiveBack(pFrames);
        QCOMPARE(readAhead.GetError(), std::string());
    }
    CReadAhead full(
        1000, read, [] { return true; }, 2);
}

QTEST_GUILESS_MAIN(ReadAheadTest)
#include "ReadAheadTest.moc"
