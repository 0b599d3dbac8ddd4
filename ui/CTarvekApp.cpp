/*
 * Runs the application: it owns the settings, the document, the conversion queue and the CSV
 * exporter. It also holds a message sink, a file chooser and a desktop launcher, each of which can
 * be swapped, and passing null restores the built-in one. When InitInstance gets files with no C3D
 * name, it converts them at once without a window and keeps an exit code. Otherwise it builds the
 * main frame, and files are enqueued from then on. The queue reports each finished file through
 * OnFileDone and the end of a run through OnRunFinished. m_records and m_notes grow together, one
 * notes entry per record, which the results table relies on.
 */
#include "ui/CTarvekApp.h"

#include "csv/CCsvExportJob.h"
#include "engine/CConversionJob.h"
#include "ui/CAboutDlg.h"
#include "ui/CMainFrame.h"
#include "ui/CResultsList.h"
#include "ui/CTarvekView.h"
#include "ui/HomePage.h"
#include "ui/RecordingFiles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// Holds the last folder the user chose, even after output is switched back, so it can be offered
// as a start.
const QString kLastOutputFolder = QStringLiteral("Options/LastOutputFolder");

} // namespace

std::unique_ptr<QSettings> CTarvekApp::CreateDefaultSettings()
{
    return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("Brenic"),
                                       QStringLiteral("Tarvek"));
}

CTarvekApp::CTarvekApp(std::unique_ptr<QSettings> pSettings, tarvek::CFileSystem& fileSystem,
                       QObject* pParent)
    : QObject(pParent), m_pSettings(std::move(pSettings)), m_claims(fileSystem),
      m_doc(*this, fileSystem, m_claims, m_options), m_openService(m_doc, m_recentFiles),
      m_queue(fileSystem, m_claims), m_exporter(fileSystem), m_messageBoxes(*m_pSettings),
      m_fileDialog(*m_pSettings), m_pMessageSink(&m_messageBoxes), m_pFileChooser(&m_fileDialog),
      m_pLauncher(&m_desktop)
{
    connect(&m_queue, &CConversionQueue::FileDone, this, &CTarvekApp::OnFileDone);
    connect(&m_queue, &CConversionQueue::RunFinished, this, &CTarvekApp::OnRunFinished);
    connect(&m_exporter, &CCsvExporter::Finished, this, &CTarvekApp::OnExportFinished);
    connect(&m_exporter, &CCsvExporter::Cancelled, this, &CTarvekApp::OnExportCancelled);
}

CTarvekApp::~CTarvekApp()
{
    // A run still in flight at destruction would otherwise leave the busy cursor pushed.
    if (m_bBusyCursor)
        QApplication::restoreOverrideCursor();
}

void CTarvekApp::SetMessageSink(CWindowMessageSink* pSink)
{
    m_pMessageSink = pSink ? pSink : &m_messageBoxes;
}

void CTarvekApp::SetFileChooser(CFileChooser* pChooser)
{
    m_pFileChooser = pChooser ? pChooser : &m_fileDialog;
}

void CTarvekApp::SetDesktopLauncher(CDesktopLauncher* pLauncher)
{
    m_pLauncher = pLauncher ? pLauncher : &m_desktop;
}

bool CTarvekApp::InitInstance(const QStringList& files, bool bCalibrated)
{
    m_recentFiles.ReadList(*m_pSettings);
    m_options.Read(*m_pSettings);
    // The stored value is kept apart, so a calibrated flag on the command line affects only this
    // session. For example, stored off and flag on gives on now, while off is still what gets
    // saved unless the user toggles it.
    m_bSavedCalibrated = m_options.m_bCalibrated;
    m_options.m_bCalibrated = m_options.m_bCalibrated || bCalibrated;
    // Watches for file-open events sent to the application and for the main frame's close.
    qApp->installEventFilter(this);

    // C3D files are shown in the window, with whatever else was named.
    if (!files.isEmpty() && std::none_of(files.begin(), files.end(), IsC3dName)) {
        bool bAllConverted = true;
        for (const QString& strFile : files) {
            // Each file is converted right away through the open service and judged by the newest
            // record after its open.
            m_openService.OpenDocumentFile(strFile);
            bAllConverted =
                bAllConverted && m_records.m_records.back().m_strResult == tarvek::kResultConverted;
        }
        // Exit code 1 when any file ended other than converted, for example failed.
        m_nExitCode = bAllConverted ? 0 : 1;
        // False: no main window was made.
        return false;
    }

    m_doc.OnNewDocument();
    CreateMainFrame();
    m_pMainFrame->show();
    // From now on every file, however it arrives, is shown in the list and stays on the
    // recent-file list: a conversion outside batch mode would end the program.
    m_records.m_bBatchMode = true;
    OpenDocumentFiles(files);
    return true;
}

