// The main window's commands as the user sees them, and the dialogs and boxes it shows.

#include "tests/gui/CUrlCatcher.h"
#include "tests/gui/GuiTestSupport.h"

#include "ui/AppIcons.h"
#include "ui/CAboutDlg.h"
#include "ui/CAddressBox.h"
#include "ui/CDesktopLauncher.h"
#include "ui/CElidedLabel.h"
#include "ui/CHelpWindow.h"
#include "ui/CMessageBoxSink.h"
#include "ui/CRecentFileList.h"
#include "ui/CSummaryDlg.h"
#include "ui/HomePage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QTreeView>
#include <QWhatsThis>

#include <filesystem>
#include <functional>
#include <memory>

// QTest data columns and QFETCH need EMessageIcon registered as a metatype.
Q_DECLARE_METATYPE(tarvek::EMessageIcon)

using namespace tarvek;
using namespace tarvek::test;

namespace {

// Runs pInspect on the next modal dialog once it is shown, then closes it, so that a
// test never waits on a box.
void InspectNextModal(std::function<void(QWidget*)> inspect)
{
    // The timer has no parent and polls every 10 ms. The dialog usually opens in a nested exec()
    // loop inside the command that shows it, and this timer fires within that loop.
    auto* pTimer = new QTimer;
    // The timer is the context object, so the connection goes when the timer is deleted.
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, inspect] {
        QWidget* pModal = QApplication::activeModalWidget();
        // The box is not up yet: try again on the next tick.
        if (!pModal)
            return;
        // Stopped before inspect runs. A failed QVERIFY inside inspect only returns from inspect,
        // so the dialog below is still accepted and the test cannot hang on it.
        pTimer->stop();
        pTimer->deleteLater();
        inspect(pModal);
        // Only dialogs are closed; a modal widget of another kind stays open.
        if (auto* pDialog = qobject_cast<QDialog*>(pModal))
            pDialog->accept();
    });
    pTimer->start(10);
}

} // namespace

class MainFrameTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseScratchSettingsEverywhere(m_scratch); }

    void theMenusHoldTheirItemsInOrder()
    {
        // An empty recent list and no application: the window's menus as they are built.
        CRecentFileList recent;
        CMainFrame frame(recent);
        const QList<QAction*> menus = frame.menuBar()->actions();
        // File, Edit, View, Options and Help.
        QCOMPARE(menus.size(), 5);
        QCOMPARE(menus[0]->text(), QStringLiteral("&File"));
        QCOMPARE(MenuTexts(*menus[0]->menu()),
                 (QStringList{"&Open...", "&Merge into Trial...", "&Export CSV...", "&Cancel", "-",
                              "Recent &File", "-", "E&xit"}));
        // Item 2 is Export CSV, which needs a selected row; item 5 is Recent File, checked here
        // with an empty recent list.
        QVERIFY(!menus[0]->menu()->actions()[2]->isEnabled());
        QVERIFY(!menus[0]->menu()->actions()[5]->isEnabled());
        QCOMPARE(menus[1]->text(), QStringLiteral("&Edit"));
        QCOMPARE(MenuTexts(*menus[1]->menu()), QStringList{"Clear &List"});
        QCOMPARE(menus[2]->text(), QStringLiteral("&View"));
        QCOMPARE(MenuTexts(*menus[2]->menu()), (QStringList{"&Toolbar", "&Status Bar"}));
        QCOMPARE(menus[3]->text(), QStringLiteral("&Options"));
        QCOMPARE(MenuTexts(*menus[3]->menu()),
                 (QStringList{"&Beside Each Recording", "In One &Folder...", "-", "Keep &Extensions", "-",
                              "&Calibrated Values"}));
        QCOMPARE(menus[4]->text(), QStringLiteral("&Help"));
        QCOMPARE(MenuTexts(*menus[4]->menu()),
                 (QStringList{"&Help Topics\tF1", "-", "&Brenic Home Page", "&About Tarvek..."}));
    }

    // Each item of a menu has a letter of its own to choose it with Alt, the row menu too.
    void everyMenuItemHasItsOwnUnderlinedLetter()
    {
        CRecentFileList recent;
        // One recent entry, so Recent File holds an item of its own to check.
        recent.Add(QStringLiteral("/data/a.wdq"));
        CMainFrame frame(recent);
        CRecordList records;
        QList<CRecordNotes> notes;
        CTarvekView view(records, notes);
        QStringList bar;
        // The results list's row menu comes first, then each menu of the bar, then the bar's own
        // titles.
        QList<QStringList> lists{MenuTexts(*view.ResultList()->findChild<QMenu*>())};
        for (const QAction* pMenu : frame.menuBar()->actions()) {
            bar.append(pMenu->text());
            lists.append(MenuTexts(*pMenu->menu()));
        }
        lists.append(bar);
        // One row menu, five menus and the bar make 7.
        QCOMPARE(lists.size(), 7);
        for (const QStringList& texts : lists) {
            QSet<QChar> letters;
            for (const QString& strText : texts) {
                if (strText == QStringLiteral("-"))
                    continue;
                // The first '&' not followed by another '&' marks the letter: "E&xit" gives index
                // 1, so the letter is 'x'. Letters are compared in lower case, so "&Beside" and
                // "&beside" would clash.
                const qsizetype nAmp = strText.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
                QVERIFY2(nAmp >= 0, qPrintable(strText));
                const QChar letter = strText[nAmp + 1].toLower();
                QVERIFY2(!letters.contains(letter), qPrintable(strText));
                letters.insert(letter);
            }
        }
    }

    void everyCommandHasItsKeyPromptAndToolTip_data()
    {
        // One row per action, found by object name: its shortcut, status-bar prompt and tool tip.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("tip");
        // An empty QKeySequence in any row means the action must have no shortcut.
        QTest::newRow("open") << "fileOpen" << QKeySequence("Ctrl+O") << "Open an existing document"
                              << "Open";
        QTest::newRow("merge") << "fileMerge" << QKeySequence("Ctrl+M")
                               << "Put recordings into a motion-capture trial: one C3D file with the trial's "
                                  "points and the recording's channels"
                               << "Merge into Trial";
        QTest::newRow("cancel") << "fileCancel" << QKeySequence("Esc")
                                << "Stop converting: abandon the file in progress and the files waiting"
                                << "Cancel";
        QTest::newRow("clear list") << "editClearList" << QKeySequence("Ctrl+L")
                                    << "Remove every row from the results list"
                                    << "Clear List";
        QTest::newRow("beside") << "optionsBeside" << QKeySequence()
                                << "Write each C3D file beside its recording"
                                << "Beside Each Recording";
        QTest::newRow("one folder") << "optionsFolder" << QKeySequence()
                                    << "Write every C3D file to one folder of your choice"
                                    << "One Folder";
        QTest::newRow("calibrated")
            << "optionsCalibrated" << QKeySequence()
            << "Write calibrated values in units, with event markers, instead of raw counts"
            << "Calibrated Values";
        QTest::newRow("keep extensions")
            << "optionsKeepExtensions" << QKeySequence()
            << "Name each C3D file after the whole recording name: SAMPLE.WDH gives SAMPLE.WDH.c3d"
            << "Keep Extensions";
        QTest::newRow("exit") << "appExit" << QKeySequence()
                              << "Quit the application; prompts to save documents"
                              << "Exit";
        QTest::newRow("toolbar") << "viewToolBar" << QKeySequence() << "Show or hide the toolbar"
                                 << "Toggle ToolBar";
        QTest::newRow("status bar") << "viewStatusBar" << QKeySequence() << "Show or hide the status bar"
                                    << "Toggle StatusBar";
        QTest::newRow("help topics") << "helpFinder" << QKeySequence() << "List Help topics"
                                     << "Help Topics";
        QTest::newRow("help") << "help" << QKeySequence("F1") << "Display help for current task or command"
                              << "Help";
        QTest::newRow("context help") << "contextHelp" << QKeySequence("Shift+F1")
                                      << "Display help for clicked on buttons, menus and windows"
                                      << "Help";
        QTest::newRow("home page") << "homePage" << QKeySequence()
                                   << "Go to the Quorlane Home Page\tBrenic Home Page"
                                   << "Brenic Home Page";
        QTest::newRow("about") << "appAbout" << QKeySequence()
                               << "Display program information, version number and copyright"
                               << "About";
        QTest::newRow("next pane") << "nextPane" << QKeySequence("F6") << "Switch to the next window pane"
                                   << "Next Pane";
        QTest::newRow("previous pane")
            << "prevPane" << QKeySequence("Shift+F6") << "Switch back to the previous window pane"
            << "Previous Pane";
    }
    void everyCommandHasItsKeyPromptAndToolTip()
    {
        QFETCH(QString, name);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, prompt);
        QFETCH(QString, tip);
        CRecentFileList recent;
        CMainFrame frame(recent);
        const QList<QAction*> actions = frame.findChildren<QAction*>(name);
        // Exactly one action per name, so object names are unique within the window.
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions[0]->shortcut(), keys);
        QCOMPARE(actions[0]->statusTip(), prompt);
        // Without a tool tip of its own, an action shows its text.
        QCOMPARE(actions[0]->toolTip(), tip);
        // Every command has What's This text except the two pane commands, whose names end in
        // "Pane".
        QVERIFY(!actions[0]->whatsThis().isEmpty() || name.endsWith("Pane"));
    }

    // One action per command, shared by the menu and the button.
    void theToolbarSharesTheMenuActions()
    {
        CRecentFileList recent;
        CMainFrame frame(recent);
        const QToolBar* pToolBar = frame.findChild<QToolBar*>(QStringLiteral("toolBar"));
        QVERIFY(pToolBar);
        const QList<QAction*> buttons = pToolBar->actions();
        // Open, Cancel, a separator, About and context Help.
        QCOMPARE(buttons.size(), 5);
        // The same QAction objects as the menu items, so a command is enabled or disabled in both
        // places at once.
        QCOMPARE(buttons[0], frame.findChild<QAction*>(QStringLiteral("fileOpen")));
        QCOMPARE(buttons[1], frame.findChild<QAction*>(QStringLiteral("fileCancel")));
        QVERIFY(buttons[2]->isSeparator());
        QCOMPARE(buttons[3], frame.findChild<QAction*>(QStringLiteral("appAbout")));
        QCOMPARE(buttons[4], frame.findChild<QAction*>(QStringLiteral("contextHelp")));
        QVERIFY(frame.menuBar()->actions()[0]->menu()->actions().contains(buttons[0]));
        QVERIFY(frame.menuBar()->actions()[0]->menu()->actions().contains(buttons[1]));
        // Every button except the separator has an icon at 16 x 16.
        for (const QAction* pButton : {buttons[0], buttons[1], buttons[3], buttons[4]})
            QVERIFY(!pButton->icon().pixmap(16, 16).isNull());
        // The application icon has a 32 x 32 image.
        QVERIFY(!LoadAppIcon().pixmap(32, 32).isNull());
    }

    void theStatusBarShowsItsIdleTextAndIndicators()
    {
        CRecentFileList recent;
        CMainFrame frame(recent);
        QStringList texts;
        for (const QLabel* pLabel : frame.statusBar()->findChildren<QLabel*>())
            texts.append(pLabel->text());
        // The status bar's labels in child order: the prompt, an empty label, then the four
        // indicators.
        QCOMPARE(texts, (QStringList{"For Help, press F1", "", "CAP", "NUM", "SCRL", "CAL"}));
        // A new window has no document name yet.
        QCOMPARE(frame.windowTitle(), QStringLiteral("Untitled - Tarvek"));
    }

    // The progress bar counts the files done and moves within the one in progress.
    void theStatusBarFollowsARunAndTheOptions()
    {
        CRecentFileList recent;
        CMainFrame frame(recent);
        frame.show();
        const QLabel* pText = frame.statusBar()->findChildren<QLabel*>().constFirst();
        const auto* pProgress = frame.statusBar()->findChild<QProgressBar*>(QStringLiteral("progress"));
        QAction* pCancel = frame.findChild<QAction*>(QStringLiteral("fileCancel"));
        QVERIFY(!pProgress->isVisible());

        // A note first, to show that progress takes its place.
        frame.ShowNote(QStringLiteral("Converted 3 of 3 files"));
        frame.ShowProgress(37, 200, QStringLiteral("/data/session 4/trial037.wdq"));
        // Only the file name is shown, not its folder.
        QCOMPARE(pText->text(), QStringLiteral("Converting 37 of 200: trial037.wdq"));
        // The text is in the bar's own label, not a temporary status-bar message.
        QVERIFY(pText->isVisible() && frame.statusBar()->currentMessage().isEmpty());
        QVERIFY(pProgress->isVisible() && pCancel->isEnabled());
        // The expected values agree with (files done plus the part of the current file) out of the
        // total, scaled to 1000 and rounded down: 36/200 gives 180, 36.5/200 gives 182.5, so 182,
        // and with the half file kept, 36.5/400 gives 91.25, so 91.
        QCOMPARE(pProgress->value(), 180);
        frame.ShowFileProgress(1, 2);
        QCOMPARE(pProgress->value(), 182);
        frame.ShowProgress(37, 400, QStringLiteral("/data/session 4/trial037.wdq"));
        QCOMPARE(pProgress->value(), 91);

        // Going idle brings back the help prompt, hides the bar and disables Cancel.
        frame.ShowIdle();
        QCOMPARE(pText->text(), QStringLiteral("For Help, press F1"));
        QVERIFY(!pProgress->isVisible() && !pCancel->isEnabled());

        // The last label is CAL, enabled only while calibrated values are chosen.
        const QLabel* pCal = frame.statusBar()->findChildren<QLabel*>().constLast();
        QVERIFY(!pCal->isEnabled());
        // A folder with an ampersand in its name, and calibrated values on.
        frame.ShowOptions({QStringLiteral("/out/R&D"), true});
        QVERIFY(pCal->isEnabled());
        QVERIFY(frame.findChild<QAction*>(QStringLiteral("optionsCalibrated"))->isChecked());
        QAction* pFolder = frame.findChild<QAction*>(QStringLiteral("optionsFolder"));
        QVERIFY(pFolder->isChecked());
        // The action text doubles the '&' so it is not read as a mnemonic; the label and tool tip
        // keep it single.
        QCOMPARE(pFolder->text(), QStringLiteral("In One &Folder: /out/R&&D..."));
        const auto* pOutput = frame.statusBar()->findChild<CElidedLabel*>(QStringLiteral("outputFolder"));
        QVERIFY(pOutput->isVisible());
        QCOMPARE(pOutput->text(), QStringLiteral("Output: /out/R&D"));
        QCOMPARE(pOutput->toolTip(), QStringLiteral("In One Folder: every C3D file goes to /out/R&D"));
        // Default options mean beside each recording, not calibrated, and no output label.
        frame.ShowOptions({});
        QVERIFY(frame.findChild<QAction*>(QStringLiteral("optionsBeside"))->isChecked());
        QVERIFY(!pCal->isEnabled());
        QVERIFY(!pOutput->isVisible());
    }

    // A note stays until the next command; a menu's prompt only covers it for a while. One
    // too long for the bar loses its end, and its tool tip has it whole.
    void aNoteStaysUntilTheNextCommandAndShowsWholeInItsToolTip()
    {
        CRecentFileList recent;
        CMainFrame frame(recent);
        // 400 pixels is too narrow for the warning, so the label has to cut it short.
        frame.resize(400, 300);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto* pText = frame.statusBar()->findChild<CElidedLabel*>(QStringLiteral("message"));
        const QString strWarning = QStringLiteral(
            "trial07.wdq: The file holds 40 of the 80 samples per channel that its header gives");
        frame.ShowNote(strWarning);
        QCOMPARE(frame.GetMessageText(), strWarning);
        QVERIFY(pText->IsElided());
        // The shown text ends with the ellipsis character, while GetMessageText still gives the
        // whole note.
        QVERIFY(pText->GetShownText().endsWith(QChar(0x2026)));
        // A tool-tip event is sent straight to a point inside the label. QTRY_COMPARE waits
        // because the tip can appear on a later pass of the event loop.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), pText->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(pText, &help);
        QTRY_COMPARE(QToolTip::text(), strWarning);
        QToolTip::hideText();

        // Hovering a menu item sends this event; its prompt hides the note, and an empty one
        // brings it back unchanged.
        QStatusTipEvent prompt(QStringLiteral("Open an existing document"));
        QCoreApplication::sendEvent(&frame, &prompt);
        QVERIFY(!pText->isVisible());
        QStatusTipEvent away{QString()};
        QCoreApplication::sendEvent(&frame, &away);
        QVERIFY(pText->isVisible());
        QCOMPARE(frame.GetMessageText(), strWarning);

        // Any command clears the note; toggling the toolbar is one that changes nothing else under
        // test.
        frame.findChild<QAction*>(QStringLiteral("viewToolBar"))->trigger();
        QCOMPARE(frame.GetMessageText(), QStringLiteral("For Help, press F1"));
    }

    void theViewMenuShowsAndHidesTheBars()
    {
        CRecentFileList recent;
        CMainFrame frame(recent);
        frame.show();
        QAction* pToolBar = frame.findChild<QAction*>(QStringLiteral("viewToolBar"));
        QAction* pStatusBar = frame.findChild<QAction*>(QStringLiteral("viewStatusBar"));
        // Both bars start shown, and their actions checked.
        QVERIFY(pToolBar->isChecked() && pStatusBar->isChecked());
        pToolBar->trigger();
        pStatusBar->trigger();
        // Triggering each action hides its bar; triggering the toolbar's again shows it and checks
        // the action again.
        QVERIFY(!frame.findChild<QToolBar*>()->isVisible());
        QVERIFY(!frame.statusBar()->isVisible());
        pToolBar->trigger();
        QVERIFY(frame.findChild<QToolBar*>()->isVisible());
        QVERIFY(pToolBar->isChecked());
    }

    void helpTopicsAndF1OpenTheHelpPage()
    {
        CRecentFileList recent;
        CMainFrame frame(recent);
        frame.show();
        frame.findChild<QAction*>(QStringLiteral("helpFinder"))->trigger();
        // The window is created by the first request.
        CHelpWindow* pHelp = frame.GetHelpWindow();
        QVERIFY(pHelp && pHelp->isVisible());
        QCOMPARE(pHelp->documentTitle(), QStringLiteral("Tarvek Help"));
        // The page holds the help text, such as the message it explains.
        QVERIFY(pHelp->toPlainText().contains("Could not open source file"));
        pHelp->close();
        frame.findChild<QAction*>(QStringLiteral("help"))->trigger();
        // F1 shows the same window again after it was closed, rather than making a new one.
        QCOMPARE(frame.GetHelpWindow(), pHelp);
        QVERIFY(pHelp->isVisible());
    }

    void shiftF1EntersClickForHelpMode()
    {
        CRecentFileList recent;
        CMainFrame frame(recent);
        frame.show();
        // Shift+F1 enters What's This mode and puts its prompt in the status bar; leaving the mode
        // clears it.
        frame.findChild<QAction*>(QStringLiteral("contextHelp"))->trigger();
        QVERIFY(QWhatsThis::inWhatsThisMode());
        QCOMPARE(frame.statusBar()->currentMessage(),
                 QStringLiteral("Select an object on which to get Help"));
        QWhatsThis::leaveWhatsThisMode();
        QVERIFY(frame.statusBar()->currentMessage().isEmpty());
    }

    // The build's address when it has one; else the README that came with the program.
    void theHomePageIsTheAddressOrElseTheInstalledReadme()
    {
        CScratchDir dir;
        std::filesystem::create_directory(dir.Path("share"));
        const QString strReadme = QString::fromStdString(dir.Write("share/README.md", {'#'}));
        // Never created: a candidate that does not exist.
        const QString strMissing = QString::fromStdString(dir.Path("bin/../doc/README.md"));
        // A non-empty address wins over any README.
        QCOMPARE(FindHomePage(QStringLiteral("https://example.org/tarvek"), {strReadme}),
                 QUrl(QStringLiteral("https://example.org/tarvek")));
        // With no address, the first candidate that exists as a file is used; a missing path is
        // skipped and a folder is refused, and with nothing found the result is an empty QUrl.
        QCOMPARE(FindHomePage(QString(), {strMissing, strReadme}), QUrl::fromLocalFile(strReadme));
        QCOMPARE(FindHomePage(QString(), {strMissing}), QUrl());
        // A folder of that name is no README.
        QCOMPARE(FindHomePage(QString(), {QString::fromStdString(dir.Path("share"))}), QUrl());

        // This build was given no address, and looks where its installation puts the README
        // first: beside the program in the Windows folder, in the documentation tree elsewhere.
        QCOMPARE(GetHomePageAddress(), QString());
#ifdef Q_OS_WIN
        const QString strInstalled = QStringLiteral("/README.md");
#else
        const QString strInstalled = QStringLiteral("/../share/doc/tarvek/README.md");
#endif
        // cleanPath folds the ".." so the two paths compare as text.
        QCOMPARE(GetReadmePlaces().constFirst(),
                 QDir::cleanPath(QCoreApplication::applicationDirPath() + strInstalled));

        CTestRun run;
        QVERIFY(run.App().InitInstance({}));
        run.Frame().findChild<QAction*>(QStringLiteral("homePage"))->trigger();
        // With no home page at all the window shows an address box instead of calling the
        // launcher; otherwise the launcher is given exactly that URL.
        if (GetHomePage().isEmpty())
            QVERIFY(run.Frame().GetAddressBox());
        else
            QCOMPARE(run.m_launcher.m_urls, QList<QUrl>{GetHomePage()});
    }

    // A command that cannot start a program says so in a box that does not block, with
    // the address or path to copy.
    void aCommandThatCannotLaunchAnythingOffersTheAddressToCopy()
    {
        CTestRun run;
        const QString strA = run.Write("a.wdq");
        QVERIFY(run.App().InitInstance({}));
        run.App().OpenDocumentFiles({strA});
        QVERIFY(run.WaitUntilIdle());
        // Set after loading, so only the commands below see a launcher that starts nothing.
        run.m_launcher.m_bLaunches = false;

        run.List().setCurrentIndex(run.List().model()->index(0, 0));
        run.List().findChild<QAction*>(QStringLiteral("openContainingFolder"))->trigger();
        const QString strFolder = QDir::toNativeSeparators(QFileInfo(strA).absolutePath());
        // The launcher was still asked, with the folder as a local-file URL.
        QCOMPARE(run.m_launcher.m_urls, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(strA).absolutePath())});
        CAddressBox* pBox = run.Frame().GetAddressBox();
        // The box is not modal, so the test goes on without InspectNextModal.
        QVERIFY(pBox && pBox->isVisible() && !pBox->isModal());
        QCOMPARE(pBox->windowTitle(), QStringLiteral("Tarvek"));
        QCOMPARE(pBox->GetText(),
                 QStringLiteral("No file manager could be started to show the folder. Its path:"));
        // The path is shown with native separators.
        QCOMPARE(pBox->findChild<QLineEdit*>(QStringLiteral("address"))->text(), strFolder);
        // Cleared first, so text left from before cannot pass the check.
        QGuiApplication::clipboard()->clear();
        pBox->findChild<QPushButton*>(QStringLiteral("copy"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), strFolder);

        // The home page: its address, or the README's path, or where the README belongs.
        QPointer<CAddressBox> pFolderBox = pBox;
        run.Frame().findChild<QAction*>(QStringLiteral("homePage"))->trigger();
        QTRY_VERIFY(!pFolderBox);
        pBox = run.Frame().GetAddressBox();
        QVERIFY(pBox && pBox->isVisible());
        const QUrl home = GetHomePage();
        // Three cases: no home page shows where the README belongs, a local README shows its path,
        // and an address is shown as it is.
        QCOMPARE(pBox->GetAddress(), home.isEmpty() ? QDir::toNativeSeparators(GetReadmePlaces().constFirst())
                                     : home.isLocalFile() ? QDir::toNativeSeparators(home.toLocalFile())
                                                          : home.toString());
        // The folder command always called the launcher; the home page calls it only when there is
        // one.
        QCOMPARE(run.m_launcher.m_urls.size(), home.isEmpty() ? 1 : 2);
    }

    // What the program asks of the desktop goes to Qt's desktop services.
    void theDesktopLauncherHandsAddressesToTheDesktop()
    {
        CUrlCatcher catcher;
        // Urls with the https scheme now go to the catcher's Open slot instead of the desktop. The
        // handler is removed before the check, so a failed comparison cannot leave it in place.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
        CDesktopLauncher launcher;
        QVERIFY(launcher.OpenUrl(QUrl(QStringLiteral("https://example.org/"))));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.m_urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/"))});
    }

    // The end of a batch with failures: a table to sort, copy, and find in the list.
    void theSummaryOfABatchIsATableToSortCopyAndFindInTheList()
    {
        CScratchDir dir;
        QSettings settings(QString::fromStdString(dir.Path("settings.ini")), QSettings::IniFormat);
        // Each row lists the source, the result, its messages, its record number in the list, and
        // whether it failed.
        const CBatchSummary summary{
            QStringLiteral("2 of 5 files could not be converted"),
            {{"/d/b.wdq",
              "Could not open source file",
              {"Error in Sampling Rate", "Could not open file /d/b.wdq"},
              1,
              true},
             {"/d/a.wdq",
              "Converted",
              {"The file holds 40 of the 80 samples per channel that its header gives"},
              3,
              false},
             {"/d/c.wdq", "The file could not be found", {"The selected file could not be found"}, 4, true}}};
        auto dialog = std::make_unique<CSummaryDlg>(summary, settings);
        dialog->show();
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("summaryText"))->text(), summary.m_strText);
        // The dialog can be resized from its corner.
        QVERIFY(dialog->isSizeGripEnabled());

        // In the batch's order, then by result.
        const QString strHeadings = QStringLiteral("File\tResult\tMessage\n");
        const QString strB = QStringLiteral(
            "/d/b.wdq\tCould not open source file\tError in Sampling Rate; Could not open file "
            "/d/b.wdq\n");
        const QString strA = QStringLiteral(
            "/d/a.wdq\tConverted\tThe file holds 40 of the 80 samples per channel that its header gives\n");
        const QString strC =
            QStringLiteral("/d/c.wdq\tThe file could not be found\tThe selected file could not be found\n");
        // Unsorted, the rows keep the batch's order. Fields are tab-separated, a row's messages
        // are joined by "; ", and a headings line comes first.
        QCOMPARE(dialog->GetTableText(), strHeadings + strB + strA + strC);
        // Sorting on the result column, descending: "The file..." comes before "Could not...",
        // which comes before "Converted", since 'T' is after 'C' and "Cou" is after "Con".
        dialog->Table()->header()->setSortIndicator(1, Qt::DescendingOrder);
        QCOMPARE(dialog->GetTableText(), strHeadings + strC + strB + strA);
        QGuiApplication::clipboard()->clear();
        // Copy puts the table on the clipboard as it is currently sorted.
        dialog->findChild<QPushButton*>(QStringLiteral("copy"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), strHeadings + strC + strB + strA);

        // "Select in List": the files that failed, in the list's order.
        QCOMPARE(dialog->GetRecordsToSelect(), (QList<int>{1, 4}));
        dialog->findChild<QPushButton*>(QStringLiteral("selectInList"))->click();
        // The button ends the dialog with its own result code, not plain Accepted.
        QCOMPARE(dialog->result(), CSummaryDlg::kSelectInList);

        // Its size is kept.
        dialog = std::make_unique<CSummaryDlg>(summary, settings);
        dialog->show();
        // Shrunk by 30 x 40 and then rejected: the size is kept even when the dialog is closed
        // that way.
        dialog->resize(dialog->size() - QSize(30, 40));
        const QSize szChosen = dialog->size();
        dialog->reject();
        dialog = std::make_unique<CSummaryDlg>(summary, settings);
        // The new dialog has the kept size before it is shown.
        QCOMPARE(dialog->size(), szChosen);
    }

    // The application's part: the rows, and the list's selection when asked for.
    void aBatchSummarySelectsItsRowsInTheListWhenAsked()
    {
        CTestRun run;
        // Two good recordings, one of three bytes that cannot be read, and one path that was never
        // written.
        const QStringList files{run.Write("a.wdq"), run.Write("bad.wdq", {1, 2, 3}), run.Write("c.wdq"),
                                run.Path("gone.wdq")};
        QVERIFY(run.App().InitInstance({}));
        // A file opened first takes record 0, so the batch's records start at 1 and the summary's
        // numbers are not just batch positions.
        run.App().OpenDocumentFiles({run.Write("before.wdq")});
        QVERIFY(run.WaitUntilIdle());
        run.m_sink.m_bSelectInList = true;
        run.App().OpenDocumentFiles(files);
        QVERIFY(run.WaitUntilIdle());

        QCOMPARE(run.m_sink.m_batchSummaries.size(), 1);
        const CBatchSummary& summary = run.m_sink.m_batchSummaries[0];
        // The count covers the batch alone, not the file opened before it.
        QCOMPARE(summary.m_strText, QStringLiteral("2 of 4 files could not be converted"));
        // Only the failures get rows, in the batch's order: bad.wdq at record 2 and gone.wdq at
        // record 4.
        QCOMPARE(summary.m_rows.size(), 2);
        QCOMPARE(summary.m_rows[0].m_strSource, files[1]);
        QCOMPARE(summary.m_rows[0].m_nRecord, 2);
        QCOMPARE(summary.m_rows[1].m_strResult, QStringLiteral("The file could not be found"));
        QCOMPARE(summary.m_rows[1].m_nRecord, 4);
        // With m_bSelectInList set, the sink answers with the failed records, and the list selects
        // those rows.
        QCOMPARE(run.List().SelectedRows(), (QList<int>{2, 4}));
    }

    void theAboutDialogShowsTheVersionLicenceAndIcon()
    {
        CTestRun run;
        QVERIFY(run.App().InitInstance({}));
        bool bSeen = false;
        // Set up before the trigger, because the About box runs modally and the trigger returns
        // only after the timer has closed it.
        InspectNextModal([&bSeen](QWidget* pDialog) {
            bSeen = true;
            QCOMPARE(pDialog->windowTitle(), QStringLiteral("About Tarvek"));
            const QLabel* pVersion = pDialog->findChild<QLabel*>(QStringLiteral("version"));
            QVERIFY(pVersion);
            QCOMPARE(pVersion->text(), QStringLiteral("Tarvek Version 1.0.0.2"));
            bool bIcon = false;
            bool bLicence = false;
            for (const QLabel* pLabel : pDialog->findChildren<QLabel*>()) {
                // Any label with a pixmap counts as the icon, and any label with the licence name
                // as the licence.
                bIcon = bIcon || !pLabel->pixmap().isNull();
                bLicence = bLicence || pLabel->text().contains(QStringLiteral("MIT License"));
            }
            QVERIFY(bIcon);
            QVERIFY(bLicence);
            const QList<QPushButton*> buttons = pDialog->findChildren<QPushButton*>();
            // OK is the only button, and the default one.
            QCOMPARE(buttons.size(), 1);
            QCOMPARE(buttons[0]->text(), QStringLiteral("OK"));
            QVERIFY(buttons[0]->isDefault());
        });
        run.Frame().findChild<QAction*>(QStringLiteral("appAbout"))->trigger();
        // bSeen shows the box was actually shown and inspected, not merely that the trigger
        // returned.
        QVERIFY(bSeen);
    }

    // The recorder's other names for the format come second, under their own filter.
    void theFileDialogOffersWdqFilesFirstAndSeveralAtATime()
    {
        QFileDialog dialog;
        // Qt's own dialog, so its child widgets exist under the object names found below.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        CFileDialogChooser::SetUpDialog(dialog);
        QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
        const QComboBox* pTypes = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(pTypes);
        // WDQ first and current, then every recording extension, C3D, and all files.
        QCOMPARE(pTypes->count(), 4);
        QCOMPARE(pTypes->itemText(0), QStringLiteral("WDQ Files (*.wdq)"));
        QCOMPARE(pTypes->itemText(1), QStringLiteral("All Recordings (*.wdq *.wdh *.whc)"));
        QCOMPARE(pTypes->itemText(2), QStringLiteral("C3D Files (*.c3d)"));
        QCOMPARE(pTypes->itemText(3), QStringLiteral("All Files (*.*)"));
        QCOMPARE(pTypes->currentIndex(), 0);

        // What each filter shows of a folder, upper-case names included.
        CScratchDir dir;
        // Names in mixed case, one with no extension; their contents do not matter.
        for (const char* pszName : {"a.wdq", "B.WDQ", "c.WDH", "d.whc", "e.txt", "f", "g.c3d", "H.C3D"})
            dir.Write(pszName, {});
        dialog.setDirectory(QString::fromStdString(dir.Path("")));
        const auto* pView = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        QVERIFY(pView);
        // The names the view lists, sorted case-sensitively, so upper-case names come first.
        auto shown = [pView] {
            QStringList names;
            for (int i = 0; i < pView->model()->rowCount(pView->rootIndex()); ++i)
                names.append(pView->model()->index(i, 0, pView->rootIndex()).data().toString());
            names.sort();
            return names;
        };
        // QTRY_COMPARE waits because the dialog reads the folder after the call returns. Filters
        // match names in either case.
        QTRY_COMPARE(shown(), (QStringList{"B.WDQ", "a.wdq"}));
        dialog.selectNameFilter(dialog.nameFilters()[1]);
        QTRY_COMPARE(shown(), (QStringList{"B.WDQ", "a.wdq", "c.WDH", "d.whc"}));
        dialog.selectNameFilter(dialog.nameFilters()[2]);
        QTRY_COMPARE(shown(), (QStringList{"H.C3D", "g.c3d"}));
        dialog.selectNameFilter(dialog.nameFilters()[3]);
        // "*.*" also lists "f", a name without a dot.
        QTRY_COMPARE(shown(),
                     (QStringList{"B.WDQ", "H.C3D", "a.wdq", "c.WDH", "d.whc", "e.txt", "f", "g.c3d"}));
    }

    void everyMessageIsAModalBoxTitledTarvek_data()
    {
        // Each message kind with the standard box icon it must produce.
        QTest::addColumn<EMessageIcon>("kind");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::newRow("warning") << EMessageIcon::Warning << QMessageBox::Warning;
        QTest::newRow("error") << EMessageIcon::Error << QMessageBox::Critical;
        QTest::newRow("information") << EMessageIcon::Information << QMessageBox::Information;
    }
    void everyMessageIsAModalBoxTitledTarvek()
    {
        QFETCH(EMessageIcon, kind);
        QFETCH(QMessageBox::Icon, icon);
        CTestRun run;
        QVERIFY(run.App().InitInstance({}));
        // A real box sink, apart from the recording sink the run uses, parented to the main
        // window.
        CMessageBoxSink sink(run.App().GetSettings());
        sink.SetMainFrame(&run.Frame());
        bool bSeen = false;
        InspectNextModal([&](QWidget* pModal) {
            bSeen = true;
            auto* pBox = qobject_cast<QMessageBox*>(pModal);
            QVERIFY(pBox);
            QCOMPARE(pBox->windowTitle(), QStringLiteral("Tarvek"));
            QCOMPARE(pBox->text(), QStringLiteral("Error in Sampling Rate"));
            QCOMPARE(pBox->icon(), icon);
            QCOMPARE(pBox->standardButtons(), QMessageBox::Ok);
            QCOMPARE(pBox->parentWidget(), &run.Frame());
        });
        // Blocks in the box until the timer has inspected and accepted it.
        sink.ShowMessage("Error in Sampling Rate", kind);
        QVERIFY(bSeen);
    }

private:
    // Lives as long as the test object, so the default-settings path stays valid for every test.
    CScratchDir m_scratch;
};

// Creates the application object and runs each private slot in turn. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
