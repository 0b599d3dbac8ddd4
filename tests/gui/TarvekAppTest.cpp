// The application as the user drives it: File Open, drops, the recent-file list, the
// command line, and how each file reaches the conversion job, or the channel pane when it
// is a C3D file.

#include "tests/gui/GuiTestSupport.h"
#include "tests/support/CC3dBuilder.h"
#include "tests/support/CDiskPassThrough.h"

#include "engine/CConversionJob.h"
#include "ui/CConversionQueue.h"
#include "ui/CDocOpenService.h"
#include "ui/CElidedLabel.h"
#include "ui/CRecentFileList.h"
#include "ui/pane/CChannelPane.h"

#include <QFileOpenEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <filesystem>

using namespace tarvek;
using namespace tarvek::test;

namespace {

// The disk, but every read of one source fails as a failing disk would.
class CFailingReadFileSystem : public CDiskPassThrough {
public:
    // The path is matched by exact string equality in OpenRead. The same file named another way,
    // relative or with other separators, reads normally, so callers pass the path in the form the
    // engine will use.
    explicit CFailingReadFileSystem(std::string strFailing) : m_strFailing(std::move(strFailing)) {}

    // The real disk is asked first. A path that does not exist still yields a null file and so a
    // "not found" outcome. Only an existing file whose path equals m_strFailing is swapped for a
    // CFailingFile, so the failure shows up as a read error on an opened file. The real handle is
    // then discarded on return.
    std::unique_ptr<CFile> OpenRead(const std::string& strPath) override
    {
        std::unique_ptr<CFile> pFile = Disk().OpenRead(strPath);
        if (pFile && strPath == m_strFailing)
            return std::make_unique<CFailingFile>();
        return pFile;
    }

private:
    // Each operation that touches data or length throws through Fail. GetPosition answers 0 and
    // Close does nothing, so code that asks the position or closes the file while handling the
    // error does not meet a second exception.
    class CFailingFile : public CFile {
    public:
        void Seek(std::uint64_t) override { Fail(); }
        // Read and GetLength have no return statement. They compile only because Fail is declared
        // [[noreturn]] and never returns to them.
        std::size_t Read(void*, std::size_t) override { Fail(); }
        void Write(const void*, std::size_t) override { Fail(); }
        std::uint64_t GetPosition() const override { return 0; }
        std::uint64_t GetLength() override { Fail(); }
        void Sync() override { Fail(); }
        void Close() override {}

    private:
        // The text "Input/output error" is what aFileLayerErrorDoesNotEndASelectionOrADrop expects
        // after "Could not read file <path>: " in the summary's details.
        [[noreturn]] static void Fail()
        {
            throw CFileException(CFileException::EKind::Read, "Input/output error");
        }
    };

    // Kept as std::string because OpenRead receives std::string. It must hold exactly the spelling
    // the engine passes.
    std::string m_strFailing;
};

// Sends the drag-enter and drop events straight to the widget, synchronously, instead of through a
// real drag. A failed QVERIFY here records the failure and returns from Drop only, so the calling
// test goes on to its own checks.
void Drop(QWidget& target, const QStringList& paths)
{
    // Both events keep a pointer to this QMimeData. It lives on the stack in the same scope, so it
    // outlives them.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& strPath : paths)
        urls.append(QUrl::fromLocalFile(strPath));
    data.setUrls(urls);
    // The enter event is sent and checked first because a widget that refuses the enter would not
    // be given the drop. The point 50,50 lies inside the frame, and the same point is used for
    // both events.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    QVERIFY(enter.isAccepted());
    // QDropEvent takes a QPointF where QDragEnterEvent takes a QPoint; the position is the same.
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
    QVERIFY(drop.isAccepted());
}

// Two channels at 100 per second for half a second.
std::vector<std::uint8_t> C3dFile()
{
    // The sample vector holds 2 × 50 = 100 values, so each of the two channels has 50 frames. At
    // 100 per second that is 50 / 100 = 0.5 s, which is the "2 channels, 100 samples per second,
    // 0.500 s" the pane status is expected to show.
    return CC3dBuilder::Calibrated({"mV", "N"}, 100, 1, std::vector<float>(2 * 50, 1.0f), {}).Build();
}

// Lets the event loop run until the pane has shown a file, or said why it cannot.
bool WaitUntilShown(QSignalSpy& shown)
{
    // The count is checked first because FileShown may already have fired while WaitUntilIdle ran
    // the event loop. QSignalSpy::wait only returns true for an emission after it is called.
    // Returns false if nothing comes within 30 s.
    return shown.count() > 0 || shown.wait(30000);
}

} // namespace