void CTarvekApp::CreateMainFrame()
{
    m_pMainFrame = std::make_unique<CMainFrame>(m_recentFiles);
    auto* pView = new CTarvekView(m_records, m_notes);
    m_pMainFrame->SetView(pView);
    m_doc.AddView(pView);
    // Message boxes get the frame as their parent from here on.
    m_messageBoxes.SetMainFrame(m_pMainFrame.get());

    CMainFrame* pFrame = m_pMainFrame.get();
    connect(&m_doc, &CTarvekDoc::TitleChanged, pFrame, &CMainFrame::OnUpdateFrameTitle);
    // Set once by hand, because the connection only catches later title changes.
    pFrame->OnUpdateFrameTitle(m_doc.GetTitle());
    pFrame->ShowOptions(m_options);
    connect(pFrame, &CMainFrame::FileOpenRequested, this, &CTarvekApp::OnFileOpen);
    connect(pFrame, &CMainFrame::FileMergeRequested, this, &CTarvekApp::OnFileMerge);
    // One Cancel request reaches both the queue and the exporter.
    connect(pFrame, &CMainFrame::CancelRequested, &m_queue, &CConversionQueue::Cancel);
    connect(pFrame, &CMainFrame::CancelRequested, &m_exporter, &CCsvExporter::Cancel);
    connect(pFrame, &CMainFrame::ExportCsvRequested, this, &CTarvekApp::OnExportCsv);
    connect(pView, &CTarvekView::ConvertedFileSelected, pFrame, &CMainFrame::SetExportFile);
    connect(&m_exporter, &CCsvExporter::Progress, pFrame, &CMainFrame::ShowFileProgress);
    connect(pFrame, &CMainFrame::RecentFileRequested, this, &CTarvekApp::OnOpenRecentFile);
    connect(pFrame, &CMainFrame::FilesDropped, this, &CTarvekApp::OnDropFiles);
    connect(pFrame, &CMainFrame::ClearListRequested, this, &CTarvekApp::OnClearList);
    connect(pFrame, &CMainFrame::OutputBesideRequested, this, &CTarvekApp::OnOutputBeside);
    connect(pFrame, &CMainFrame::OutputFolderRequested, this, &CTarvekApp::OnOutputFolder);
    connect(pFrame, &CMainFrame::CalibratedToggled, this, &CTarvekApp::OnCalibrated);
    connect(pFrame, &CMainFrame::KeepExtensionsToggled, this, &CTarvekApp::OnKeepExtensions);
    connect(pFrame, &CMainFrame::HomePageRequested, this, &CTarvekApp::OnHomePage);
    connect(pFrame, &CMainFrame::AboutRequested, this, &CTarvekApp::OnAppAbout);
    connect(&m_queue, &CConversionQueue::StatusChanged, pFrame, &CMainFrame::ShowProgress);
    connect(&m_queue, &CConversionQueue::FileProgress, pFrame, &CMainFrame::ShowFileProgress);
    connect(pView->ResultList(), &CResultsList::ConvertAgainRequested, this,
            [this](const QStringList& sources) { OpenDocumentFiles(sources); });
    connect(pView->ResultList(), &CResultsList::OpenFolderRequested, this, &CTarvekApp::OnOpenFolder);

    pView->OnInitialUpdate();
    pFrame->RestoreState(*m_pSettings);
}

