// File > Export CSV: the selected row's C3D file written out on the exporter's thread, the
// window answering meanwhile, its outcome in the status bar or in boxes, and Cancel.

#include "tests/gui/GuiTestSupport.h"
#include "tests/support/CDiskPassThrough.h"

#include "ui/CCsvExporter.h"
#include "ui/CElidedLabel.h"

#include <QDir>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <mutex>

using namespace tarvek;
using namespace tarvek::test;

namespace {

// The disk; keeps the threads that open the CSV files, and can hold the first of them
// until the test lets it go on.
class CWatchedFileSystem : public CDiskPassThrough {
public:
    // Only targets ending in ".csv" are recorded and can be held; every other file goes straight
    // to the wrapped disk. For a CSV target the calling thread is noted and m_bReached set under
    // the mutex, then the call waits until m_bHeld is false. Without a Hold it passes at once. The
    // wait gives up the mutex, so Release, IsReached and Threads can run while the exporter's
    // thread sits here.
    std::unique_ptr<CFile> CreateTemp(const std::string& strTarget, std::string& strTempPath) override
    {
        if (!strTarget.ends_with(".csv"))
            return Disk().CreateTemp(strTarget, strTempPath);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_threads.append(QThread::currentThread());
        m_bReached = true;
        // The predicate form copes with a Release that came before the wait and with spurious
        // wake-ups; it is checked again under the lock each time.
        m_condition.wait(lock, [this] { return !m_bHeld; });
        return Disk().CreateTemp(strTarget, strTempPath);
    }

    // Must come before the export is triggered, or the exporter's thread may already have gone
    // past the wait.
    void Hold()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bHeld = true;
    }
    // The flag is cleared under the lock and the waiters are woken after it is dropped. Calling it
    // twice does no harm, which matters because the second test calls it itself and again through
    // CReleaseOnExit.
    void Release()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_bHeld = false;
        }
        m_condition.notify_all();
    }
    bool IsReached()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_bReached;
    }
    // Hands back a copy taken under the lock, so the caller can read it while an exporter's thread
    // may still be appending.
    QList<QThread*> Threads()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    // One entry per CSV CreateTemp call, in the order the calls came.
    QList<QThread*> m_threads;
    bool m_bHeld = false;
    // Set by the first CSV call and never cleared; it tells the GUI thread that the export is now
    // waiting inside CreateTemp.
    bool m_bReached = false;
};

// Lets a held export go before the application, and with it the exporter, is destroyed.
struct CReleaseOnExit {
    // Declared after the CTestRun, so it is destroyed first, an early return from a failed QVERIFY
    // included. A thread blocked in CreateTemp is then let go before the application is torn down.
    ~CReleaseOnExit() { m_fileSystem.Release(); }
    // A reference: the file system must outlive this object.
    CWatchedFileSystem& m_fileSystem;
};

// Reads the whole file as bytes and takes them as UTF-8 text.
QString ReadText(const QString& strPath)
{
    const std::vector<std::uint8_t> bytes = CScratchDir::Read(strPath.toStdString());
    return QString::fromStdString(std::string(bytes.begin(), bytes.end()));
}

} // namespace

class ExportCsvTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test: settings and standard paths point into the scratch folder
    // for the whole run.
    void initTestCase() { UseScratchSettingsEverywhere(m_scratch); }

    void exportsTheSelectedRowsFileOffTheWindowsThread()
    {
        CWatchedFileSystem fileSystem;
        CTestRun run(fileSystem);
        QVERIFY(run.App().InitInstance({}));
        QAction* pExport = run.Frame().findChild<QAction*>(QStringLiteral("fileExportCsv"));
        QVERIFY(pExport);
        // Nothing is selected yet, so there is nothing to export.
        QVERIFY(!pExport->isEnabled());
        QCOMPARE(MenuTexts(*run.Frame().findChild<QMenu*>()).mid(0, 4),
                 QStringList({"&Open...", "&Merge into Trial...", "&Export CSV...", "&Cancel"}));

        const QString strSource = run.Write("trial.wdq");
        run.App().OpenDocumentFiles({strSource});
        QVERIFY(run.WaitUntilIdle());
        // Selecting the loaded row is what enables the command.
        run.List().setCurrentIndex(run.List().model()->index(0, 0));
        QVERIFY(pExport->isEnabled());

        const QString strTarget = run.Path("out.csv");
        run.m_chooser.m_csvFiles = {strTarget};
        pExport->trigger();
        // The chooser was offered a name built from the source, trial.wdq giving trial.csv in the
        // same folder.
        QCOMPARE(run.m_chooser.m_csvSuggestions, QStringList(run.Path("trial.csv")));
        // qWaitFor keeps the event loop running while the exporter works, for up to 60 s.
        QVERIFY(QTest::qWaitFor([&] { return !run.App().GetExporter().IsBusy(); }, 60000));

        const QList<QThread*> threads = fileSystem.Threads();
        // Exactly one CSV file was opened, and on a thread other than the test's own, which is the
        // window's.
        QCOMPARE(threads.size(), 1);
        QVERIFY(threads[0] != QThread::currentThread());
        QCOMPARE(run.Frame().GetMessageText(), QStringLiteral("trial.c3d: Exported to out.csv"));
        // A heading row, a units row, then the samples.
        QVERIFY(ReadText(strTarget).startsWith(QStringLiteral("time,CH001\ns,V\n0,4\n0.001,4\n")));
        // A success goes only to the status bar: no box was shown.
        QVERIFY(run.m_sink.m_messages.empty());

        // A row without a C3D file has nothing to export.
        run.App().OpenDocumentFiles({run.Path("missing.wdq")});
        // missing.wdq was never written, so its row, the second one, has no C3D file.
        QVERIFY(run.WaitUntilIdle());
        run.List().setCurrentIndex(run.List().model()->index(1, 0));
        QVERIFY(!pExport->isEnabled());
    }

    // While the export waits on the disk the window's timers keep firing and the status bar
    // tells what is going on; Cancel abandons the export and writes nothing.
    void theWindowAnswersDuringAnExportAndCancelStopsIt()
    {
        CWatchedFileSystem fileSystem;
        CTestRun run(fileSystem);
        QVERIFY(run.App().InitInstance({}));
        run.App().OpenDocumentFiles({run.Write("trial.wdq")});
        QVERIFY(run.WaitUntilIdle());
        run.List().setCurrentIndex(run.List().model()->index(0, 0));

        // Hold has to come before the trigger, so the export stops inside CreateTemp.
        fileSystem.Hold();
        const CReleaseOnExit release{fileSystem};
        run.m_chooser.m_csvFiles = {run.Path("held.csv")};
        run.Frame().findChild<QAction*>(QStringLiteral("fileExportCsv"))->trigger();
        // From here on the exporter's thread is parked in CreateTemp.
        QVERIFY(QTest::qWaitFor([&] { return fileSystem.IsReached(); }, 60000));
        int nTicks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++nTicks; });
        // A 5 ms timer has to tick three times while the export is held, which only happens if the
        // window's event loop is not blocked.
        timer.start(5);
        QVERIFY(QTest::qWaitFor([&] { return nTicks >= 3; }, 60000));
        QVERIFY(run.App().GetExporter().IsBusy());
        QCOMPARE(run.Frame().GetMessageText(), QStringLiteral("Exporting trial.c3d to CSV"));
        QAction* pCancel = run.Frame().findChild<QAction*>(QStringLiteral("fileCancel"));
        QVERIFY(pCancel->isEnabled());

        // Cancel first, then Release, so the export sees the cancel when it goes on and writes
        // nothing.
        pCancel->trigger();
        fileSystem.Release();
        QVERIFY(QTest::qWaitFor([&] { return !run.App().GetExporter().IsBusy(); }, 60000));
        QCOMPARE(run.Frame().GetMessageText(), QStringLiteral("Export cancelled"));
        QVERIFY(!pCancel->isEnabled());
        // No name in the scratch folder holds ".csv", neither the chosen target nor any other
        // file.
        for (const std::string& strName : run.m_dir.List())
            QVERIFY2(strName.find(".csv") == std::string::npos, strName.c_str());
    }

    void aFailureShowsItsMessages()
    {
        // Uses the real disk: the failure comes from a folder that does not exist.
        CTestRun run;
        QVERIFY(run.App().InitInstance({}));
        run.App().OpenDocumentFiles({run.Write("trial.wdq")});
        QVERIFY(run.WaitUntilIdle());
        run.List().setCurrentIndex(run.List().model()->index(0, 0));
        // Native separators, because the message shows the path that way.
        const QString strTarget = QDir::toNativeSeparators(run.Path("no such folder/trial.csv"));
        run.m_chooser.m_csvFiles = {strTarget};
        run.Frame().findChild<QAction*>(QStringLiteral("fileExportCsv"))->trigger();
        QVERIFY(QTest::qWaitFor([&] { return !run.App().GetExporter().IsBusy(); }, 60000));
        // Both boxes in order: the file that could not be opened, then the export's own failure.
        QCOMPARE(run.m_sink.Texts(),
                 QStringList({"Could not open file to write: " + strTarget, "Could not export to CSV file"}));
        // The status bar names the C3D file before the outcome.
        QCOMPARE(run.Frame().GetMessageText(), QStringLiteral("trial.c3d: Could not export to CSV file"));
    }

private:
    // Lives as long as the test object, so the default-settings path stays valid for every test.
    CScratchDir m_scratch;
};

// Creates the application object and runs each private slot in turn. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ExportCsvTest)
#include "ExportCsvTest.moc"