// QTEST_MAIN runs the private slots in declaration order. Most of them build their own CTestRun,
// with its scratch folder, app, file chooser and message sink, so state does not carry between
// tests except through m_scratch.
class TarvekAppTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test. The redirection rests on m_scratch, which lives as long as
    // the test object. theDefaultSettingsBelongToBrenicTarvek checks that the default settings
    // file lies under it.
    void initTestCase() { UseScratchSettingsEverywhere(m_scratch); }

    // Each push onto m_answers answers one dialog. Here the order B, missing, A comes back
    // unchanged both in the records and in the list's rows.
    void fileOpenConvertsTheSelectionInOrder()
    {
        CTestRun run;
        const QString strA = run.Write("a.wdq"), strB = run.Write("b.wdq");
        const QString strMissing = run.Path("missing.wdq");
        QVERIFY(run.App().InitInstance({}));
        // Queued after InitInstance and consumed by the OnFileOpen below.
        run.m_chooser.m_answers.push_back(QStringList{strB, strMissing, strA});

        run.App().OnFileOpen();
        QVERIFY(run.WaitUntilIdle());

        // The missing file gets an empty target, since no output name is made for a source that is
        // not there.
        const QStringList expected{CTestRun::Converted(strB), CTestRun::Row(strMissing, "", kResultNotFound),
                                   CTestRun::Converted(strA)};
        QCOMPARE(run.Records(), expected);
        QCOMPARE(run.Rows(), expected);
        // In a selection of several files no single message is shown. The missing file's reason
        // reaches the user only through the one summary.
        QCOMPARE(run.m_sink.Texts(), QStringList{});
        QCOMPARE(run.m_sink.m_summaries.size(), 1);
        QCOMPARE(run.m_sink.m_summaries[0].first, QStringLiteral("1 of 3 files could not be converted"));
        QCOMPARE(run.m_sink.m_summaries[0].second,
                 strMissing + ": The file could not be found\n    The selected file could not be found");
        QVERIFY(std::filesystem::exists(run.m_dir.Path("a.c3d")));
        QVERIFY(std::filesystem::exists(run.m_dir.Path("b.c3d")));
        // Newest first: B was converted before A, so A leads. The missing file never enters the
        // list.
        QCOMPARE(run.App().GetRecentFiles().Paths(), (QStringList{strA, strB}));
        QCOMPARE(run.Frame().windowTitle(), QStringLiteral("a.wdq - Tarvek"));
        // Checks that no busy cursor is left once the run has finished.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Failures are listed, also at the end of a selection.
    void aSelectionWhoseFilesFailIsListed()
    {
        CTestRun run;
        // Three bytes make a file that exists but cannot be opened as a recording. Unlike the
        // missing file, it still gets a target name, damaged.c3d.
        run.Write("damaged.wdq", {1, 2, 3});
        const QString strDamaged = run.Path("damaged.wdq"), strMissing = run.Path("missing.wdq");
        QVERIFY(run.App().InitInstance({}));
        run.m_chooser.m_answers.push_back(QStringList{strDamaged, strMissing});

        run.App().OnFileOpen();
        QVERIFY(run.WaitUntilIdle());

        QCOMPARE(run.Rows(),
                 (QStringList{CTestRun::Row(strDamaged, run.Path("damaged.c3d"), kResultCouldNotOpen),
                              CTestRun::Row(strMissing, "", kResultNotFound)}));
        QCOMPARE(run.m_sink.m_summaries.size(), 1);
        QCOMPARE(run.m_sink.m_summaries[0].first, QStringLiteral("2 of 2 files could not be converted"));
        // With every file failed, nothing enters the recent list and the title stays Untitled.
        QCOMPARE(run.App().GetRecentFiles().Paths(), QStringList{});
        QCOMPARE(run.Frame().windowTitle(), QStringLiteral("Untitled - Tarvek"));
    }

    // Re-recording a trial and converting it anew is normal work: nothing is skipped.
    void aFileChosenAgainIsConvertedAgainAndTheListRebuilt()
    {
        CTestRun run;
        const QString strA = run.Write("a.wdq"), strB = run.Write("b.wdq");
        QVERIFY(run.App().InitInstance({}));
        // Two answers for the two File Open calls below, consumed in order.
        run.m_chooser.m_answers.push_back(QStringList{strA, strB});
        run.m_chooser.m_answers.push_back(QStringList{strB});
        run.App().OnFileOpen();
        QVERIFY(run.WaitUntilIdle());
        // Removing b.c3d between the runs lets the later exists() check show that the second
        // conversion really wrote the file again.
        std::filesystem::remove(run.m_dir.Path("b.c3d"));

        run.App().OnFileOpen();
        QVERIFY(run.WaitUntilIdle());

        const QStringList expected{CTestRun::Converted(strA), CTestRun::Converted(strB),
                                   CTestRun::Converted(strB)};
        QCOMPARE(run.Rows(), expected);
        QVERIFY(std::filesystem::exists(run.m_dir.Path("b.c3d")));
    }

    // No answer is queued before either OnFileOpen. m_nCalls shows the chooser is still asked,
    // once before InitInstance and once after.
    void aCancelledDialogChangesNothing()
    {
        CTestRun run;
        run.App().GetRecentFiles().Add(run.Path("old.wdq"));
        run.App().OnFileOpen();
        QCOMPARE(run.m_chooser.m_nCalls, 1);
        QVERIFY(!run.App().GetRecords().m_bBatchMode);

        QVERIFY(run.App().InitInstance({}));
        // The entry is added again after InitInstance. The final check on Paths then shows that
        // the cancelled dialog leaves the recent list as it was.
        run.App().GetRecentFiles().Add(run.Path("old.wdq"));
        run.App().OnFileOpen();
        QCOMPARE(run.m_chooser.m_nCalls, 2);
        QVERIFY(run.App().GetRecords().m_records.empty());
        QCOMPARE(run.List().model()->rowCount(), 0);
        QCOMPARE(run.App().GetRecentFiles().Paths(), QStringList{run.Path("old.wdq")});
        QCOMPARE(run.Frame().windowTitle(), QStringLiteral("Untitled - Tarvek"));
        QVERIFY(run.m_sink.m_messages.empty());
    }

    // A drop before any File Open is shown and kept on the recent-file list all the same.
    void aDropOfTwoFilesConvertsBothInOrder()
    {
        CTestRun run;
        const QString strA = run.Write("a.wdq"), strB = run.Write("b.wdq");
        QVERIFY(run.App().InitInstance({}));

        Drop(run.Frame(), {strB, strA});

        // Both rows are awaited first, so the check does not rest on the dropped files having
        // reached the queue when WaitUntilIdle is called.
        QTRY_COMPARE(run.Rows().size(), 2);
        QVERIFY(run.WaitUntilIdle());
        QCOMPARE(run.Rows(), (QStringList{CTestRun::Converted(strB), CTestRun::Converted(strA)}));
        // B was dropped first and A last, so A is newest and leads the list.
        QCOMPARE(run.App().GetRecentFiles().Paths(), (QStringList{strA, strB}));
        QCOMPARE(run.Frame().windowTitle(), QStringLiteral("a.wdq - Tarvek"));
    }

    // The engine records and reports a failing disk; the next file is still converted.
    void aFileLayerErrorDoesNotEndASelectionOrADrop()
    {
        // The files are written before CTestRun exists because CFailingReadFileSystem needs the
        // bad path at construction, and CTestRun takes that file system.
        CScratchDir dir;
        const QString strBad = QString::fromStdString(dir.Write("bad.wdq", Recording()));
        const QString strGood = QString::fromStdString(dir.Write("good.wdq", Recording()));
        CFailingReadFileSystem fileSystem(strBad.toStdString());
        CTestRun run(fileSystem);
        QVERIFY(run.App().InitInstance({}));
        run.m_chooser.m_answers.push_back(QStringList{strBad, strGood});

        run.App().OnFileOpen();
        QVERIFY(run.WaitUntilIdle());
        // The same two files go in a second time by drop after the File Open run, so the second
        // summary covers the drop.
        Drop(run.Frame(), {strBad, strGood});

        // chopped(4) drops ".wdq": ".../bad.wdq" becomes ".../bad" + ".c3d". The bad file exists,
        // so it has a target.
        const QString strBadRow = CTestRun::Row(strBad, strBad.chopped(4) + ".c3d", kResultCouldNotOpen);
        QTRY_COMPARE(run.Rows().size(), 4);
        QVERIFY(run.WaitUntilIdle());
        QCOMPARE(run.Rows(), (QStringList{strBadRow, CTestRun::Converted(strGood), strBadRow,
                                          CTestRun::Converted(strGood)}));
        // The summary text is source, ": ", result, then each message on its own line indented by
        // four spaces. The file layer's "Input/output error" sits between the two open messages.
        const QString strDetails = strBad + ": Could not open source file\n    Could not read file " +
                                   strBad + ": Input/output error\n    Could not open file " + strBad;
        // One summary for the File Open selection and one for the drop. The drop's, index 1, is
        // the one whose details are checked.
        QCOMPARE(run.m_sink.m_summaries.size(), 2);
        QCOMPARE(run.m_sink.m_summaries[1].second, strDetails);
        QVERIFY(run.m_sink.m_messages.empty());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // After A then B are converted, the list is {B, A}, so the entry named recentFile2 is A.
    void aRecentFileIsConvertedAgainAndAFailedOneLeavesTheList()
    {
        CTestRun run;
        const QString strA = run.Write("a.wdq"), strB = run.Write("b.wdq");
        QVERIFY(run.App().InitInstance({}));
        run.m_chooser.m_answers.push_back(QStringList{strA, strB});
        run.App().OnFileOpen();
        QVERIFY(run.WaitUntilIdle());

        // The second entry, a.wdq, from the File menu.
        QAction* pEntry = run.Frame().findChild<QAction*>(QStringLiteral("recentFile2"));
        QVERIFY(pEntry);
        // The "&2 " mnemonic is the entry's 1-based position, the same number as in its object
        // name.
        QCOMPARE(pEntry->text(), "&2 " + strA);
        QCOMPARE(pEntry->statusTip(), QStringLiteral("Open this document"));
        pEntry->trigger();
        QVERIFY(run.WaitUntilIdle());
        QCOMPARE(run.Rows().size(), 3);
        // Reopening A adds a third row and moves A back to the front: {A, B}.
        QCOMPARE(run.Rows().last(), CTestRun::Converted(strA));
        QCOMPARE(run.App().GetRecentFiles().Paths(), (QStringList{strA, strB}));

        std::filesystem::remove(run.m_dir.Path("b.wdq"));
        // Index 1 here is 0-based: in {A, B} it is B, which was just removed from disk. The failed
        // entry is dropped, leaving {A}, and as a single file its message goes to the sink, not a
        // summary.
        run.App().OnOpenRecentFile(1);
        QVERIFY(run.WaitUntilIdle());
        QCOMPARE(run.Records().last(), CTestRun::Row(strB, "", kResultNotFound));
        QCOMPARE(run.App().GetRecentFiles().Paths(), QStringList{strA});
        QCOMPARE(run.m_sink.Texts(), QStringList{"The selected file could not be found"});
    }

    void theRecentFileListIsKeptInTheSettings()
    {
        CTestRun run;
        const QString strA = run.Write("a.wdq"), strB = run.Write("b.wdq");
        QVERIFY(run.App().InitInstance({}));
        run.m_chooser.m_answers.push_back(QStringList{strA, strB});
        run.App().OnFileOpen();
        QVERIFY(run.WaitUntilIdle());
        // ExitInstance returns 0 with nothing failed. The INI file is read only after it, so the
        // list is in the file by then.
        QCOMPARE(run.App().ExitInstance(), 0);
        {
            QSettings settings(run.m_strSettings, QSettings::IniFormat);
            // File1 holds the newest entry, B; File2 holds A; nothing more is written.
            QCOMPARE(settings.value("Recent File List/File1").toString(), strB);
            QCOMPARE(settings.value("Recent File List/File2").toString(), strA);
            QVERIFY(!settings.contains("Recent File List/File3"));
        }

        run.Restart();
        QVERIFY(run.App().InitInstance({}));
        QCOMPARE(run.App().GetRecentFiles().Paths(), (QStringList{strB, strA}));
        QMenu* pFileMenu = run.Frame().menuBar()->actions().constFirst()->menu();
        // The recent entries sit between two separators, shown as "-", after the fixed actions and
        // before Exit.
        QCOMPARE(MenuTexts(*pFileMenu),
                 (QStringList{"&Open...", "&Merge into Trial...", "&Export CSV...", "&Cancel", "-",
                              "&1 " + strB, "&2 " + strA, "-", "E&xit"}));
    }

    // Ten adds with a cap of eight drop 1 and 2, the oldest. Adding 5 again moves it to the front
    // instead of duplicating it, which gives 5, 10, 9, 8, 7, 6, 4, 3.
    void theRecentFileListHoldsEightEntriesNewestFirst()
    {
        CScratchDir dir;
        QSettings settings(QString::fromStdString(dir.Path("settings.ini")), QSettings::IniFormat);
        CRecentFileList list;
        for (int i = 1; i <= 10; ++i)
            list.Add(QStringLiteral("/data/%1.wdq").arg(i));
        list.Add(QStringLiteral("/data/5.wdq"));
        const QStringList expected{"/data/5.wdq", "/data/10.wdq", "/data/9.wdq", "/data/8.wdq",
                                   "/data/7.wdq", "/data/6.wdq",  "/data/4.wdq", "/data/3.wdq"};
        QCOMPARE(list.Paths(), expected);
        // Eight entries are written as File1 to File8. File8 is the oldest kept, /data/3.wdq.
        list.WriteList(settings);
        QCOMPARE(settings.value("Recent File List/File8").toString(), QStringLiteral("/data/3.wdq"));
        QVERIFY(!settings.contains("Recent File List/File9"));

        // Entries that left the list leave the settings too.
        list.Remove(0);
        // Two Remove(0) calls drop 5 and then 10. The six left are written, and File7, written
        // before, must disappear.
        list.Remove(0);
        list.WriteList(settings);
        CRecentFileList read;
        read.ReadList(settings);
        QCOMPARE(read.Paths(), expected.mid(2));
        QVERIFY(!settings.contains("Recent File List/File7"));
    }

    // Before the window exists: outside batch mode, so the program ends after it.
    void aFileOnTheCommandLineIsConvertedWithoutAWindow()
    {
        // With a recording on the command line, InitInstance returns false and makes no window.
        // The conversion has already finished when it returns, since the record and a.c3d are
        // checked without waiting.
        CTestRun run;
        const QString strA = run.Write("a.wdq");
        QVERIFY(!run.App().InitInstance({strA}));
        QVERIFY(!run.App().GetMainWnd());
        QVERIFY(!run.App().GetRecords().m_bBatchMode);
        QCOMPARE(run.Records(), QStringList{CTestRun::Converted(strA)});
        QVERIFY(std::filesystem::exists(run.m_dir.Path("a.c3d")));
        QVERIFY(run.m_sink.m_messages.empty());
        QCOMPARE(run.App().ExitInstance(), 0);
    }

    void aFailingCommandLineFileShowsItsMessagesAndEndsWithStatusOne()
    {
        CTestRun run;
        const QString strA = run.Write("a.wdq");
        const QString strMissing = run.Path("missing.wdq");
        // Both files are processed in the given order even though the first fails. The failure
        // alone makes ExitInstance return 1.
        QVERIFY(!run.App().InitInstance({strMissing, strA}));
        QVERIFY(!run.App().GetMainWnd());
        QCOMPARE(run.Records(),
                 (QStringList{CTestRun::Row(strMissing, "", kResultNotFound), CTestRun::Converted(strA)}));
        QCOMPARE(run.m_sink.Texts(), QStringList{"The selected file could not be found"});
        QCOMPARE(run.App().ExitInstance(), 1);
    }

    void theOpenServiceGivesTheJobAFullPath()
    {
        CTestRun run;
        run.Write("a.wdq");
        const QString strOld = QDir::currentPath();
        // The current folder is set only for the call and restored before waiting. The relative
        // path must therefore be made full inside OpenDocumentFiles, before the job runs.
        QDir::setCurrent(run.Path(""));
        QVERIFY(run.App().InitInstance({}));
        run.App().OpenDocumentFiles({QStringLiteral("sub/../a.wdq")});
        QDir::setCurrent(strOld);
        QVERIFY(run.WaitUntilIdle());
        // cleanPath removes "sub/.." lexically, and "sub" need not exist. The row and the
        // document's path name both carry the cleaned, native-separator form.
        const QString strFull = QDir::toNativeSeparators(QDir::cleanPath(run.Path("a.wdq")));
        QCOMPARE(run.Records(), QStringList{CTestRun::Converted(strFull)});
        QCOMPARE(run.App().GetDocument().GetPathName(), strFull);
    }

    void aDesktopRequestToOpenAFileConvertsIt()
    {
        CTestRun run;
        const QString strA = run.Write("a.wdq");
        QVERIFY(run.App().InitInstance({}));
        // QFileOpenEvent is what Qt delivers to the application object when the desktop asks it to
        // open a file, so it is sent to qApp, not to the frame.
        QFileOpenEvent event(strA);
        QCoreApplication::sendEvent(qApp, &event);
        QVERIFY(run.WaitUntilIdle());
        QCOMPARE(run.Rows(), QStringList{CTestRun::Converted(strA)});
    }

    // A recording cut short converts; the user learns of it without a modal box.
    void aWarningGoesToTheStatusBarWithTheFileName()
    {
        CTestRun run;
        CWdqBuilder builder;
        builder.m_nHeaderSize = 2000;
        builder.m_words.assign(40, 0);
        builder.m_nDataBytes = 160;
        const QString strShort = run.Write("short.wdq", builder.Build());
        // The sink is cleared before InitInstance. The warning is then looked for in the frame's
        // message text.
        run.App().SetMessageSink(nullptr);
        QVERIFY(run.App().InitInstance({}));

        run.App().OpenDocumentFiles({strShort});
        QVERIFY(run.WaitUntilIdle());

        QCOMPARE(run.Rows(), QStringList{CTestRun::Converted(strShort)});
        QCOMPARE(run.Frame().GetMessageText(),
                 QStringLiteral(
                     "short.wdq: The file holds 40 of the 80 samples per channel that its header gives"));
    }

    // Three recordings of one session that share a name: the first by name keeps the target,
    // in a batch, alone and after a restart, in the window's words as in the command line's.
    void recordingsThatShareANameKeepTheirTargetsApart()
    {
        CTestRun run;
        // The three files share the base name SAMPLE, so without kept extensions all aim at
        // SAMPLE.c3d. Only SAMPLE.WDH is written with Recording(80).
        const QString strWdq = run.Write("SAMPLE.WDQ"), strWdh = run.Write("SAMPLE.WDH", Recording(80)),
                      strWhc = run.Write("SAMPLE.WHC");
        const QString strTarget = run.Path("SAMPLE.c3d");
        QVERIFY(run.App().InitInstance({}));
        run.m_chooser.m_answers.push_back(QStringList{strWdq, strWdh});

        run.App().OnFileOpen();
        QVERIFY(run.WaitUntilIdle());
        run.App().OpenDocumentFiles({strWhc});
        QVERIFY(run.WaitUntilIdle());

        // In the selection the WDQ, listed first, fails and the WDH converts. The WHC, opened
        // alone afterwards, fails as well.
        QCOMPARE(run.Rows(), (QStringList{CTestRun::Row(strWdq, strTarget, kResultCouldNotConvert),
                                          CTestRun::Converted(strWdh),
                                          CTestRun::Row(strWhc, strTarget, kResultCouldNotConvert)}));
        const QString strOwned = QString::fromStdString(MakeTargetOwnedMessage(strWdh.toStdString()));
        QVERIFY(strOwned.contains(QStringLiteral("Options > Keep Extensions")));
        QCOMPARE(run.m_sink.m_summaries.size(), 1);
        QCOMPARE(run.m_sink.m_summaries[0].first, QStringLiteral("1 of 2 files could not be converted"));
        QCOMPARE(run.m_sink.m_summaries[0].second, strWdq + ": Could not convert to c3d file\n    " +
                                                       strOwned + "\n    Could not convert to c3d file");
        // Only the two messages of the WHC run appear. The batch's failure went to the summary
        // alone.
        QCOMPARE(run.m_sink.Texts(), (QStringList{strOwned, "Could not convert to c3d file"}));
        // The owner's output is kept so later steps can show that no other recording overwrote it.
        const std::vector<std::uint8_t> owned = CScratchDir::Read(strTarget.toStdString());

        // A later session asks for another of them alone: SAMPLE.WDH's target stays.
        run.Restart();
        QVERIFY(run.App().InitInstance({}));
        run.App().OpenDocumentFiles({strWdq});
        QVERIFY(run.WaitUntilIdle());
        QCOMPARE(run.Rows(), QStringList{CTestRun::Row(strWdq, strTarget, kResultCouldNotConvert)});
        // After a restart the target still belongs to SAMPLE.WDH: the WDQ fails again and the
        // bytes are unchanged.
        QCOMPARE(CScratchDir::Read(strTarget.toStdString()), owned);

        // With the extensions kept, each gets its own; the choice is kept.
        run.Frame().findChild<QAction*>(QStringLiteral("optionsKeepExtensions"))->trigger();
        // The option is triggered before Restart, and the checked state after it shows the choice
        // was saved.
        run.Restart();
        QVERIFY(run.App().InitInstance({}));
        QVERIFY(run.Frame().findChild<QAction*>(QStringLiteral("optionsKeepExtensions"))->isChecked());
        run.App().OpenDocumentFiles({strWdq, strWdh, strWhc});
        QVERIFY(run.WaitUntilIdle());
        // With extensions kept, each target is the full source name plus ".c3d", so all three
        // convert.
        QCOMPARE(run.Rows(), (QStringList{CTestRun::Row(strWdq, strWdq + ".c3d", kResultConverted),
                                          CTestRun::Row(strWdh, strWdh + ".c3d", kResultConverted),
                                          CTestRun::Row(strWhc, strWhc + ".c3d", kResultConverted)}));
        QCOMPARE(CScratchDir::Read((strWdh + ".c3d").toStdString()), owned);
        // The older SAMPLE.c3d is left as it was, and the WDH's new target holds the same bytes.
        QCOMPARE(CScratchDir::Read(strTarget.toStdString()), owned);
    }

    // Convert Again asks the disk again, after Clear List or not: a recording whose owner
    // is gone converts, and a run's claims end with it.
    void convertAgainClaimsTheTargetAnew()
    {
        CTestRun run;
        // a and b each get a trial.wdq, so both aim at the same name once output goes to out.
        std::filesystem::create_directories(run.m_dir.Path("a"));
        std::filesystem::create_directories(run.m_dir.Path("b"));
        std::filesystem::create_directories(run.m_dir.Path("out"));
        const QString strWdq = run.Write("SAMPLE.WDQ"), strWdh = run.Write("SAMPLE.WDH");
        const QString strA = QDir::toNativeSeparators(run.Write("a/trial.wdq")),
                      strB = QDir::toNativeSeparators(run.Write("b/trial.wdq", Recording(80)));
        QVERIFY(run.App().InitInstance({}));
        run.App().OpenDocumentFiles({strWdq});
        QVERIFY(run.WaitUntilIdle());
        QCOMPARE(run.Rows(),
                 QStringList{CTestRun::Row(strWdq, run.Path("SAMPLE.c3d"), kResultCouldNotConvert)});

        // With SAMPLE.WDH gone, nothing holds SAMPLE.c3d any more. After Clear List the WDQ
        // converts, and Convert Again converts it a second time, both rows succeeding.
        std::filesystem::remove(strWdh.toStdString());
        run.Frame().findChild<QAction*>(QStringLiteral("editClearList"))->trigger();
        run.App().OpenDocumentFiles({strWdq});
        QVERIFY(run.WaitUntilIdle());
        run.List().setCurrentIndex(run.List().model()->index(0, 0));
        run.List().findChild<QAction*>(QStringLiteral("convertAgain"))->trigger();
        QVERIFY(run.WaitUntilIdle());
        QCOMPARE(run.Rows(), (QStringList{CTestRun::Converted(strWdq), CTestRun::Converted(strWdq)}));

        // Two folders' recordings of one name into one folder, in one run: the first keeps it.
        run.m_chooser.m_folders.push_back(run.Path("out"));
        run.Frame().findChild<QAction*>(QStringLiteral("optionsFolder"))->trigger();
        run.Frame().findChild<QAction*>(QStringLiteral("editClearList"))->trigger();
        run.App().OpenDocumentFiles({strA, strB});
        QVERIFY(run.WaitUntilIdle());
        const QString strOut = QDir::toNativeSeparators(run.Path("out/trial.c3d"));
        // In one run both aim at out/trial.c3d. A, opened first, converts and B fails.
        QCOMPARE(run.Rows(), (QStringList{CTestRun::Row(strA, strOut, kResultConverted),
                                          CTestRun::Row(strB, strOut, kResultCouldNotConvert)}));
        const std::uintmax_t nFromA = std::filesystem::file_size(strOut.toStdString());
        // Convert Again on B's row, row 1, is a new run. B now converts and replaces A's output.
        run.List().setCurrentIndex(run.List().model()->index(1, 0));
        run.List().findChild<QAction*>(QStringLiteral("convertAgain"))->trigger();
        QVERIFY(run.WaitUntilIdle());
        QCOMPARE(run.Rows().last(), CTestRun::Row(strB, strOut, kResultConverted));
        // The new size differs from A's, so the file now holds B's output.
        QCOMPARE(std::filesystem::file_size(strOut.toStdString()), nFromA + 2 * 40);
    }

    // Both options are kept in the settings and go with every file asked for afterwards.
    void theOptionsChooseTheOutputFolderAndCalibratedValues()
    {
        CTestRun run;
        const QString strA = run.Write("a.wdq");
        std::filesystem::create_directory(run.m_dir.Path("out"));
        QVERIFY(run.App().InitInstance({}));
        QList<bool> calibrated;
        // Records m_bCalibrated from each finished request, one entry per conversion.
        connect(&run.App().GetQueue(), &CConversionQueue::FileDone, this,
                [&](const CConversionOutcome& outcome) {
                    calibrated.append(outcome.m_request.m_options.m_bCalibrated);
                });
        auto trigger = [&run](const char* pszName) { run.Frame().findChild<QAction*>(pszName)->trigger(); };

        // No folder is queued, so the dialog gives none. The output folder stays empty and the
        // Beside option stays checked.
        trigger("optionsFolder");
        QVERIFY(run.App().GetOptions().m_strOutputFolder.isEmpty());
        QVERIFY(run.Frame().findChild<QAction*>("optionsBeside")->isChecked());
        run.m_chooser.m_folders.push_back(run.Path("out"));
        trigger("optionsFolder");
        trigger("optionsCalibrated");
        run.App().OpenDocumentFiles({strA});
        QVERIFY(run.WaitUntilIdle());
        QCOMPARE(run.Rows(), QStringList{CTestRun::Row(strA, QDir::toNativeSeparators(run.Path("out/a.c3d")),
                                                       kResultConverted)});
        QVERIFY(std::filesystem::exists(run.m_dir.Path("out/a.c3d")));
        QVERIFY(!std::filesystem::exists(run.m_dir.Path("a.c3d")));

        run.Restart();
        QVERIFY(run.App().InitInstance({}));
        QCOMPARE(run.App().GetOptions().m_strOutputFolder, run.Path("out"));
        QVERIFY(run.Frame().findChild<QAction*>("optionsFolder")->isChecked());
        QVERIFY(run.Frame().findChild<QAction*>("optionsCalibrated")->isChecked());
        trigger("optionsBeside");
        trigger("optionsCalibrated");
        // Connected again because the earlier connection was made to the queue of the app before
        // the restart. The two entries gathered are true from the first run and false from this
        // one.
        connect(&run.App().GetQueue(), &CConversionQueue::FileDone, this,
                [&](const CConversionOutcome& outcome) {
                    calibrated.append(outcome.m_request.m_options.m_bCalibrated);
                });
        run.App().OpenDocumentFiles({strA});
        QVERIFY(run.WaitUntilIdle());
        QCOMPARE(run.Rows(), QStringList{CTestRun::Converted(strA)});
        QCOMPARE(calibrated, (QList<bool>{true, false}));

        run.Restart();
        // The second argument turns calibrated values on for this run, without the output folder
        // that the previous run switched off.
        QVERIFY(run.App().InitInstance({}, true));
        QVERIFY(run.App().GetOptions().m_bCalibrated);
        QVERIFY(run.App().GetOptions().m_strOutputFolder.isEmpty());
        // --calibrated is for its run only, though another option is saved meanwhile.
        trigger("optionsBeside");
        // Another option is saved before this restart, yet calibrated comes back off. The
        // command-line choice is not stored with the options.
        run.Restart();
        QVERIFY(run.App().InitInstance({}));
        QVERIFY(!run.App().GetOptions().m_bCalibrated);
    }

    // Dropped folders give the recordings in them; other files are passed over.
    void aDroppedFolderGivesItsRecordingsInOrder()
    {
        CTestRun run;
        std::filesystem::create_directories(run.m_dir.Path("session/sub"));
        const QString strT2 = QDir::toNativeSeparators(run.Write("session/trial2.WDH")),
                      strT10 = QDir::toNativeSeparators(run.Write("session/trial10.wdq")),
                      strSub = QDir::toNativeSeparators(run.Write("session/sub/trial1.whc"));
        run.Write("session/notes.txt", {1});
        const QString strLoose = run.Write("loose.wdq");
        QVERIFY(run.App().InitInstance({}));

        // The folder, a loose recording and a text file are dropped together. The text file is
        // passed over, and the folder's recordings come before the loose file.
        Drop(run.Frame(), {run.Path("session"), strLoose, run.Path("session/notes.txt")});
        // Waits until the drop has reached the queue, or already left rows, before WaitUntilIdle.
        QTRY_VERIFY(run.App().GetQueue().IsBusy() || !run.Rows().isEmpty());
        QVERIFY(run.WaitUntilIdle());

        // trial2 comes before trial10, so numbers in names compare by value. Extensions of either
        // case count, and the subfolder's recording comes first.
        QCOMPARE(run.Rows(), (QStringList{CTestRun::Converted(strSub), CTestRun::Converted(strT2),
                                          CTestRun::Converted(strT10), CTestRun::Converted(strLoose)}));

        QMimeData text;
        text.setUrls({QUrl::fromLocalFile(run.Path("session/notes.txt"))});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&run.Frame(), &enter);
        // A drag holding only a non-recording is refused at the enter stage.
        QVERIFY(!enter.isAccepted());
    }

    // A C3D file is shown, not converted, however it comes: chosen, dropped, from the
    // recent-file list or from the desktop. A dropped folder brings only its recordings.
    void aC3dFileIsShownHoweverItComes()
    {
        CTestRun run;
        const QString strTrial = run.Write("trial.c3d", C3dFile());
        const QString strOther = run.Write("OTHER.C3D", C3dFile());
        QVERIFY(run.App().InitInstance({}));
        // The spy watches the view's channel pane. Each C3D file shown emits FileShown once it is
        // on screen.
        CChannelPane& pane = *run.Frame().GetActiveView()->ChannelPane();
        QSignalSpy shown(&pane, &CChannelPane::FileShown);

        run.m_chooser.m_answers.push_back(QStringList{strTrial});
        run.App().OnFileOpen();
        QVERIFY(run.WaitUntilIdle());
        QVERIFY(WaitUntilShown(shown));
        // A shown C3D file gets the Shown result and an empty target, since nothing is written.
        QCOMPARE(run.Rows(), QStringList{CTestRun::Row(strTrial, "", kResultShown)});
        QCOMPARE(pane.GetStatusText(),
                 QStringLiteral("trial.c3d: 2 channels, 100 samples per second, 0.500 s"));
        QCOMPARE(run.Frame().GetMessageText(), QStringLiteral("trial.c3d: Shown"));
        QCOMPARE(run.Frame().windowTitle(), QStringLiteral("trial.c3d - Tarvek"));
        QCOMPARE(run.App().GetRecentFiles().Paths(), QStringList{strTrial});
        QVERIFY(run.m_sink.m_messages.empty());

        // Cleared so the next WaitUntilShown waits for OTHER.C3D instead of counting trial.c3d's
        // emission.
        shown.clear();
        Drop(run.Frame(), {strOther});
        QTRY_VERIFY(run.App().GetQueue().IsBusy() || run.Rows().size() == 2);
        QVERIFY(run.WaitUntilIdle());
        QVERIFY(WaitUntilShown(shown));
        QVERIFY(pane.GetStatusText().startsWith(QStringLiteral("OTHER.C3D: ")));

        // After the drop the list is {OTHER, trial}, so 0-based index 1 reopens trial.c3d. The
        // desktop request then shows OTHER.C3D.
        run.App().OnOpenRecentFile(1);
        QVERIFY(run.WaitUntilIdle());
        QFileOpenEvent event(strOther);
        QCoreApplication::sendEvent(qApp, &event);
        QVERIFY(run.WaitUntilIdle());
        QCOMPARE(run.Rows(), (QStringList{CTestRun::Row(strTrial, "", kResultShown),
                                          CTestRun::Row(strOther, "", kResultShown),
                                          CTestRun::Row(strTrial, "", kResultShown),
                                          CTestRun::Row(strOther, "", kResultShown)}));
        QCOMPARE(run.App().GetRecentFiles().Paths(), (QStringList{strOther, strTrial}));

        std::filesystem::create_directories(run.m_dir.Path("session"));
        const QString strRecording = QDir::toNativeSeparators(run.Write("session/walk.wdq"));
        run.Write("session/walk.c3d", C3dFile());
        run.Write("session/older.c3d", C3dFile());
        // The folder holds one recording and two C3D files. Only the recording is converted, which
        // adds the fifth row.
        Drop(run.Frame(), {run.Path("session")});
        QTRY_VERIFY(run.App().GetQueue().IsBusy() || run.Rows().size() == 5);
        QVERIFY(run.WaitUntilIdle());
        QCOMPARE(run.Rows().size(), 5);
        QCOMPARE(run.Rows().last(), CTestRun::Converted(strRecording));
    }

    void aC3dFileThatCannotBeReadSaysWhy()
    {
        CTestRun run;
        const QString strGood = run.Write("good.c3d", C3dFile());
        // 600 bytes of 'x', so the file exists but is not a C3D file.
        const QString strBad = run.Write("bad.c3d", std::vector<std::uint8_t>(600, 'x'));
        const QString strGone = run.Path("gone.c3d");
        QVERIFY(run.App().InitInstance({}));
        CChannelPane& pane = *run.Frame().GetActiveView()->ChannelPane();

        run.m_chooser.m_answers.push_back(QStringList{strBad});
        run.App().OnFileOpen();
        QVERIFY(run.WaitUntilIdle());
        QCOMPARE(run.Rows(), QStringList{CTestRun::Row(strBad, "", kResultCouldNotReadC3d)});
        const QString strWhy = "Could not read C3D file " + strBad +
                               ": The file is not a C3D file: its first block lacks the key 0x50";
        QCOMPARE(run.m_sink.Texts(), QStringList{strWhy});
        // The details line shows the result, then the reason below it.
        QCOMPARE(run.Frame().GetActiveView()->DetailsLine()->text(), "Could not read C3D file\n" + strWhy);
        // The pane keeps its prompt, and the unreadable file does not enter the recent list.
        QCOMPARE(pane.GetStatusText(),
                 QStringLiteral("Select a converted or opened file to see its channels."));
        QVERIFY(run.App().GetRecentFiles().Paths().isEmpty());

        // In a batch, the summary counts it with the file that is not there.
        run.m_chooser.m_answers.push_back(QStringList{strGood, strBad, strGone});
        run.App().OnFileOpen();
        QVERIFY(run.WaitUntilIdle());
        // mid(1) skips the row left by the first open.
        QCOMPARE(run.Rows().mid(1), (QStringList{CTestRun::Row(strGood, "", kResultShown),
                                                 CTestRun::Row(strBad, "", kResultCouldNotReadC3d),
                                                 CTestRun::Row(strGone, "", kResultNotFound)}));
        QCOMPARE(run.m_sink.m_summaries.size(), 1);
        // With a C3D file in the batch, the summary speaks of "converted or shown", unlike the
        // recording-only summaries above.
        QCOMPARE(run.m_sink.m_summaries[0].first,
                 QStringLiteral("2 of 3 files could not be converted or shown"));
        QCOMPARE(run.Frame().GetMessageText(), QStringLiteral("Converted or shown 1 of 3 files"));
    }

    void aC3dFileOnTheCommandLineOpensTheWindowWithIt()
    {
        CTestRun run;
        const QString strTrial = run.Write("trial.c3d", C3dFile());
        // Unlike recordings alone, a C3D file on the command line makes InitInstance return true
        // and show the window.
        QVERIFY(run.App().InitInstance({strTrial}));
        QVERIFY(run.Frame().isVisible());
        CChannelPane& pane = *run.Frame().GetActiveView()->ChannelPane();
        QSignalSpy shown(&pane, &CChannelPane::FileShown);
        QVERIFY(run.WaitUntilIdle());
        QVERIFY(WaitUntilShown(shown));
        QCOMPARE(run.Rows(), QStringList{CTestRun::Row(strTrial, "", kResultShown)});
        QVERIFY(pane.GetStatusText().startsWith(QStringLiteral("trial.c3d: ")));

        // With it, the recordings named are converted in the window too.
        run.Restart();
        const QString strA = run.Write("a.wdq");
        // With a C3D file present, the recording named before it is converted in the window too.
        // Rows keep the command-line order, and ExitInstance still returns 0.
        QVERIFY(run.App().InitInstance({strA, strTrial}));
        QVERIFY(run.WaitUntilIdle());
        QCOMPARE(run.Rows(),
                 (QStringList{CTestRun::Converted(strA), CTestRun::Row(strTrial, "", kResultShown)}));
        QCOMPARE(run.App().ExitInstance(), 0);
    }

    void clearListEmptiesTheListAndConvertAgainAddsToIt()
    {
        CTestRun run;
        const QString strA = run.Write("a.wdq"), strB = run.Write("b.wdq");
        QVERIFY(run.App().InitInstance({}));
        run.m_chooser.m_answers.push_back(QStringList{strA, strB});
        run.App().OnFileOpen();
        QVERIFY(run.WaitUntilIdle());

        // Clear List empties the rows, the records and the notes together.
        run.Frame().findChild<QAction*>(QStringLiteral("editClearList"))->trigger();
        QVERIFY(run.Rows().isEmpty());
        QVERIFY(run.App().GetRecords().m_records.empty() && run.App().GetNotes().isEmpty());

        run.App().OpenDocumentFiles({strA});
        QVERIFY(run.WaitUntilIdle());
        run.List().setCurrentIndex(run.List().model()->index(0, 0));
        // Convert Again appends a new row instead of replacing the selected one, and it adds a
        // note: two of each.
        run.List().findChild<QAction*>(QStringLiteral("convertAgain"))->trigger();
        QVERIFY(run.WaitUntilIdle());
        QCOMPARE(run.Rows(), (QStringList{CTestRun::Converted(strA), CTestRun::Converted(strA)}));
        QCOMPARE(run.App().GetNotes().size(), 2);
    }

    // The window comes back as it was left: its place and size, the splitter, the columns'
    // shares of the width; so do the options' folder and the folder chosen last.
    void theWindowIsKeptInTheSettingsAcrossARestart()
    {
        CTestRun run;
        QVERIFY(run.App().InitInstance({}));
        run.Frame().setGeometry(QRect(40, 50, 700, 560));
        CTarvekView& view = *run.Frame().GetActiveView();
        // Waited for because the window manager may apply the geometry only later.
        QTRY_COMPARE(run.Frame().geometry().size(), QSize(700, 560));
        view.Splitter()->setSizes({120, 300});
        // The sizes are read back after setSizes, since the splitter may not keep the requested
        // values exactly. The restart then compares against what it really had.
        const QList<int> splitter = view.Splitter()->sizes();
        view.ResultList()->SetColumnShares({0.5, 0.3, 0.2});
        QCOMPARE(run.App().ExitInstance(), 0);

        run.Restart();
        QVERIFY(run.App().InitInstance({}));
        QTRY_COMPARE(run.Frame().geometry().size(), QSize(700, 560));
        QCOMPARE(run.Frame().GetActiveView()->Splitter()->sizes(), splitter);
        QCOMPARE(run.List().ColumnShares(), (CResultsList::CShares{0.5, 0.3, 0.2}));
        const QHeaderView& header = *run.List().header();
        // Shares become pixels of the viewport's width. For example, a viewport 600 wide gives
        // column 0 lround(0.5 × 600) = 300.
        QTRY_COMPARE(header.sectionSize(0),
                     static_cast<int>(std::lround(0.5 * run.List().viewport()->width())));
    }

    // In One Folder's dialog starts where the user is likely to want it: at the folder
    // chosen last, else beside the last recording; the status bar shows the folder.
    void theOutputFolderDialogStartsNearTheRecordings()
    {
        CTestRun run;
        std::filesystem::create_directories(run.m_dir.Path("session/out"));
        const QString strA = run.Write("session/a.wdq");
        QVERIFY(run.App().InitInstance({}));
        auto trigger = [&run](const char* pszName) { run.Frame().findChild<QAction*>(pszName)->trigger(); };
        // No folder was chosen and no recording opened yet, so the dialog starts at the home
        // folder. No answer is queued, so nothing is chosen.
        trigger("optionsFolder");
        QCOMPARE(run.m_chooser.m_folderStarts, QStringList{QDir::homePath()});

        run.App().OpenDocumentFiles({strA});
        QVERIFY(run.WaitUntilIdle());
        run.m_chooser.m_folders.push_back(run.Path("session/out"));
        trigger("optionsFolder");
        // With no folder chosen, the dialog starts at the folder of the last recording opened.
        QCOMPARE(run.m_chooser.m_folderStarts.last(), QFileInfo(strA).absolutePath());
        const auto* pOutput =
            run.Frame().statusBar()->findChild<CElidedLabel*>(QStringLiteral("outputFolder"));
        QVERIFY(pOutput->isVisible());
        // The status-bar label is visible only while In One Folder is on, and it shows the folder
        // in native form.
        QCOMPARE(pOutput->text(), "Output: " + QDir::toNativeSeparators(run.Path("session/out")));

        // Back beside the recordings, and in a new run: the folder chosen last.
        trigger("optionsBeside");
        QVERIFY(!pOutput->isVisible());
        QCOMPARE(run.App().ExitInstance(), 0);
        run.Restart();
        QVERIFY(run.App().InitInstance({}));
        run.App().OnOutputFolder();
        // After a restart the dialog starts at the folder chosen last, which the settings kept.
        QCOMPARE(run.m_chooser.m_folderStarts.last(), QDir::toNativeSeparators(run.Path("session/out")));
    }

    // After a single file its row is selected and the status bar says how it went, until
    // the user does something else.
    void aSingleFileIsSelectedAndItsOutcomeStaysInTheStatusBar()
    {
        CTestRun run;
        const QString strA = run.Write("a.wdq"), strB = run.Write("b.wdq");
        QVERIFY(run.App().InitInstance({}));
        run.m_chooser.m_answers.push_back(QStringList{strA, strB});
        run.App().OnFileOpen();
        QVERIFY(run.WaitUntilIdle());
        // After a selection of two, no row is made current.
        QVERIFY(!run.List().currentIndex().isValid());

        run.App().OpenDocumentFiles({strA});
        QVERIFY(run.WaitUntilIdle());
        // The single file's row is the third, index 2, and it is both current and the only one
        // selected.
        QCOMPARE(run.List().currentIndex().row(), 2);
        QCOMPARE(run.List().SelectedRows(), QList<int>{2});
        QCOMPARE(run.Frame().GetMessageText(), QStringLiteral("a.wdq: Converted"));

        run.App().OpenDocumentFiles({run.Path("gone.wdq")});
        QVERIFY(run.WaitUntilIdle());
        // A failed single file is selected too. Its reason goes to the status bar and to the sink.
        QCOMPARE(run.List().SelectedRows(), QList<int>{3});
        QCOMPARE(run.Frame().GetMessageText(), QStringLiteral("gone.wdq: The file could not be found"));
        QCOMPARE(run.m_sink.Texts(), QStringList{"The selected file could not be found"});

        run.Frame().findChild<QAction*>(QStringLiteral("editClearList"))->trigger();
        // Clearing the list brings back the default status text.
        QCOMPARE(run.Frame().GetMessageText(), QStringLiteral("For Help, press F1"));
    }

    void theDefaultSettingsBelongToBrenicTarvek()
    {
        // Built with no path, so these checks see the organisation, application name and user
        // scope chosen by CreateDefaultSettings itself.
        const std::unique_ptr<QSettings> pSettings = CTarvekApp::CreateDefaultSettings();
        QCOMPARE(pSettings->organizationName(), QStringLiteral("Brenic"));
        QCOMPARE(pSettings->applicationName(), QStringLiteral("Tarvek"));
        QCOMPARE(pSettings->scope(), QSettings::UserScope);
#ifdef Q_OS_WIN
        // The registry, which no test path reaches: tests/windows/WindowsSettingsTest.cpp.
        QCOMPARE(pSettings->fileName(), QStringLiteral("\\HKEY_CURRENT_USER\\Software\\Brenic\\Tarvek"));
#else
        // Elsewhere, the file must lie under m_scratch, where initTestCase sent every default
        // settings file.
        QVERIFY(pSettings->fileName().startsWith(QString::fromStdString(m_scratch.Path(""))));
#endif
    }

private:
    // One scratch folder for the whole test object, holding the settings that every test's default
    // QSettings points into.
    CScratchDir m_scratch;
};

// QTEST_MAIN supplies main, creates the application object and runs the slots. The .moc include
// that follows is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TarvekAppTest)
#include "TarvekAppTest.moc"