int CTarvekApp::ExitInstance()
{
    // In the no-window path no frame exists, so there is no window state to save.
    if (m_pMainFrame)
        m_pMainFrame->SaveState(*m_pSettings);
    m_recentFiles.WriteList(*m_pSettings);
    // Forces the settings to be written before the exit code is returned.
    m_pSettings->sync();
    return m_nExitCode;
}

void CTarvekApp::OnFileOpen()
{
    const std::optional<QStringList> files = m_pFileChooser->ChooseFiles(m_pMainFrame.get());
    if (!files)
        return;
    m_records.m_bBatchMode = true;
    OpenDocumentFiles(*files);
}

void CTarvekApp::OnExportCsv()
{
    const QString strSource = m_pMainFrame->GetExportFile();
    // Nothing happens when no file is selected for export or an export is already running.
    if (strSource.isEmpty() || m_exporter.IsBusy())
        return;
    const std::optional<QString> strTarget = m_pFileChooser->ChooseCsvFile(
        m_pMainFrame.get(), QString::fromStdString(tarvek::MakeCsvPath(strSource.toStdString())));
    if (!strTarget)
        return;
    m_pMainFrame->ShowBusy(tr("Exporting %1 to CSV").arg(QFileInfo(strSource).fileName()));
    m_exporter.Export(strSource, QDir::toNativeSeparators(*strTarget));
}

void CTarvekApp::OnExportFinished(const CConversionOutcome& outcome)
{
    if (!m_pMainFrame || !m_pMainFrame->isVisible())
        return;
    const tarvek::ConversionRecord& record = outcome.m_record;
    const QString strName = QFileInfo(QString::fromStdString(record.m_strSource)).fileName();
    m_pMainFrame->ShowIdle();
    // On success the note names the written file; otherwise it shows the result text.
    if (outcome.m_bOpened) {
        m_pMainFrame->ShowNote(
            tr("%1: Exported to %2")
                .arg(strName, QFileInfo(QString::fromStdString(record.m_strTarget)).fileName()));
    } else {
        m_pMainFrame->ShowNote(strName + QStringLiteral(": ") + QString::fromStdString(record.m_strResult));
    }
    ShowNotes(outcome);
}

void CTarvekApp::OnExportCancelled()
{
    if (m_pMainFrame && m_pMainFrame->isVisible()) {
        m_pMainFrame->ShowIdle();
        m_pMainFrame->ShowNote(tr("Export cancelled"));
    }
}

void CTarvekApp::OnOpenRecentFile(int nIndex)
{
    if (nIndex >= 0 && nIndex < m_recentFiles.Paths().size())
        OpenDocumentFiles({m_recentFiles.Paths()[nIndex]}, true);
}

void CTarvekApp::OnDropFiles(const QStringList& paths)
{
    OpenDocumentFiles(ExpandRecordings(paths));
}

void CTarvekApp::OnClearList()
{
    // Records and notes are cleared together so they stay aligned. The run list keeps its length
    // but holds -1 entries, so outcome i of a run in flight still maps to slot i, now with no row.
    m_records.m_records.clear();
    m_notes.clear();
    m_runRecords.fill(-1);
    m_doc.UpdateAllViews();
}

void CTarvekApp::OnOutputBeside()
{
    // Only the current folder is cleared; kLastOutputFolder keeps the last choice as a start.
    m_options.m_strOutputFolder.clear();
    SaveOptions();
}

void CTarvekApp::OnOutputFolder()
{
    if (const std::optional<QString> strFolder =
            m_pFileChooser->ChooseFolder(m_pMainFrame.get(), GetOutputFolderStart())) {
        m_options.m_strOutputFolder = QDir::toNativeSeparators(*strFolder);
        m_pSettings->setValue(kLastOutputFolder, m_options.m_strOutputFolder);
    }
    // Called even when the choice is cancelled, which refreshes the frame's option display.
    SaveOptions();
}

