#pragma once

#include "engine/CFileSystem.h"
#include "engine/CJobHost.h"
#include "engine/CTargetClaims.h"
#include "engine/ConversionRecord.h"
#include "ui/CConversionOptions.h"
#include "ui/CConversionQueue.h"
#include "ui/CCsvExporter.h"
#include "ui/CDesktopLauncher.h"
#include "ui/CDocOpenService.h"
#include "ui/CFileChooser.h"
#include "ui/CMessageBoxSink.h"
#include "ui/CRecentFileList.h"
#include "ui/CRecordNotes.h"
#include "ui/CTarvekDoc.h"

#include <QObject>
#include <QSettings>

#include <memory>

class CMainFrame;

// The application: start-up, the records of this run and the batch flag, the options, and
// the commands that bring files to conversion. In the window, files go through the queue
// to its worker thread; a run of one file shows its messages as boxes when it ends, a run
// of several one summary box. Files named on the command line are converted here, with the
// application as the job's host.
class CTarvekApp : public QObject, public tarvek::CJobHost {
    Q_OBJECT

public:
    // The user's settings of organisation "Brenic", application "Tarvek".
    static std::unique_ptr<QSettings> CreateDefaultSettings();

    explicit CTarvekApp(std::unique_ptr<QSettings> pSettings = CreateDefaultSettings(),
                        tarvek::CFileSystem& fileSystem = tarvek::GetDiskFileSystem(),
                        QObject* pParent = nullptr);
    ~CTarvekApp() override;

    // Null restores the modal message boxes and the file dialogs.
    void SetMessageSink(CWindowMessageSink* pSink);
    void SetFileChooser(CFileChooser* pChooser);
    // Null restores the desktop's own programs.
    void SetDesktopLauncher(CDesktopLauncher* pLauncher);

    // With recordings only, converts each outside batch mode and returns false: the program
    // ends without a window. Without files, or with a C3D file among them, shows the main
    // window, opens the files there and returns true. bCalibrated turns calibrated values on
    // for this run whatever the settings say.
    bool InitInstance(const QStringList& files, bool bCalibrated = false);
    // Saves the settings, the window's among them; returns the program's exit status: 1
    // when a file named at start-up was not converted, else 0.
    int ExitInstance() override;

    void OnFileOpen();
    // Asks where to write the CSV files of the selected row's C3D file and writes them on
    // the exporter's thread; a failure shows its boxes when it ends.
    void OnExportCsv();
    // Asks for a trial and recordings, and merges each recording into the trial.
    void OnFileMerge();
    void OnOpenRecentFile(int nIndex);
    void OnDropFiles(const QStringList& paths);
    void OnClearList();
    void OnOutputBeside();
    void OnOutputFolder();
    void OnCalibrated(bool bOn);
    void OnKeepExtensions(bool bOn);
    void OnAppAbout();
    void OnHomePage();
    void OnOpenFolder(const QString& strFolder);
    // Files however they came, in order; once the window exists they join the queue.
    void OpenDocumentFiles(const QStringList& paths, bool bFromRecentList = false);

    CMainFrame* GetMainWnd() const { return m_pMainFrame.get(); }
    CTarvekDoc& GetDocument() { return m_doc; }
    CRecentFileList& GetRecentFiles() { return m_recentFiles; }
    const tarvek::CRecordList& GetRecords() const { return m_records; }
    const QList<CRecordNotes>& GetNotes() const { return m_notes; }
    const CConversionOptions& GetOptions() const { return m_options; }
    CConversionQueue& GetQueue() { return m_queue; }
    CCsvExporter& GetExporter() { return m_exporter; }
    QSettings& GetSettings() { return *m_pSettings; }

    void ShowMessage(const std::string& strText, tarvek::EMessageIcon eIcon) override;
    // Names the file being converted before the text.
    void ShowWarning(const std::string& strText) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void UpdateAllViews() override;
    bool IsBatchMode() const override { return m_records.m_bBatchMode; }
    void AddRecord(const std::string& strSource, const std::string& strTarget,
                   const std::string& strResult) override;

protected:
    // The desktop's requests to open a file, and the window's closing during a run.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void CreateMainFrame();
    void OnFileDone(const CConversionOutcome& outcome);
    void OnRunFinished(const CRunReport& report);
    void OnExportFinished(const CConversionOutcome& outcome);
    void OnExportCancelled();
    void ShowNotes(const CConversionOutcome& outcome);
    // records[i] is the record of the run's outcome i.
    void ShowSummary(const CRunReport& report, const QList<int>& records);
    void AddCancelledRecords(const CRunReport& report);
    void SaveOptions();
    // Where In One Folder's dialog starts: the folder chosen last, or the folder of the
    // last recording.
    QString GetOutputFolderStart() const;
    // Opens url with the desktop's program for it; when none starts, a box says strFailure
    // and offers strAddress to copy.
    void OpenOnDesktop(const QUrl& url, const QString& strFailure, const QString& strAddress);

    std::unique_ptr<QSettings> m_pSettings;
    // The records of this run and, beside them, the batch flag.
    tarvek::CRecordList m_records;
    // m_notes[i] is what the conversion of record i said.
    QList<CRecordNotes> m_notes;
    // The record of each file done in the run under way, -1 once Clear List removed it.
    QList<int> m_runRecords;
    CRecentFileList m_recentFiles;
    CConversionOptions m_options;
    // Calibrated values as the settings keep them: --calibrated does not change them.
    bool m_bSavedCalibrated = false;
    // The targets of a run of the queue (or of the files named at start-up), shared with
    // the worker thread; forgotten when the next run begins.
    tarvek::CTargetClaims m_claims;
    CTarvekDoc m_doc;
    CDocOpenService m_openService;
    CConversionQueue m_queue;
    CCsvExporter m_exporter;
    CMessageBoxSink m_messageBoxes;
    CFileDialogChooser m_fileDialog;
    CDesktopLauncher m_desktop;
    CWindowMessageSink* m_pMessageSink;
    CFileChooser* m_pFileChooser;
    CDesktopLauncher* m_pLauncher;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    int m_nExitCode = 0;
    bool m_bBusyCursor = false;
};
