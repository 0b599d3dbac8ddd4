/*
 * Builds the main window's actions, menus, toolbar and status bar, and passes commands on through
 * its ...Requested members, RecentFileRequested and FilesDropped rather than carrying them out
 * itself. Run progress lives in m_nNumber, m_nTotal and m_fFileDone: ShowProgress or ShowBusy
 * start a run, ShowFileProgress refines the current file, and ShowIdle ends it, with zero in
 * m_nNumber meaning idle. A note set by ShowNote stays in the message label until an action clears
 * it while idle. An application-wide event filter keeps the lock-key indicators current and shows
 * the context-help prompt.
 */
#include "ui/CMainFrame.h"

#include "ui/AppIcons.h"
#include "ui/CAddressBox.h"
#include "ui/CConversionOptions.h"
#include "ui/CElidedLabel.h"
#include "ui/CHelpWindow.h"
#include "ui/CRecentFileList.h"
#include "ui/CResultsList.h"
#include "ui/CTarvekView.h"
#include "ui/KeyLockState.h"
#include "ui/MakeCommand.h"
#include "ui/RecordingFiles.h"

#include <QActionGroup>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWhatsThis>

#include <algorithm>

namespace {

const QString kIdleText = QStringLiteral("For Help, press F1");
const QString kContextHelpPrompt = QStringLiteral("Select an object on which to get Help");
const QString kRecentFilePrompt = QStringLiteral("Open this document");
const QString kGeometryKey = QStringLiteral("Window/Geometry");

// Keeps only local files; any other URLs in the drop are ignored.
QStringList LocalFiles(const QMimeData* pData)
{
    QStringList paths;
    for (const QUrl& url : pData->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

// Recordings, C3D files and folders that may hold recordings; the application looks into
// the folders.
bool HasFilesToOpen(const QStringList& paths)
{
    return std::any_of(paths.begin(), paths.end(), [](const QString& strPath) {
        // One openable path is enough, so a mixed drop is still accepted and all its local paths
        // are handed on.
        return IsRecordingName(strPath) || IsC3dName(strPath) || QFileInfo(strPath).isDir();
    });
}

QString EscapeAmpersands(QString strText)
{
    // Menu text reads & as a mnemonic marker; doubling it makes a path such as "R&D" show as
    // written.
    return strText.replace(u'&', QStringLiteral("&&"));
}

} // namespace

CMainFrame::CMainFrame(const CRecentFileList& recentFiles, QWidget* pParent)
    : QMainWindow(pParent), m_recentFiles(recentFiles)
{
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    EnableDocking();

    setAcceptDrops(true);
    setWindowIcon(LoadAppIcon());
    OnUpdateFrameTitle(tr("Untitled"));
    // A new window's usual size; the view shrinks it to fit its form.
    if (const QScreen* pScreen = QGuiApplication::primaryScreen())
        resize(pScreen->availableSize() * 3 / 4);
    // Installed on the application, not just this window, so key presses are seen whichever widget
    // has focus.
    qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame()
{
    // OnHelpFinder creates the help window without a parent, so it is deleted here.
    delete m_pHelpWindow;
}

void CMainFrame::CreateActions()
{
    m_pFileOpen = MakeCommand(this, QStringLiteral("fileOpen"), tr("&Open..."),
                              QStringLiteral("Open an existing document\nOpen"),
                              tr("Open: choose one or more WDQ recordings and convert each to a C3D file "
                                 "beside it, or C3D files to see their channels and points."));
    m_pFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_pFileOpen->setIcon(LoadToolIcon(QStringLiteral("open")));
    connect(m_pFileOpen, &QAction::triggered, this, &CMainFrame::FileOpenRequested);

    m_pFileExportCsv = MakeCommand(
        this, QStringLiteral("fileExportCsv"), tr("&Export CSV..."),
        QStringLiteral("Write the values of the selected row's C3D file to CSV files\nExport CSV"),
        tr("Export CSV: write the analog channels of the selected row's C3D file to a CSV "
           "file of your choice (time and one column a channel), with its points and its "
           "events in CSV files beside it, for spreadsheets and scripts."));
    // Stays disabled until SetExportFile is given a non-empty path.
    m_pFileExportCsv->setEnabled(false);
    connect(m_pFileExportCsv, &QAction::triggered, this, &CMainFrame::ExportCsvRequested);
    m_pFileMerge =
        MakeCommand(this, QStringLiteral("fileMerge"), tr("&Merge into Trial..."),
                    QStringLiteral("Put recordings into a motion-capture trial: one C3D file with the "
                                   "trial's points and the recording's channels\nMerge into Trial"),
                    tr("Merge into Trial: choose a trial (a C3D file) and recordings; each recording's "
                       "channels are added to a copy of the trial, aligned in time and at the trial's "
                       "analog rate, written where the recording's C3D file would go."));
    m_pFileMerge->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(m_pFileMerge, &QAction::triggered, this, &CMainFrame::FileMergeRequested);

    m_pFileCancel =
        MakeCommand(this, QStringLiteral("fileCancel"), tr("&Cancel"),
                    QStringLiteral("Stop converting: abandon the file in progress and the files "
                                   "waiting\nCancel"),
                    tr("Cancel: stop converting. The file in progress is abandoned (its C3D file "
                       "is not written; an older one stays as it was) and the files still waiting "
                       "are dropped."));
    m_pFileCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    m_pFileCancel->setIcon(LoadToolIcon(QStringLiteral("cancel")));
    // Enabled only while ShowProgress or ShowBusy report work; ShowIdle disables it again.
    m_pFileCancel->setEnabled(false);
    connect(m_pFileCancel, &QAction::triggered, this, &CMainFrame::CancelRequested);

    m_pEditClearList =
        MakeCommand(this, QStringLiteral("editClearList"), tr("Clear &List"),
                    QStringLiteral("Remove every row from the results list\nClear List"),
                    tr("Clear List: empty the results list. Files and settings are not touched."));
    m_pEditClearList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(m_pEditClearList, &QAction::triggered, this, &CMainFrame::ClearListRequested);

    m_pOptionsBeside =
        MakeCommand(this, QStringLiteral("optionsBeside"), tr("&Beside Each Recording"),
                    QStringLiteral("Write each C3D file beside its recording\nBeside Each Recording"),
                    tr("Beside Each Recording: each C3D file goes to the folder of its "
                       "recording. This is the default."));
    connect(m_pOptionsBeside, &QAction::triggered, this, &CMainFrame::OutputBesideRequested);
    m_pOptionsFolder =
        MakeCommand(this, QStringLiteral("optionsFolder"), tr("In One &Folder..."),
                    QStringLiteral("Write every C3D file to one folder of your choice\nOne Folder"),
                    tr("In One Folder: choose a folder; every C3D file goes there, named after "
                       "its recording."));
    connect(m_pOptionsFolder, &QAction::triggered, this, &CMainFrame::OutputFolderRequested);
    // The group makes the two output choices exclusive; ShowOptions then sets both checks from the
    // options it is given.
    auto* pOutputGroup = new QActionGroup(this);
    for (QAction* pAction : {m_pOptionsBeside, m_pOptionsFolder}) {
        pAction->setCheckable(true);
        pOutputGroup->addAction(pAction);
    }
    m_pOptionsBeside->setChecked(true);

    m_pOptionsCalibrated =
        MakeCommand(this, QStringLiteral("optionsCalibrated"), tr("&Calibrated Values"),
                    QStringLiteral("Write calibrated values in units, with event markers, instead of raw "
                                   "counts\nCalibrated Values"),
                    tr("Calibrated Values: when checked, each C3D file holds the calibrated values in "
                       "floating point, with their units and the recording's event markers; when not, "
                       "the raw counts. CAL in the status bar shows that it is on."));
    m_pOptionsCalibrated->setCheckable(true);
    // triggered fires on user action only, not on setChecked, so ShowOptions setting the check
    // does not call CalibratedToggled again.
    connect(m_pOptionsCalibrated, &QAction::triggered, this, &CMainFrame::CalibratedToggled);

    m_pOptionsKeepExtensions =
        MakeCommand(this, QStringLiteral("optionsKeepExtensions"), tr("Keep &Extensions"),
                    QStringLiteral("Name each C3D file after the whole recording name: SAMPLE.WDH gives "
                                   "SAMPLE.WDH.c3d\nKeep Extensions"),
                    tr("Keep Extensions: when checked, each C3D file is named after the whole name of its "
                       "recording (SAMPLE.WDH gives SAMPLE.WDH.c3d), so that recordings of one name, such as "
                       "SAMPLE.WDQ, SAMPLE.WDH and SAMPLE.WHC, each get their own. When not, they share "
                       "SAMPLE.c3d, which belongs to the first of them by name; the others are refused."));
    m_pOptionsKeepExtensions->setCheckable(true);
    connect(m_pOptionsKeepExtensions, &QAction::triggered, this, &CMainFrame::KeepExtensionsToggled);

    m_pAppExit = MakeCommand(this, QStringLiteral("appExit"), tr("E&xit"),
                             QStringLiteral("Quit the application; prompts to save documents\nExit"),
                             tr("Exit: close Tarvek."));
    connect(m_pAppExit, &QAction::triggered, this, &QWidget::close);

    m_pViewToolBar = MakeCommand(this, QStringLiteral("viewToolBar"), tr("&Toolbar"),
                                 QStringLiteral("Show or hide the toolbar\nToggle ToolBar"),
                                 tr("Toolbar: show or hide the row of buttons."));
    m_pViewStatusBar = MakeCommand(this, QStringLiteral("viewStatusBar"), tr("&Status Bar"),
                                   QStringLiteral("Show or hide the status bar\nToggle StatusBar"),
                                   tr("Status Bar: show or hide the line at the bottom of the window."));
    // Both start checked because the toolbar and the status bar start visible.
    for (QAction* pAction : {m_pViewToolBar, m_pViewStatusBar}) {
        pAction->setCheckable(true);
        pAction->setChecked(true);
    }

    // F1 belongs to Help, which opens the same page; the menu shows it here.
    m_pHelpFinder = MakeCommand(this, QStringLiteral("helpFinder"), tr("&Help Topics\tF1"),
                                QStringLiteral("List Help topics\nHelp Topics"),
                                tr("Help Topics: open Tarvek's help page."));
    connect(m_pHelpFinder, &QAction::triggered, this, &CMainFrame::OnHelpFinder);

    m_pHelp = MakeCommand(this, QStringLiteral("help"), tr("Help"),
                          QStringLiteral("Display help for current task or command\nHelp"),
                          tr("Opens Tarvek's help page."));
    m_pHelp->setShortcut(QKeySequence(Qt::Key_F1));
    connect(m_pHelp, &QAction::triggered, this, &CMainFrame::OnHelpFinder);

    m_pContextHelp =
        MakeCommand(this, QStringLiteral("contextHelp"), tr("Help"),
                    QStringLiteral("Display help for clicked on buttons, menus and windows\nHelp"),
                    tr("Help: click it, then click a button, a menu item or the results "
                       "list to learn what it does."));
    m_pContextHelp->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    m_pContextHelp->setIcon(LoadToolIcon(QStringLiteral("context-help")));
    connect(m_pContextHelp, &QAction::triggered, this, &CMainFrame::OnContextHelp);

    m_pHomePage = MakeCommand(this, QStringLiteral("homePage"), tr("&Brenic Home Page"),
                              QStringLiteral("Go to the Quorlane Home Page\tBrenic Home Page"),
                              tr("Brenic Home Page: open Tarvek's home page in your browser, or its README "
                                 "where no home page is set."));
    connect(m_pHomePage, &QAction::triggered, this, &CMainFrame::HomePageRequested);

    m_pAppAbout =
        MakeCommand(this, QStringLiteral("appAbout"), tr("&About Tarvek..."),
                    QStringLiteral("Display program information, version number and copyright\nAbout"),
                    tr("About: show Tarvek's version."));
    m_pAppAbout->setIcon(LoadToolIcon(QStringLiteral("about")));
    connect(m_pAppAbout, &QAction::triggered, this, &CMainFrame::AboutRequested);

    // The results view is the only pane: both keys go to it.
    m_pNextPane = MakeCommand(this, QStringLiteral("nextPane"), tr("Next Pane"),
                              QStringLiteral("Switch to the next window pane\nNext Pane"), QString());
    m_pNextPane->setShortcut(QKeySequence(Qt::Key_F6));
    m_pPrevPane =
        MakeCommand(this, QStringLiteral("prevPane"), tr("Previous Pane"),
                    QStringLiteral("Switch back to the previous window pane\nPrevious Pane"), QString());
    m_pPrevPane->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
    for (QAction* pAction : {m_pNextPane, m_pPrevPane})
        connect(pAction, &QAction::triggered, this, &CMainFrame::OnNextPane);

    // Keys without a menu item.
    addActions({m_pHelp, m_pContextHelp, m_pNextPane, m_pPrevPane});

    // The outcome of a run stays in the status bar until the user does something else.
    for (QAction* pAction : findChildren<QAction*>())
        connect(pAction, &QAction::triggered, this, &CMainFrame::ClearNote);
}

void CMainFrame::CreateMenus()
{
    m_pFileMenu = menuBar()->addMenu(tr("&File"));
    m_pFileMenu->addAction(m_pFileOpen);
    m_pFileMenu->addAction(m_pFileMerge);
    m_pFileMenu->addAction(m_pFileExportCsv);
    m_pFileMenu->addAction(m_pFileCancel);
    // The two separators bracket the recent-file entries, which RebuildRecentFileMenu inserts
    // before the second one.
    m_pRecentBegin = m_pFileMenu->addSeparator();
    m_pRecentEnd = m_pFileMenu->addSeparator();
    m_pFileMenu->addAction(m_pAppExit);
    RebuildRecentFileMenu();
    // The menu is rebuilt each time the list reports a change.
    connect(&m_recentFiles, &CRecentFileList::Changed, this, &CMainFrame::RebuildRecentFileMenu);

    QMenu* pEditMenu = menuBar()->addMenu(tr("&Edit"));
    pEditMenu->addAction(m_pEditClearList);

    QMenu* pViewMenu = menuBar()->addMenu(tr("&View"));
    pViewMenu->addAction(m_pViewToolBar);
    pViewMenu->addAction(m_pViewStatusBar);

    QMenu* pOptionsMenu = menuBar()->addMenu(tr("&Options"));
    pOptionsMenu->addAction(m_pOptionsBeside);
    pOptionsMenu->addAction(m_pOptionsFolder);
    pOptionsMenu->addSeparator();
    pOptionsMenu->addAction(m_pOptionsKeepExtensions);
    pOptionsMenu->addSeparator();
    pOptionsMenu->addAction(m_pOptionsCalibrated);

    QMenu* pHelpMenu = menuBar()->addMenu(tr("&Help"));
    pHelpMenu->addAction(m_pHelpFinder);
    pHelpMenu->addSeparator();
    pHelpMenu->addAction(m_pHomePage);
    pHelpMenu->addAction(m_pAppAbout);
}

void CMainFrame::CreateToolBar()
{
    m_toolBar = new QToolBar(tr("Standard"), this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->addAction(m_pFileOpen);
    m_toolBar->addAction(m_pFileCancel);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_pAppAbout);
    m_toolBar->addAction(m_pContextHelp);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    connect(m_pViewToolBar, &QAction::toggled, m_toolBar, &QWidget::setVisible);
    // A two-way link: the menu check shows or hides the toolbar, and a toolbar hidden or shown any
    // other way updates the check.
    connect(m_toolBar, &QToolBar::visibilityChanged, m_pViewToolBar, &QAction::setChecked);
}

void CMainFrame::CreateStatusBar()
{
    m_statusBar = statusBar();
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    // The message label stretches and elides at its right end; permanent widgets sit to its right.
    m_pMessage = new CElidedLabel;
    m_pMessage->setObjectName(QStringLiteral("message"));
    m_pMessage->setText(kIdleText);
    m_statusBar->addWidget(m_pMessage, 1);
    // Middle elision keeps both ends of a long folder path visible.
    m_pOutputFolder = new CElidedLabel(nullptr, Qt::ElideMiddle);
    m_pOutputFolder->setObjectName(QStringLiteral("outputFolder"));
    m_pOutputFolder->setWhatsThis(tr("Output: the folder that every C3D file goes to (Options, In One "
                                     "Folder). Without it, each goes beside its recording."));
    m_pOutputFolder->hide();
    m_statusBar->addPermanentWidget(m_pOutputFolder);
    m_pCapsLock = new QLabel(QStringLiteral("CAP"));
    m_pNumLock = new QLabel(QStringLiteral("NUM"));
    m_pScrollLock = new QLabel(QStringLiteral("SCRL"));
    m_pCalibrated = new QLabel(QStringLiteral("CAL"));
    m_pCalibrated->setEnabled(false);
    m_pCalibrated->setWhatsThis(tr("CAL: Calibrated Values (Options menu) is on."));
    m_pProgress = new QProgressBar;
    m_pProgress->setObjectName(QStringLiteral("progress"));
    // The bar measures the whole run, not one file, in kProgressSteps units.
    m_pProgress->setRange(0, kProgressSteps);
    m_pProgress->setTextVisible(false);
    // Capped at four widths of "SCRL", so the bar does not take the message's room.
    m_pProgress->setMaximumWidth(m_pProgress->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) * 4);
    m_pProgress->hide();
    m_statusBar->addPermanentWidget(m_pProgress);
    for (QLabel* pIndicator : {m_pCapsLock, m_pNumLock, m_pScrollLock, m_pCalibrated}) {
        pIndicator->setAlignment(Qt::AlignCenter);
        // Each indicator gets the width of "SCRL" plus 8 pixels, so all four sit in equal boxes.
        pIndicator->setMinimumWidth(pIndicator->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8);
        m_statusBar->addPermanentWidget(pIndicator);
    }
    // Sets the initial states; the event filter keeps them current after this.
    UpdateKeyIndicators();

    connect(m_pViewStatusBar, &QAction::toggled, m_statusBar, &QWidget::setVisible);
}

void CMainFrame::EnableDocking()
{
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_toolBar->setMovable(true);
}

void CMainFrame::SetView(CTarvekView* pView)
{
    setCentralWidget(pView);
}

CTarvekView* CMainFrame::GetActiveView() const
{
    // Null when no view is set or the central widget is not a CTarvekView.
    return qobject_cast<CTarvekView*>(centralWidget());
}

void CMainFrame::OnUpdateFrameTitle(const QString& strDocTitle)
{
    setWindowTitle(strDocTitle + QStringLiteral(" - Tarvek"));
}

void CMainFrame::ShowNote(const QString& strText)
{
    m_strNote = strText;
    m_statusBar->clearMessage();
    // clearMessage first removes a temporary message, such as the context-help prompt, that would
    // cover the label; an empty note brings back the idle prompt.
    m_pMessage->setText(m_strNote.isEmpty() ? kIdleText : m_strNote);
}

QString CMainFrame::GetMessageText() const
{
    return m_pMessage->text();
}

void CMainFrame::ClearNote()
{
    // Acts only between runs and only when a note is shown, so an action taken during a run leaves
    // the progress text alone.
    if (m_nNumber == 0 && !m_strNote.isEmpty())
        ShowNote(QString());
}

void CMainFrame::ShowProgress(int nNumber, int nTotal, const QString& strSource)
{
    // Compared before m_nNumber is overwritten, so repeated calls for the same file keep that
    // file's partial progress.
    const bool bNewFile = nNumber != m_nNumber;
    // The note of the run before gives way to the progress.
    if (m_nNumber == 0) {
        m_strNote.clear();
        m_statusBar->clearMessage();
    }
    m_nNumber = nNumber;
    m_nTotal = nTotal;
    if (bNewFile)
        m_fFileDone = 0;
    m_pMessage->setText(
        tr("Converting %1 of %2: %3").arg(nNumber).arg(nTotal).arg(QFileInfo(strSource).fileName()));
    m_pFileCancel->setEnabled(true);
    m_pProgress->show();
    UpdateProgressBar();
}

void CMainFrame::ShowFileProgress(quint64 nDone, quint64 nTotal)
{
    // A file with a zero total counts as finished; 250 of 1000 gives 0.25.
    m_fFileDone = nTotal == 0 ? 1.0 : static_cast<double>(nDone) / static_cast<double>(nTotal);
    UpdateProgressBar();
}

void CMainFrame::ShowBusy(const QString& strText)
{
    if (m_nNumber == 0) {
        m_strNote.clear();
        m_statusBar->clearMessage();
    }
    // Busy work counts as a run of one file with nothing done, so the bar starts empty until
    // ShowFileProgress moves it.
    m_nNumber = 1;
    m_nTotal = 1;
    m_fFileDone = 0;
    m_pMessage->setText(strText);
    m_pFileCancel->setEnabled(true);
    m_pProgress->show();
    UpdateProgressBar();
}

void CMainFrame::SetExportFile(const QString& strPath)
{
    m_strExportFile = strPath;
    // An empty path means there is nothing to export and disables Export CSV.
    m_pFileExportCsv->setEnabled(!strPath.isEmpty());
}

void CMainFrame::ShowIdle()
{
    // Zero in m_nNumber marks idle; ClearNote and the next ShowProgress or ShowBusy depend on it.
    m_nNumber = 0;
    m_nTotal = 0;
    m_pMessage->setText(m_strNote.isEmpty() ? kIdleText : m_strNote);
    m_pFileCancel->setEnabled(false);
    // Any note from the run stays shown until an action clears it.
    m_pProgress->hide();
}

void CMainFrame::ShowOptions(const CConversionOptions& options)
{
    // A non-empty output folder means In One Folder; an empty one means beside each recording.
    const bool bFolder = !options.m_strOutputFolder.isEmpty();
    m_pOptionsBeside->setChecked(!bFolder);
    m_pOptionsFolder->setChecked(bFolder);
    // The menu text doubles & in the folder so it does not become a mnemonic; the status-bar label
    // below is plain text and takes the folder as it is.
    m_pOptionsFolder->setText(
        bFolder ? tr("In One &Folder: %1...").arg(EscapeAmpersands(options.m_strOutputFolder))
                : tr("In One &Folder..."));
    m_pOptionsKeepExtensions->setChecked(options.m_bKeepExtensions);
    m_pOptionsCalibrated->setChecked(options.m_bCalibrated);
    // The CAL indicator is greyed out rather than hidden when the option is off.
    m_pCalibrated->setEnabled(options.m_bCalibrated);
    m_pOutputFolder->setText(bFolder ? tr("Output: %1").arg(options.m_strOutputFolder) : QString());
    m_pOutputFolder->setToolTip(
        bFolder ? tr("In One Folder: every C3D file goes to %1").arg(options.m_strOutputFolder) : QString());
    m_pOutputFolder->setVisible(bFolder);
}

void CMainFrame::ShowAddressBox(const QString& strText, const QString& strAddress)
{
    // An open address box is closed before a new one takes its place in m_pAddressBox.
    if (m_pAddressBox)
        m_pAddressBox->close();
    m_pAddressBox = new CAddressBox(strText, strAddress, this);
    m_pAddressBox->show();
}

CAddressBox* CMainFrame::GetAddressBox() const
{
    return m_pAddressBox;
}

void CMainFrame::SaveState(QSettings& settings) const
{
    settings.setValue(kGeometryKey, saveGeometry());
    // The view's state is saved only while a view is set.
    if (const CTarvekView* pView = GetActiveView())
        pView->SaveState(settings);
}

void CMainFrame::RestoreState(const QSettings& settings)
{
    // A missing key yields an empty byte array, which restoreGeometry refuses, so the window keeps
    // the size set in the constructor.
    restoreGeometry(settings.value(kGeometryKey).toByteArray());
    if (CTarvekView* pView = GetActiveView())
        pView->RestoreState(settings);
}

void CMainFrame::UpdateProgressBar()
{
    // With no run there is nothing to show, and returning here also avoids dividing by zero.
    if (m_nTotal <= 0)
        return;
    // Adds the files already done to the current file's fraction and divides by the total: file 2
    // of 4 at half done gives (1 + 0.5) / 4 = 0.375 of the bar.
    const double fDone = (m_nNumber - 1 + m_fFileDone) / m_nTotal;
    m_pProgress->setValue(static_cast<int>(fDone * kProgressSteps));
}

void CMainFrame::UpdateKeyIndicators()
{
    // A lock state that cannot be read comes back empty and shows as off.
    m_pCapsLock->setEnabled(GetKeyLockState(EKeyLock::Caps).value_or(false));
    m_pNumLock->setEnabled(GetKeyLockState(EKeyLock::Num).value_or(false));
    m_pScrollLock->setEnabled(GetKeyLockState(EKeyLock::Scroll).value_or(false));
}

void CMainFrame::RebuildRecentFileMenu()
{
    // Deleting the old entries also takes them out of the menu before the new ones are inserted.
    qDeleteAll(m_recentActions);
    m_recentActions.clear();
    const QStringList& paths = m_recentFiles.Paths();
    // An empty list shows one disabled placeholder, so the section never stands empty.
    if (paths.isEmpty()) {
        QAction* pPlaceholder =
            MakeCommand(this, QStringLiteral("recentFile"), tr("Recent &File"), kRecentFilePrompt, QString());
        pPlaceholder->setEnabled(false);
        m_recentActions.append(pPlaceholder);
    }
    for (int i = 0; i < paths.size(); ++i) {
        QAction* pEntry = MakeCommand(
            this, QStringLiteral("recentFile%1").arg(i + 1),
            QStringLiteral("&%1 %2").arg(i + 1).arg(EscapeAmpersands(paths[i])), kRecentFilePrompt,
            IsC3dName(paths[i]) ? tr("Shows this file again.") : tr("Converts this file again."));
        // The signal carries the zero-based list index captured when the menu was built, not the
        // path, while the label counts from 1.
        connect(pEntry, &QAction::triggered, this, [this, i] { emit RecentFileRequested(i); });
        m_recentActions.append(pEntry);
    }
    // Inserted before the second separator, so the entries land between the two.
    m_pFileMenu->insertActions(m_pRecentEnd, m_recentActions);
}

CHelpWindow* CMainFrame::GetHelpWindow() const
{
    return m_pHelpWindow;
}

void CMainFrame::OnHelpFinder()
{
    // Created on first use and reused afterwards; each call shows it, raises it and brings it
    // forward.
    if (!m_pHelpWindow)
        m_pHelpWindow = new CHelpWindow;
    m_pHelpWindow->show();
    m_pHelpWindow->raise();
    m_pHelpWindow->activateWindow();
}

void CMainFrame::OnContextHelp()
{
    // Once the mode starts, the event filter posts the prompt in the status bar.
    QWhatsThis::enterWhatsThisMode();
}

void CMainFrame::OnNextPane()
{
    // F6 and Shift+F6 both move focus to the results list, the only pane.
    if (CTarvekView* pView = GetActiveView())
        pView->ResultList()->setFocus(Qt::ShortcutFocusReason);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Without acceptProposedAction the drag is refused and no drop follows.
    if (HasFilesToOpen(LocalFiles(pEvent->mimeData())))
        pEvent->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* pEvent)
{
    const QStringList paths = LocalFiles(pEvent->mimeData());
    if (!HasFilesToOpen(paths))
        return;
    pEvent->acceptProposedAction();
    // Brings this window forward so the user sees where the files went.
    activateWindow();
    // Looked into once the drop is over, so that the program the files came from is not
    // kept waiting while dropped folders are searched.
    QTimer::singleShot(0, this, [this, paths] { emit FilesDropped(paths); });
}

bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ApplicationActivate:
        // The lock keys can change while another application is active, so activation reads them
        // again as well.
        UpdateKeyIndicators();
        break;
    case QEvent::EnterWhatsThisMode:
        // The filter sees this event for each object it is sent to; only the one for this window
        // shows the prompt.
        if (pWatched == this)
            m_statusBar->showMessage(kContextHelpPrompt);
        break;
    case QEvent::LeaveWhatsThisMode:
        if (pWatched == this)
            m_statusBar->clearMessage();
        break;
    default:
        break;
    }
    // Events are only watched in this code, never consumed here; the base class decides what is
    // returned.
    return QMainWindow::eventFilter(pWatched, pEvent);
}