QString CTarvekApp::GetOutputFolderStart() const
{
    // The start is the first existing folder among the current output folder, the last chosen one,
    // and the folder of the newest record's source or of the most recent file. If none exists it
    // is the home folder.
    QString strRecording = m_records.m_records.empty()
                               ? QString()
                               : QString::fromStdString(m_records.m_records.back().m_strSource);
    if (strRecording.isEmpty() && !m_recentFiles.Paths().isEmpty())
        strRecording = m_recentFiles.Paths().constFirst();
    const QStringList candidates{m_options.m_strOutputFolder,
                                 m_pSettings->value(kLastOutputFolder).toString(),
                                 strRecording.isEmpty() ? QString() : QFileInfo(strRecording).absolutePath()};
    for (const QString& strFolder : candidates) {
        if (!strFolder.isEmpty() && QFileInfo(strFolder).isDir())
            return strFolder;
    }
    return QDir::homePath();
}

void CTarvekApp::OnCalibrated(bool bOn)
{
    // A user toggle updates both values, so it is saved, unlike the command-line flag.
    m_options.m_bCalibrated = m_bSavedCalibrated = bOn;
    SaveOptions();
}

void CTarvekApp::OnKeepExtensions(bool bOn)
{
    m_options.m_bKeepExtensions = bOn;
    SaveOptions();
}

void CTarvekApp::SaveOptions()
{
    CConversionOptions saved = m_options;
    // The saved copy carries the stored calibrated value, while the frame shows the live options.
    saved.m_bCalibrated = m_bSavedCalibrated;
    saved.Write(*m_pSettings);
    if (m_pMainFrame)
        m_pMainFrame->ShowOptions(m_options);
}

void CTarvekApp::OnAppAbout()
{
    CAboutDlg dialog(m_pMainFrame.get());
    dialog.exec();
}

void CTarvekApp::OnHomePage()
{
    const QUrl url = GetHomePage();
    // No address at all: the box shows the first place the README is looked for.
    if (url.isEmpty()) {
        m_pMainFrame->ShowAddressBox(
            tr("No home page is set for this Tarvek, and the README that comes with it was not found. "
               "It belongs here:"),
            QDir::toNativeSeparators(GetReadmePlaces().constFirst()));
    } else if (url.isLocalFile()) {
        OpenOnDesktop(url, tr("No program could be started to show Tarvek's README. Its path:"),
                      QDir::toNativeSeparators(url.toLocalFile()));
    } else {
        OpenOnDesktop(url, tr("No web browser could be started for Tarvek's home page. Its address:"),
                      url.toString());
    }
}

void CTarvekApp::OnOpenFolder(const QString& strFolder)
{
    OpenOnDesktop(QUrl::fromLocalFile(strFolder),
                  tr("No file manager could be started to show the folder. Its path:"),
                  QDir::toNativeSeparators(strFolder));
}

void CTarvekApp::OpenOnDesktop(const QUrl& url, const QString& strFailure, const QString& strAddress)
{
    // The address box appears only when the launcher fails and a frame is there to hold it.
    if (!m_pLauncher->OpenUrl(url) && m_pMainFrame)
        m_pMainFrame->ShowAddressBox(strFailure, strAddress);
}

void CTarvekApp::OnFileMerge()
{
    const std::optional<CMergeChoice> choice = m_pFileChooser->ChooseMerge(m_pMainFrame.get());
    if (!choice)
        return;
    m_records.m_bBatchMode = true;
    QList<CConversionRequest> requests;
    for (const QString& strPath : choice->m_recordings) {
        // One request per recording, each with the same trial and rule; the other fields match
        // plain opens.
        requests.append({CDocOpenService::MakeFullPath(strPath), m_options, false, 0,
                         CDocOpenService::MakeFullPath(choice->m_strTrial), choice->m_rule});
    }
    m_queue.Enqueue(requests);
    // The cursor is pushed once per run; the flag stops a second push, since each push needs its
    // own restore.
    if (m_queue.IsBusy() && !m_bBusyCursor) {
        m_bBusyCursor = true;
        QApplication::setOverrideCursor(Qt::BusyCursor);
    }
}

void CTarvekApp::OpenDocumentFiles(const QStringList& paths, bool bFromRecentList)
{
    if (!m_pMainFrame) {
        // Without a frame each file is opened directly instead of being queued.
        for (const QString& strPath : paths)
            m_openService.OpenDocumentFile(strPath);
        return;
    }
    QList<CConversionRequest> requests;
    for (const QString& strPath : paths)
        requests.append({CDocOpenService::MakeFullPath(strPath), m_options, bFromRecentList, 0, {}, {}});
    m_queue.Enqueue(requests);
    if (m_queue.IsBusy() && !m_bBusyCursor) {
        m_bBusyCursor = true;
        QApplication::setOverrideCursor(Qt::BusyCursor);
    }
}

