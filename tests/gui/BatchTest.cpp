// Batches in the window: the queue on its worker thread, the summary at the end, Cancel,
// closing during a run, and a window that keeps answering through a large recording.

#include "tests/gui/GuiTestSupport.h"
#include "tests/support/CDiskPassThrough.h"
#include "tests/support/SparseRecording.h"

#include "engine/CConversionJob.h"
#include "ui/CConversionQueue.h"
#include "ui/CTarvekView.h"
#include "ui/pane/CChannelPane.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

using namespace tarvek;
using namespace tarvek::test;

namespace {

// The disk, but the conversion to one target stops once its temporary file exists, until
// the test lets it go on: a file caught in the middle of its conversion.
class CGatedFileSystem : public CDiskPassThrough {
public:
    explicit CGatedFileSystem(std::string strGatedTarget) : m_strGatedTarget(std::move(strGatedTarget)) {}

    std::unique_ptr<CFile> CreateTemp(const std::string& strTarget, std::string& strTempPath) override
    {
        std::unique_ptr<CFile> pFile = Disk().CreateTemp(strTarget, strTempPath);
        if (strTarget == m_strGatedTarget) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_bReached = true;
            m_condition.wait(lock, [this] { return m_bOpen; });
        }
        return pFile;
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
    std::string m_strGatedTarget;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_bReached = false;
    bool m_bOpen = false;
};

// Lets a held conversion go before the application, and with it the worker, is destroyed.
struct COpenOnExit {
    ~COpenOnExit() { m_fileSystem.Open(); }
    CGatedFileSystem& m_fileSystem;
};

// Time a thread lost to the machine rather than to the program: waiting, ready to run, for
// a processor, and the processors' time the hypervisor gave to other guests, during which
// a running thread stands still. On a shared host either can hold a thread for longer than a
// stall. Zero where the system does not tell.
qint64 RunQueueWaitMs()
{
    std::ifstream stat("/proc/thread-self/schedstat");
    std::uint64_t nOnCpu = 0, nWaitNs = 0;
    stat >> nOnCpu >> nWaitNs;
    return static_cast<qint64>(nWaitNs / 1000000);
}

qint64 StolenMs()
{
#ifdef _WIN32
    return 0;
#else
    std::ifstream stat("/proc/stat");
    std::string strCpu;
    std::uint64_t nTicks[8] = {};
    stat >> strCpu;
    for (std::uint64_t& nTick : nTicks)
        stat >> nTick;
    const long nHz = ::sysconf(_SC_CLK_TCK);
    return nHz > 0 ? static_cast<qint64>(nTicks[7] * 1000 / static_cast<std::uint64_t>(nHz)) : 0;
#endif
}

// The longest time between the events of a 10 ms timer, less the time the machine took.
struct CStallWatch {
    CStallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { OnTick(); });
    }

    void Start()
    {
        m_nLastTick = 0;
        m_nLastWait = RunQueueWaitMs();
        m_nLastStolen = StolenMs();
        m_nWorstStall = m_nWorstWallGap = m_nWorstWait = m_nWorstStolen = 0;
        m_clock.start();
        m_timer.start(10);
    }

    void Stop()
    {
        m_timer.stop();
        m_nElapsed = m_clock.elapsed();
    }

    void OnTick()
    {
        const qint64 nNow = m_clock.elapsed(), nWait = RunQueueWaitMs(), nStolen = StolenMs();
        const qint64 nWallGap = nNow - m_nLastTick;
        const qint64 nStall = nWallGap - (nWait - m_nLastWait) - (nStolen - m_nLastStolen);
        m_nWorstWallGap = std::max(m_nWorstWallGap, nWallGap);
        if (nStall > m_nWorstStall) {
            m_nWorstStall = nStall;
            m_nWorstWait = nWait - m_nLastWait;
            m_nWorstStolen = nStolen - m_nLastStolen;
        }
        m_nLastTick = nNow;
        m_nLastWait = nWait;
        m_nLastStolen = nStolen;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_nLastTick = 0, m_nLastWait = 0, m_nLastStolen = 0, m_nElapsed = 0;
    qint64 m_nWorstStall = 0, m_nWorstWallGap = 0, m_nWorstWait = 0, m_nWorstStolen = 0;
};

bool RunsUnderWine()
{
#ifdef _WIN32
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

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

    // The events of a 10 ms timer keep coming while 1 GiB of samples is converted, and the
    // progress bar moves within the file. Time the machine took from the window's thread,
    // which the program cannot help, is not counted as a stall. A host can still hold a
    // guest's thread unseen, for instance while it backs memory the guest touches for the
    // first time after a pause; a stall of the program's own comes back on a second
    // conversion, such a pause seldom does.
    void theWindowKeepsAnsweringWhileALargeRecordingConverts()
    {
        constexpr std::uint32_t kDataBytes = 1u << 30;
        CTestRun run;
        if (std::filesystem::space(run.m_dir.m_path).available < 2 * std::uint64_t{kDataBytes})
            QSKIP("needs 2 GiB free for the target");
        const QString strSource = QString::fromStdString(run.m_dir.Path("large.wdq"));
        WriteSparseRecording(strSource.toStdString(), kDataBytes);
        QVERIFY(run.App().InitInstance({}));
        QSignalSpy progress(&run.App().GetQueue(), &CConversionQueue::FileProgress);

        CStallWatch watch;
        int nTries = 0;
        do {
            progress.clear();
            watch.Start();
            run.App().OpenDocumentFiles({strSource});
            QVERIFY(run.WaitUntilIdle(240000));
            watch.Stop();
            qInfo("converted 1 GiB in %lld ms; longest gap between timer events %lld ms; longest "
                  "stall %lld ms (%lld ms more waiting for a processor, %lld ms more taken by the "
                  "host)",
                  watch.m_nElapsed, watch.m_nWorstWallGap, watch.m_nWorstStall, watch.m_nWorstWait,
                  watch.m_nWorstStolen);
            ++nTries;
        } while (watch.m_nWorstStall >= 100 && nTries < 2);

        // Under Wine the timers are the emulator's, and so would be a stall.
        if (!RunsUnderWine()) {
            QVERIFY2(watch.m_nWorstStall < 100,
                     qPrintable(QStringLiteral("the event loop stalled for %1 ms").arg(watch.m_nWorstStall)));
        }
        QCOMPARE(run.Rows(), QStringList(nTries, CTestRun::Converted(strSource)));
        QVERIFY(progress.size() > 5);
        QCOMPARE(progress.last().at(0).toULongLong(), progress.last().at(1).toULongLong());
    }

private:
    CScratchDir m_scratch;
};

QTEST_MAIN(BatchTest)
#include "BatchTest.moc"
