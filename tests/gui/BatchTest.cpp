// Batches in the window: the queue on its worker thread, the summary at the end, Cancel,
// closing during a run, and a window that keeps answering through a large recording.

#include "tests/gui/GuiTestSupport.h"
#include "tests/support/CDiskPassThrough.h"
#include "tests/support/CFilePassThrough.h"
#include "tests/support/CThreadLogFileSystem.h"
#include "tests/support/SparseRecording.h"

#include "engine/CConversionJob.h"
#include "ui/CConversionQueue.h"
#include "ui/CTarvekView.h"
#include "ui/pane/CChannelPane.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using namespace tarvek;
using namespace tarvek::test;

namespace {

// A point where a conversion stops, on its own thread, until the test lets it go on. It
// never holds the thread that made it, the test's and the window's: a conversion there
// would hang the test instead of failing it.
class CGate {
public:
    void Wait()
    {
        if (std::this_thread::get_id() == m_windowThread)
            return;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_bReached = true;
        m_condition.wait(lock, [this] { return m_bOpen; });
    }
    bool IsReached()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_bReached;
    }
    void Open()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_bOpen = true;
        }
        m_condition.notify_all();
    }

private:
    const std::thread::id m_windowThread = std::this_thread::get_id();
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_bReached = false;
    bool m_bOpen = false;
};

// Lets a held conversion go before the application, and with it the worker, is destroyed.
struct COpenOnExit {
    ~COpenOnExit() { m_gate.Open(); }
    CGate& m_gate;
};

// The disk, but the conversion to one target stops once its temporary file exists: a file
// caught in the middle of its conversion.
class CGatedFileSystem : public CDiskPassThrough, public CGate {
public:
    explicit CGatedFileSystem(std::string strGatedTarget) : m_strGatedTarget(std::move(strGatedTarget)) {}

    std::unique_ptr<CFile> CreateTemp(const std::string& strTarget, std::string& strTempPath) override
    {
        std::unique_ptr<CFile> pFile = Disk().CreateTemp(strTarget, strTempPath);
        if (strTarget == m_strGatedTarget)
            Wait();
        return pFile;
    }

private:
    std::string m_strGatedTarget;
};

// The disk, but the conversion of one source stops at its first read at or past an offset:
// a file caught with part of its samples done.
class CHeldReadFileSystem : public CDiskPassThrough, public CGate {
public:
    CHeldReadFileSystem(std::string strSource, std::uint64_t nOffset)
        : m_strSource(std::move(strSource)), m_nOffset(nOffset)
    {
    }

    std::unique_ptr<CFile> OpenRead(const std::string& strPath) override
    {
        std::unique_ptr<CFile> pFile = Disk().OpenRead(strPath);
        if (!pFile || strPath != m_strSource)
            return pFile;
        return std::make_unique<CHeldFile>(*this, std::move(pFile), m_nOffset);
    }

private:
    class CHeldFile : public CFilePassThrough {
    public:
        CHeldFile(CGate& gate, std::unique_ptr<CFile> pInner, std::uint64_t nOffset)
            : CFilePassThrough(std::move(pInner)), m_gate(gate), m_nOffset(nOffset)
        {
        }

        std::size_t Read(void* pBuffer, std::size_t nBytes) override
        {
            if (!m_bHeld && GetPosition() >= m_nOffset) {
                m_bHeld = true;
                m_gate.Wait();
            }
            return CFilePassThrough::Read(pBuffer, nBytes);
        }

    private:
        CGate& m_gate;
        std::uint64_t m_nOffset;
        bool m_bHeld = false;
    };

    std::string m_strSource;
    std::uint64_t m_nOffset;
};

QString StatusText(CMainFrame& frame)
{
    return frame.statusBar()->findChildren<QLabel*>().constFirst()->text();
}

QStringList Names(const CScratchDir& dir)
{
    QStringList names;
    for (const std::string& strName : dir.List())
        names.append(QString::fromStdString(strName));
    names.sort();
    return names;
}

} // namespace

class BatchTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseScratchSettingsEverywhere(m_scratch); }

    // No box while the batch runs, then one that lists each failed file with its messages.
    void aBatchWithDamagedFilesShowsOneSummaryAtItsEnd()
    {
        CTestRun run;
        QStringList files, expected;
        QString strDetails;
        for (int i = 1; i <= 50; ++i) {
            const std::string strName =
                QStringLiteral("trial%1.wdq").arg(i, 2, 10, QChar(u'0')).toStdString();
            if (i % 10 == 3) {
                files.append(run.Write(strName, {1, 2, 3}));
                expected.append(
                    CTestRun::Row(files.last(), files.last().chopped(4) + ".c3d", kResultCouldNotOpen));
                strDetails += QStringLiteral("%1%2: Could not open source file\n    Error in Sampling Rate\n"
                                             "    Could not open file %2")
                                  .arg(strDetails.isEmpty() ? "" : "\n\n", files.last());
            } else {
                files.append(run.Write(strName));
                expected.append(CTestRun::Converted(files.last()));
            }
        }
        QVERIFY(run.App().InitInstance({}));
        run.m_chooser.m_answers.push_back(files);
        int nShownDuringTheRun = 0;
        QStringList status;
        connect(&run.App().GetQueue(), &CConversionQueue::FileDone, this, [&] {
            nShownDuringTheRun +=
                static_cast<int>(run.m_sink.m_messages.size() + run.m_sink.m_summaries.size());
            status.append(StatusText(run.Frame()));
        });

        run.App().OnFileOpen();
        QVERIFY(run.WaitUntilIdle());

        QCOMPARE(nShownDuringTheRun, 0);
        QCOMPARE(status.first(), QStringLiteral("Converting 1 of 50: trial01.wdq"));
        QCOMPARE(status.last(), QStringLiteral("Converting 50 of 50: trial50.wdq"));
        QCOMPARE(run.Rows(), expected);
        QCOMPARE(run.m_sink.m_summaries.size(), 1);
        QCOMPARE(run.m_sink.m_summaries[0].first, QStringLiteral("5 of 50 files could not be converted"));
        QCOMPARE(run.m_sink.m_summaries[0].second, strDetails);
        QVERIFY(run.m_sink.m_messages.empty());
        QCOMPARE(StatusText(run.Frame()), QStringLiteral("Converted 45 of 50 files"));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // The pane under the list shows the channels of the selected row's file, when written.
    void selectingAConvertedRowShowsItsChannels()
    {
        CTestRun run;
        const QStringList files = {run.Write("bad.wdq", {1, 2, 3}), run.Write("good.wdq")};
        QVERIFY(run.App().InitInstance({}));
        run.m_chooser.m_answers.push_back(files);
        run.App().OnFileOpen();
        QVERIFY(run.WaitUntilIdle());

        CTarvekView& view = *run.Frame().GetActiveView();
        CChannelPane& pane = *view.ChannelPane();
        QSignalSpy shown(&pane, &CChannelPane::FileShown);
        run.List().setCurrentIndex(run.List().model()->index(1, 0));
        QVERIFY(shown.wait(10000));
        QVERIFY2(pane.GetStatusText().startsWith(QStringLiteral("good.c3d: ")),
                 qPrintable(pane.GetStatusText()));
        run.List().setCurrentIndex(run.List().model()->index(0, 0));
        QCOMPARE(pane.GetStatusText(),
                 QStringLiteral("Select a converted or opened file to see its channels."));
    }

    // Files asked for while a batch runs join it, in order, and are counted in it.
    void filesArrivingDuringARunJoinItInOrder()
    {
        CScratchDir dir;
        CGatedFileSystem fileSystem(dir.Path("b.c3d"));
        CTestRun run(fileSystem);
        COpenOnExit opener{fileSystem};
        QStringList files;
        for (const char* pszName : {"a.wdq", "b.wdq", "c.wdq", "d.wdq", "e.wdq"})
            files.append(QString::fromStdString(dir.Write(pszName, Recording())));
        QVERIFY(run.App().InitInstance({}));
        run.m_chooser.m_answers.push_back(files.mid(0, 3));
        run.App().OnFileOpen();
        QTRY_VERIFY(fileSystem.IsReached());
        QCOMPARE(StatusText(run.Frame()), QStringLiteral("Converting 2 of 3: b.wdq"));
        // The window answers, but shows that it is at work.
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);

        run.App().OpenDocumentFiles({files[3]});
        run.App().OnDropFiles({files[4]});
        QCOMPARE(StatusText(run.Frame()), QStringLiteral("Converting 2 of 5: b.wdq"));
        fileSystem.Open();
        QVERIFY(run.WaitUntilIdle());

        QStringList expected;
        for (const QString& strFile : files)
            expected.append(CTestRun::Converted(strFile));
        QCOMPARE(run.Rows(), expected);
        QCOMPARE(StatusText(run.Frame()), QStringLiteral("Converted 5 of 5 files"));
        QVERIFY(run.m_sink.m_summaries.empty());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // The file in progress leaves no temporary file and the old target as it was; the
    // files after it are not converted. Each file not converted gets a row that says so.
    void cancelAbandonsTheFileInProgressAndTheRest()
    {
        CScratchDir dir;
        CGatedFileSystem fileSystem(dir.Path("c.c3d"));
        CTestRun run(fileSystem);
        COpenOnExit opener{fileSystem};
        QStringList files;
        for (const char* pszName : {"a.wdq", "b.wdq", "c.wdq", "d.wdq", "e.wdq"})
            files.append(QString::fromStdString(dir.Write(pszName, Recording())));
        const std::vector<std::uint8_t> oldTarget{'o', 'l', 'd'};
        dir.Write("c.c3d", oldTarget);
        QVERIFY(run.App().InitInstance({}));
        run.m_chooser.m_answers.push_back(files);
        QAction* pCancel = run.Frame().findChild<QAction*>(QStringLiteral("fileCancel"));

        run.App().OnFileOpen();
        QTRY_VERIFY(fileSystem.IsReached());
        QVERIFY(pCancel->isEnabled());
        pCancel->trigger();
        fileSystem.Open();
        QVERIFY(run.WaitUntilIdle());

        QCOMPARE(run.Rows(), (QStringList{CTestRun::Converted(files[0]), CTestRun::Converted(files[1]),
                                          CTestRun::Row(files[2], "", "Cancelled"),
                                          CTestRun::Row(files[3], "", "Cancelled"),
                                          CTestRun::Row(files[4], "", "Cancelled")}));
        QCOMPARE(CScratchDir::Read(dir.Path("c.c3d")), oldTarget);
        QCOMPARE(Names(dir),
                 (QStringList{"a.c3d", "a.wdq", "b.c3d", "b.wdq", "c.c3d", "c.wdq", "d.wdq", "e.wdq"}));
        QCOMPARE(StatusText(run.Frame()), QStringLiteral("Cancelled: 2 of 5 files converted"));
        // Not failures: no icon, no summary; and they can be converted again from the list.
        const QAbstractItemModel& model = *run.List().model();
        QVERIFY(model.index(2, 2).data(Qt::DecorationRole).isNull());
        QCOMPARE(run.App().GetRecentFiles().Paths(), (QStringList{files[1], files[0]}));
        QVERIFY(!pCancel->isEnabled());
        QVERIFY(run.m_sink.m_summaries.empty() && run.m_sink.m_messages.empty());
        QVERIFY(!QGuiApplication::overrideCursor());

        run.List().SelectRows({2, 3, 4});
        run.List().findChild<QAction*>(QStringLiteral("convertAgain"))->trigger();
        QVERIFY(run.WaitUntilIdle());
        QCOMPARE(run.Rows().mid(5), (QStringList{CTestRun::Converted(files[2]), CTestRun::Converted(files[3]),
                                                 CTestRun::Converted(files[4])}));
    }

    void closingDuringARunAsksWhetherToCancelIt()
    {
        CScratchDir dir;
        CGatedFileSystem fileSystem(dir.Path("a.c3d"));
        CTestRun run(fileSystem);
        COpenOnExit opener{fileSystem};
        const QStringList files{QString::fromStdString(dir.Write("a.wdq", Recording())),
                                QString::fromStdString(dir.Write("b.wdq", Recording()))};
        QVERIFY(run.App().InitInstance({}));
        run.m_chooser.m_answers.push_back(files);
        run.App().OnFileOpen();
        QTRY_VERIFY(fileSystem.IsReached());

        run.m_sink.m_bAnswer = false;
        QVERIFY(!run.Frame().close());
        QVERIFY(run.Frame().isVisible() && run.App().GetQueue().IsBusy());
        run.m_sink.m_bAnswer = true;
        QVERIFY(run.Frame().close());
        fileSystem.Open();
        QVERIFY(run.WaitUntilIdle());

        QCOMPARE(
            run.m_sink.m_questions,
            QStringList(2, QStringLiteral("Files are still being converted. Cancel the conversion and close "
                                          "Tarvek?")));
        QVERIFY(run.Rows().isEmpty());
        QCOMPARE(Names(dir), (QStringList{"a.wdq", "b.wdq"}));
        QVERIFY(run.m_sink.m_summaries.empty());

        // Once idle, the window closes without a question.
        CTestRun idle;
        QVERIFY(idle.App().InitInstance({}));
        QVERIFY(idle.Frame().close());
        QVERIFY(idle.m_sink.m_questions.isEmpty());
    }

    // Nothing on the window's thread waits on a conversion: every file operation of one runs
    // on another thread, its progress and result reach the window as queued signals, and
    // while the conversion of 1 GiB stands still halfway the window's timer keeps ticking.
    // How long the event loop may stall is the business of tarvek-window-bench.
    void theWindowKeepsAnsweringWhileALargeRecordingConverts()
    {
        constexpr std::uint32_t kDataBytes = 1u << 30;
        CScratchDir dir;
        if (std::filesystem::space(dir.m_path).available < 2 * std::uint64_t{kDataBytes})
            QSKIP("needs 2 GiB free for the target");
        const std::string strSource = dir.Path("large.wdq");
        WriteSparseRecording(strSource, kDataBytes);
        CHeldReadFileSystem held(strSource, kDataBytes / 2);
        CThreadLogFileSystem log(held);
        CTestRun run(log);
        COpenOnExit opener{held};
        QVERIFY(run.App().InitInstance({}));

        // Connected directly, each runs on the thread that emits: the window's, when the
        // worker's signals crossed to it queued.
        QThread* const pWindowThread = QThread::currentThread();
        QStringList offThread;
        std::vector<std::pair<quint64, quint64>> progress;
        const auto onWindowThread = [&](const char* pszSignal) {
            if (QThread::currentThread() == pWindowThread)
                return true;
            if (!offThread.contains(pszSignal))
                offThread.append(pszSignal);
            return false;
        };
        CConversionQueue& queue = run.App().GetQueue();
        connect(
            &queue, &CConversionQueue::StatusChanged, this, [&] { onWindowThread("StatusChanged"); },
            Qt::DirectConnection);
        connect(
            &queue, &CConversionQueue::FileProgress, this,
            [&](quint64 nDone, quint64 nTotal) {
                if (onWindowThread("FileProgress"))
                    progress.emplace_back(nDone, nTotal);
            },
            Qt::DirectConnection);
        connect(
            &queue, &CConversionQueue::FileDone, this, [&] { onWindowThread("FileDone"); },
            Qt::DirectConnection);
        connect(
            &queue, &CConversionQueue::RunFinished, this, [&] { onWindowThread("RunFinished"); },
            Qt::DirectConnection);
        int nTicks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++nTicks; });
        ticker.start(10);

        run.App().OpenDocumentFiles({QString::fromStdString(strSource)});
        QVERIFY(QTest::qWaitFor([&] { return held.IsReached() || !queue.IsBusy(); }, 120000));
        QVERIFY2(held.IsReached(), "the conversion did not run on a thread of its own");
        // Ten ticks, counted: the worker stands still inside a read, and the window goes on.
        // They also hold it longer than the worker's interval between progress signals, so
        // the first chunk after the hold reports the half done.
        const int nTicksAtHold = nTicks;
        QVERIFY(QTest::qWaitFor([&] { return nTicks >= nTicksAtHold + 10; }, 60000));
        QVERIFY(queue.IsBusy());
        QCOMPARE(StatusText(run.Frame()), QStringLiteral("Converting 1 of 1: large.wdq"));
        held.Open();
        QVERIFY(run.WaitUntilIdle(240000));
        ticker.stop();

        QCOMPARE(run.Rows(), QStringList{CTestRun::Converted(QString::fromStdString(strSource))});
        QVERIFY2(offThread.isEmpty(), qPrintable(offThread.join(", ") + " emitted off the window's thread"));
        // A chunk of 1 MiB at a time, each read and written.
        QVERIFY(log.Count() > 2048);
        const std::set<std::thread::id> threads = log.Threads();
        QCOMPARE(threads.size(), std::size_t{1});
        QVERIFY(!threads.count(std::this_thread::get_id()));
        QVERIFY(!progress.empty());
        QVERIFY(std::any_of(progress.begin(), progress.end(),
                            [](const auto& step) { return step.first > 0 && step.first < step.second; }));
        QCOMPARE(progress.back().first, progress.back().second);
    }

private:
    CScratchDir m_scratch;
};

QTEST_MAIN(BatchTest)
#include "BatchTest.moc"