void CTarvekApp::OnFileDone(const CConversionOutcome& outcome)
{
    const tarvek::ConversionRecord& record = outcome.m_record;
    // Record, notes and run index are appended together. m_runRecords gives the list row of each
    // outcome of this run, in order.
    m_records.AddRecord(record.m_strSource, record.m_strTarget, record.m_strResult);
    m_notes.append(outcome.m_notes);
    m_runRecords.append(static_cast<int>(m_records.m_records.size()) - 1);
    m_doc.UpdateAllViews();
    // A success goes onto the recent files; a failure opened from that list is removed from it.
    if (outcome.m_bOpened)
        m_openService.OnDocumentOpened(outcome.m_request.m_strSource);
    else if (outcome.m_request.m_bFromRecentList)
        m_openService.ForgetRecentFile(outcome.m_request.m_strSource);
}

void CTarvekApp::OnRunFinished(const CRunReport& report)
{
    if (m_bBusyCursor) {
        m_bBusyCursor = false;
        QApplication::restoreOverrideCursor();
    }
    // Taken and emptied before any early return, so the next run starts with an empty list.
    const QList<int> runRecords = std::exchange(m_runRecords, {});
    // Closed during the run: the user has left.
    if (!m_pMainFrame || !m_pMainFrame->isVisible())
        return;
    // Cancelled requests become rows before the single-file note and any summary.
    AddCancelledRecords(report);
    m_pMainFrame->ShowIdle();
    // For one requested file: the note goes to the status line, its row is selected and its notes
    // are shown as messages.
    if (report.m_nRequested == 1 && !report.m_outcomes.isEmpty()) {
        const CConversionOutcome& outcome = report.m_outcomes.constFirst();
        const QString strNote = QFileInfo(outcome.m_request.m_strSource).fileName() + QStringLiteral(": ") +
                                QString::fromStdString(outcome.m_record.m_strResult);
        m_pMainFrame->ShowNote(strNote);
        m_pMainFrame->GetActiveView()->SelectRecords(runRecords);
        ShowNotes(outcome);
        // Where a merged recording was placed outlasts its warnings, which its row keeps.
        if (outcome.IsConverted() && !outcome.m_strPlan.isEmpty())
            m_pMainFrame->ShowNote(strNote + QStringLiteral(", ") + outcome.m_strPlan);
        return;
    }
    const int nDone = report.DoneCount();
    // The wording mentions shown files only when the run had C3D files.
    if (report.HasC3dFiles())
        m_pMainFrame->ShowNote(
            report.m_bCancelled
                ? tr("Cancelled: %1 of %2 files converted or shown").arg(nDone).arg(report.m_nRequested)
                : tr("Converted or shown %1 of %2 files").arg(nDone).arg(report.m_nRequested));
    else
        m_pMainFrame->ShowNote(
            report.m_bCancelled
                ? tr("Cancelled: %1 of %2 files converted").arg(nDone).arg(report.m_nRequested)
                : tr("Converted %1 of %2 files").arg(nDone).arg(report.m_nRequested));
    // The summary opens only for files not done. For example, 4 done of 5 outcomes opens it, while
    // files with only warnings never do.
    if (nDone < report.m_outcomes.size())
        ShowSummary(report, runRecords);
}

void CTarvekApp::AddCancelledRecords(const CRunReport& report)
{
    if (report.m_cancelled.isEmpty())
        return;
    for (const CConversionRequest& request : report.m_cancelled) {
        // Cancelled rows have an empty target, one note each to keep notes aligned, and no entry
        // in the run's records.
        m_records.AddRecord(request.m_strSource.toStdString(), std::string(), kResultCancelled);
        m_notes.append(CRecordNotes{CRecordNote{
            tr("Cancel stopped the run before this file was converted; its C3D file was not written."),
            tarvek::EMessageIcon::Information, false}});
    }
    m_doc.UpdateAllViews();
}

