// File > Merge into Trial: the dialog driven through its widgets, and merges run through
// the window's queue like conversions, their rows "Merged" and the pane showing the
// merged file.

#include "engine/CConversionJob.h"
#include "merge/CMergeJob.h"
#include "plot/CChannelPlot.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/CC3dBuilder.h"
#include "ui/pane/CChannelPane.h"
#include "ui/pane/CChannelView.h"
#include "ui/CMergeDlg.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <filesystem>

using namespace tarvek;
using namespace tarvek::test;

namespace {

// Answers the merge dialog with a prepared choice.
class CMergeChooser : public CScriptedChooser {
public:
    // Hands over the prepared choice once and empties it with std::exchange, so a second call gets
    // nullopt, as a cancelled dialog would, unless the test sets a new choice first.
    std::optional<CMergeChoice> ChooseMerge(QWidget*) override
    {
        return std::exchange(m_choice, std::nullopt);
    }
    // Each test fills this before calling OnFileMerge; while it is empty the chooser answers with
    // nothing.
    std::optional<CMergeChoice> m_choice;
};

// A trial of 2 channels at 1000 per second (10 a frame), 50 ms of floats.
std::vector<std::uint8_t> Trial()
{
    // The 2 * 50 values hold 50 samples for each of the two channels, all 1.0, so at 10 samples a
    // frame the trial has 5 frames.
    return CC3dBuilder::Calibrated({"V", "V"}, 1000, 10, std::vector<float>(2 * 50, 1.0f), {}).Build();
}

} // namespace

class MergeTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before every test function, so all settings go to m_scratch, which
    // lives as long as the test object.
    void initTestCase() { UseScratchSettingsEverywhere(m_scratch); }

    // The two callbacks stand in for the file choosers: the first returns the trial, and the
    // second logs a call in `asked` and returns two recordings.
    void theDialogMakesAChoiceOnlyOfWhatReads()
    {
        QStringList asked;
        CMergeDlg dialog([](QWidget*) { return std::optional<QString>("/data/walk.c3d"); },
                         [&](QWidget*) {
                             asked.append("recordings");
                             return std::optional<QStringList>(QStringList{"/data/a.wdq", "/data/b.wdq"});
                         });
        // Merge stays disabled until there is both a trial and at least one recording.
        QVERIFY(!dialog.MergeButton()->isEnabled());
        for (QPushButton* pButton : dialog.findChildren<QPushButton*>()) {
            if (pButton->text() == tr("&Browse...") || pButton->text() == tr("&Add..."))
                pButton->click();
        }
        // Clicking both buttons calls the recordings chooser exactly once, which is what this
        // comparison shows.
        QCOMPARE(asked, QStringList{"recordings"});
        QCOMPARE(dialog.TrialEdit()->text(), QDir::toNativeSeparators("/data/walk.c3d"));
        QCOMPARE(dialog.RecordingList()->count(), 2);
        QVERIFY(dialog.MergeButton()->isEnabled());
        // While no alignment control has been touched, the choice aligns by Start.
        QVERIFY(dialog.GetChoice()->m_rule.m_eKind == CAlignmentRule::EKind::Start);

        // Only the spin box is set here, yet the offset radio button becomes checked and the rule
        // carries the value.
        dialog.OffsetBox()->setValue(-0.25);
        QVERIFY(dialog.OffsetButton()->isChecked());
        QCOMPARE(dialog.GetChoice()->m_rule.m_fOffset, -0.25);

        // "@2" gives a level but no channel, so the sync text does not parse. The error label
        // shows why, and Merge is disabled again.
        QTest::keyClicks(dialog.SyncEdit(), "@2");
        QVERIFY(dialog.SyncButton()->isChecked());
        QVERIFY(!dialog.MergeButton()->isEnabled());
        QCOMPARE(dialog.findChild<QLabel*>("error")->text(),
                 QStringLiteral("Sync: the sync channel is empty in '@2'"));
        // Traced through the checks below, this text gives recording channel Trigger at level 2.5
        // and trial channel Sync.
        dialog.SyncEdit()->setText("Trigger@2.5=Sync");
        QVERIFY(dialog.MergeButton()->isEnabled());
        const CMergeChoice choice = *dialog.GetChoice();
        QCOMPARE(choice.m_rule.m_recording.m_strChannel, std::string("Trigger"));
        QCOMPARE(*choice.m_rule.m_recording.m_fLevel, 2.5);
        QCOMPARE(choice.m_rule.m_trial->m_strChannel, std::string("Sync"));
        QCOMPARE(choice.m_recordings, (QStringList{"/data/a.wdq", "/data/b.wdq"}));

        // With every recording removed, Merge is disabled again even though the trial is still
        // set.
        dialog.RecordingList()->selectAll();
        for (QPushButton* pButton : dialog.findChildren<QPushButton*>()) {
            if (pButton->text() == tr("&Remove"))
                pButton->click();
        }
        QVERIFY(!dialog.MergeButton()->isEnabled());
    }

    void mergesRunOnTheQueueAndTheirRowsSayMerged()
    {
        CTestRun run;
        CMergeChooser chooser;
        run.App().SetFileChooser(&chooser);
        const QString strTrial = run.Write("walk.c3d", Trial());
        const QString strA = run.Write("a.wdq", Recording(200));
        const QString strMissing = run.Path("missing.wdq");
        QVERIFY(run.App().InitInstance({}));
        QVERIFY(run.Frame().findChild<QAction*>("fileMerge"));
        // The recordings are one that was written and one path that never was, and the empty rule
        // keeps the default alignment.
        chooser.m_choice = CMergeChoice{strTrial, {strA, strMissing}, {}};

        run.App().OnFileMerge();
        QVERIFY(run.WaitUntilIdle());

        // Each recording gets its own row. The output takes the recording's name with .c3d, and
        // the missing file has no output and is marked Not found.
        QCOMPARE(run.Rows(), (QStringList{CTestRun::Row(strA, run.Path("a.c3d"), kResultMerged),
                                          CTestRun::Row(strMissing, "", kResultNotFound)}));
        QVERIFY(std::filesystem::exists(run.m_dir.Path("a.c3d")));
        // A merged file is no document of its recording.
        QCOMPARE(run.App().GetRecentFiles().Paths(), QStringList{});
        QCOMPARE(run.m_sink.m_summaries.size(), 1);
        // Only the missing recording counts as a failure here, hence 1 of 2.
        QCOMPARE(run.m_sink.m_summaries[0].first, QStringLiteral("1 of 2 files could not be converted"));

        // The pane shows the merged file: the trial's two channels and the recording's one.
        CChannelPane& pane = *run.Frame().GetActiveView()->ChannelPane();
        QSignalSpy shown(&pane, &CChannelPane::FileShown);
        // Selecting the merged row makes the pane load a.c3d; FileShown is awaited for up to 10
        // seconds.
        run.List().setCurrentIndex(run.List().model()->index(0, 0));
        QVERIFY(shown.wait(10000));
        QVERIFY2(pane.GetStatusText().startsWith(QStringLiteral("a.c3d: ")),
                 qPrintable(pane.GetStatusText()));
        QCOMPARE(pane.GetView()->GetPlot()->m_channels.size(), 3u);
    }

    void aSingleMergeSaysWhereTheRecordingWasPlaced()
    {
        CTestRun run;
        CMergeChooser chooser;
        run.App().SetFileChooser(&chooser);
        const QString strTrial = run.Write("walk.c3d", Trial());
        const QString strA = run.Write("a.wdq", Recording(200));
        QVERIFY(run.App().InitInstance({}));
        CAlignmentRule rule;
        std::string strError;
        // The rule comes from the offset text "0.01", which the expected message reports as
        // +0.010000 s.
        QVERIFY(CAlignmentRule::ParseOffset("0.01", rule, strError));
        chooser.m_choice = CMergeChoice{strTrial, {strA}, rule};

        run.App().OnFileMerge();
        QVERIFY(run.WaitUntilIdle());

        // Only the start of the message is compared, so any text after the sample count does not
        // matter.
        QVERIFY2(run.Frame().GetMessageText().startsWith(QStringLiteral(
                     "a.wdq: Merged, first sample at +0.010000 s, placed at +0.010000 s (10 samples)")),
                 qPrintable(run.Frame().GetMessageText()));
    }

    void aTrialThatCannotBeReadFailsTheMergeWithItsReason()
    {
        CTestRun run;
        CMergeChooser chooser;
        run.App().SetFileChooser(&chooser);
        // Three bytes are shorter than a C3D header, so reading the trial fails.
        const QString strTrial = run.Write("walk.c3d", {1, 2, 3});
        const QString strA = run.Write("a.wdq");
        QVERIFY(run.App().InitInstance({}));
        chooser.m_choice = CMergeChoice{strTrial, {strA}, {}};

        run.App().OnFileMerge();
        QVERIFY(run.WaitUntilIdle());

        // The trial's failure is reported on the recording's row. The sink receives the reason
        // first and then the result text.
        QCOMPARE(run.Rows(), QStringList{CTestRun::Row(strA, run.Path("a.c3d"), kResultCouldNotMerge)});
        QCOMPARE(run.m_sink.Texts(), (QStringList{"Could not read the trial " + strTrial +
                                                      ": The file is shorter than a C3D header block",
                                                  kResultCouldNotMerge}));
        // A failed merge leaves no output file behind.
        QVERIFY(!std::filesystem::exists(run.m_dir.Path("a.c3d")));
    }

private:
    CScratchDir m_scratch;
};

// QTEST_MAIN builds the application and runs each private slot in turn. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(MergeTest)
#include "MergeTest.moc"