// As the engine gave them, now that the record is in the list.
void CTarvekApp::ShowNotes(const CConversionOutcome& outcome)
{
    const QString strName = QFileInfo(outcome.m_request.m_strSource).fileName();
    for (const CRecordNote& note : outcome.m_notes) {
        // Warnings carry the file name in front; other messages keep their own icon.
        if (note.m_bWarning)
            m_pMessageSink->ShowWarning((strName + QStringLiteral(": ") + note.m_strText).toStdString());
        else
            m_pMessageSink->ShowMessage(note.m_strText.toStdString(), note.m_eIcon);
    }
}

void CTarvekApp::ShowSummary(const CRunReport& report, const QList<int>& records)
{
    // The failures first, then the files converted with a warning; each in the batch's order.
    CBatchSummary summary;
    QList<CSummaryRow> warned;
    int nFailed = 0;
    // Failures go straight into the rows and warned files are appended after them. For example,
    // outcomes [A warned, B failed, C clean, D failed] give B, D, A; C is left out.
    for (qsizetype i = 0; i < report.m_outcomes.size(); ++i) {
        const CConversionOutcome& outcome = report.m_outcomes[i];
        nFailed += outcome.IsDone() ? 0 : 1;
        if (outcome.IsDone() && outcome.m_notes.isEmpty())
            continue;
        CSummaryRow row{outcome.m_request.m_strSource,
                        QString::fromStdString(outcome.m_record.m_strResult),
                        {},
                        records.value(i, -1),
                        !outcome.IsDone()};
        for (const CRecordNote& note : outcome.m_notes)
            row.m_messages.append(note.m_strText);
        (outcome.IsDone() ? warned : summary.m_rows).append(row);
    }
    summary.m_rows.append(warned);
    summary.m_strText = (report.HasC3dFiles() ? tr("%1 of %2 files could not be converted or shown")
                                              : tr("%1 of %2 files could not be converted"))
                            .arg(nFailed)
                            .arg(report.m_outcomes.size());
    // The sink returns the records the user chose to select, empty when none.
    const QList<int> chosen = m_pMessageSink->ShowSummary(summary);
    if (!chosen.isEmpty() && m_pMainFrame)
        m_pMainFrame->GetActiveView()->SelectRecords(chosen);
}

void CTarvekApp::ShowMessage(const std::string& strText, tarvek::EMessageIcon eIcon)
{
    m_pMessageSink->ShowMessage(strText, eIcon);
}

void CTarvekApp::ShowWarning(const std::string& strText)
{
    const QString strName = QFileInfo(m_doc.GetConvertingPath()).fileName();
    // When a file is being converted, its name is put in front of the warning.
    m_pMessageSink->ShowWarning(strName.isEmpty() ? strText : strName.toStdString() + ": " + strText);
}

void CTarvekApp::BeginWaitCursor()
{
    // Must be paired with EndWaitCursor, which pops this override.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CTarvekApp::EndWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

void CTarvekApp::UpdateAllViews()
{
    m_doc.UpdateAllViews();
}

void CTarvekApp::AddRecord(const std::string& strSource, const std::string& strTarget,
                           const std::string& strResult)
{
    m_records.AddRecord(strSource, strTarget, strResult);
    // An empty notes entry keeps notes aligned with records.
    m_notes.append(CRecordNotes());
}

bool CTarvekApp::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == qApp && pEvent->type() == QEvent::FileOpen) {
        // The file-open event is consumed and the file queued like any other.
        OpenDocumentFiles({static_cast<QFileOpenEvent*>(pEvent)->file()});
        return true;
    }
    // Closing during a run asks first. No ignores and consumes the close; yes cancels the queue
    // and lets the close go on.
    if (pWatched == m_pMainFrame.get() && pEvent->type() == QEvent::Close && m_queue.IsBusy()) {
        if (!m_pMessageSink->AskYesNo(tr("Files are still being converted. Cancel the conversion and close "
                                         "Tarvek?"))) {
            pEvent->ignore();
            return true;
        }
        m_queue.Cancel();
    }
    return QObject::eventFilter(pWatched, pEvent);
}
