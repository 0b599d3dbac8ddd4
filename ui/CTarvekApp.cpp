#include "ui/CTarvekApp.h"

#include "engine/CConversionJob.h"
#include "ui/CAboutDlg.h"
#include "ui/CMainFrame.h"
#include "ui/CResultsList.h"
#include "ui/CTarvekView.h"
#include "ui/RecordingFiles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QUrl>

const char* const CTarvekApp::kHomePage = "https://tarvek.example/";

std::unique_ptr<QSettings> CTarvekApp::CreateDefaultSettings()
{
    return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("Brenic"),
                                       QStringLiteral("Tarvek"));
}

CTarvekApp::CTarvekApp(std::unique_ptr<QSettings> pSettings, tarvek::CFileSystem& fileSystem,
                       QObject* pParent)
    : QObject(pParent), m_pSettings(std::move(pSettings)), m_claims(fileSystem),
      m_doc(*this, fileSystem, m_claims, m_options), m_openService(m_doc, m_recentFiles),
      m_queue(fileSystem, m_claims), m_pMessageSink(&m_messageBoxes), m_pFileChooser(&m_fileDialog)
{
    connect(&m_queue, &CConversionQueue::FileDone, this, &CTarvekApp::OnFileDone);
    connect(&m_queue, &CConversionQueue::RunFinished, this, &CTarvekApp::OnRunFinished);
}

CTarvekApp::~CTarvekApp()
{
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

bool CTarvekApp::InitInstance(const QStringList& files, bool bCalibrated)
{
    m_recentFiles.ReadList(*m_pSettings);
    m_options.Read(*m_pSettings);
    m_bSavedCalibrated = m_options.m_bCalibrated;
    m_options.m_bCalibrated = m_options.m_bCalibrated || bCalibrated;
    qApp->installEventFilter(this);

    if (!files.isEmpty()) {
        bool bAllConverted = true;
        for (const QString& strFile : files) {
            m_openService.OpenDocumentFile(strFile);
            bAllConverted =
                bAllConverted && m_records.m_records.back().m_strResult == tarvek::kResultConverted;
        }
        m_nExitCode = bAllConverted ? 0 : 1;
        return false;
    }

    m_doc.OnNewDocument();
    CreateMainFrame();
    m_pMainFrame->show();
    // From now on every file, however it arrives, is shown in the list and stays on the
    // recent-file list: a conversion outside batch mode would end the program.
    m_records.m_bBatchMode = true;
    return true;
}

void CTarvekApp::CreateMainFrame()
{
    m_pMainFrame = std::make_unique<CMainFrame>(m_recentFiles);
    auto* pView = new CTarvekView(m_records, m_notes);
    m_pMainFrame->SetView(pView);
    m_doc.AddView(pView);
    m_messageBoxes.SetMainFrame(m_pMainFrame.get());

    CMainFrame* pFrame = m_pMainFrame.get();
    connect(&m_doc, &CTarvekDoc::TitleChanged, pFrame, &CMainFrame::OnUpdateFrameTitle);
    pFrame->OnUpdateFrameTitle(m_doc.GetTitle());
    pFrame->ShowOptions(m_options);
    connect(pFrame, &CMainFrame::FileOpenRequested, this, &CTarvekApp::OnFileOpen);
    connect(pFrame, &CMainFrame::CancelRequested, &m_queue, &CConversionQueue::Cancel);
    connect(pFrame, &CMainFrame::RecentFileRequested, this, &CTarvekApp::OnOpenRecentFile);
    connect(pFrame, &CMainFrame::FilesDropped, this, &CTarvekApp::OnDropFiles);
    connect(pFrame, &CMainFrame::ClearListRequested, this, &CTarvekApp::OnClearList);
    connect(pFrame, &CMainFrame::OutputBesideRequested, this, &CTarvekApp::OnOutputBeside);
    connect(pFrame, &CMainFrame::OutputFolderRequested, this, &CTarvekApp::OnOutputFolder);
    connect(pFrame, &CMainFrame::CalibratedToggled, this, &CTarvekApp::OnCalibrated);
    connect(pFrame, &CMainFrame::HomePageRequested, this, &CTarvekApp::OnHomePage);
    connect(pFrame, &CMainFrame::AboutRequested, this, &CTarvekApp::OnAppAbout);
    connect(&m_queue, &CConversionQueue::StatusChanged, pFrame, &CMainFrame::ShowProgress);
    connect(&m_queue, &CConversionQueue::FileProgress, pFrame, &CMainFrame::ShowFileProgress);
    connect(pView->ResultList(), &CResultsList::ConvertAgainRequested, this,
            [this](const QString& strSource) { OpenDocumentFiles({strSource}); });

    pView->OnInitialUpdate();
}

int CTarvekApp::ExitInstance()
{
    m_recentFiles.WriteList(*m_pSettings);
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
    m_records.m_records.clear();
    m_notes.clear();
    m_doc.UpdateAllViews();
}

void CTarvekApp::OnOutputBeside()
{
    m_options.m_strOutputFolder.clear();
    SaveOptions();
}

void CTarvekApp::OnOutputFolder()
{
    const QString strStart =
        m_options.m_strOutputFolder.isEmpty() ? QDir::homePath() : m_options.m_strOutputFolder;
    if (const std::optional<QString> strFolder = m_pFileChooser->ChooseFolder(m_pMainFrame.get(), strStart))
        m_options.m_strOutputFolder = QDir::toNativeSeparators(*strFolder);
    SaveOptions();
}

void CTarvekApp::OnCalibrated(bool bOn)
{
    m_options.m_bCalibrated = m_bSavedCalibrated = bOn;
    SaveOptions();
}

void CTarvekApp::SaveOptions()
{
    CConversionOptions saved = m_options;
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
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kHomePage)));
}

void CTarvekApp::OpenDocumentFiles(const QStringList& paths, bool bFromRecentList)
{
    if (!m_pMainFrame) {
        for (const QString& strPath : paths)
            m_openService.OpenDocumentFile(strPath);
        return;
    }
    QList<CConversionRequest> requests;
    for (const QString& strPath : paths)
        requests.append({CDocOpenService::MakeFullPath(strPath), m_options, bFromRecentList, 0});
    m_queue.Enqueue(requests);
    if (m_queue.IsBusy() && !m_bBusyCursor) {
        m_bBusyCursor = true;
        QApplication::setOverrideCursor(Qt::BusyCursor);
    }
}

void CTarvekApp::OnFileDone(const CConversionOutcome& outcome)
{
    const tarvek::ConversionRecord& record = outcome.m_record;
    m_records.AddRecord(record.m_strSource, record.m_strTarget, record.m_strResult);
    m_notes.append(outcome.m_notes);
    m_doc.UpdateAllViews();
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
    // Closed during the run: the user has left.
    if (!m_pMainFrame || !m_pMainFrame->isVisible())
        return;
    m_pMainFrame->ShowIdle();
    if (report.m_nRequested == 1 && !report.m_outcomes.isEmpty()) {
        ShowNotes(report.m_outcomes.constFirst());
        return;
    }
    const int nConverted = report.ConvertedCount();
    m_pMainFrame->ShowNote(
        report.m_bCancelled
            ? tr("Cancelled: %1 of %2 files converted").arg(nConverted).arg(report.m_nRequested)
            : tr("Converted %1 of %2 files").arg(nConverted).arg(report.m_nRequested));
    if (nConverted < report.m_outcomes.size())
        ShowSummary(report);
}

// As the engine gave them, now that the record is in the list.
void CTarvekApp::ShowNotes(const CConversionOutcome& outcome)
{
    const QString strName = QFileInfo(outcome.m_request.m_strSource).fileName();
    for (const CRecordNote& note : outcome.m_notes) {
        if (note.m_bWarning)
            m_pMessageSink->ShowWarning((strName + QStringLiteral(": ") + note.m_strText).toStdString());
        else
            m_pMessageSink->ShowMessage(note.m_strText.toStdString(), note.m_eIcon);
    }
}

void CTarvekApp::ShowSummary(const CRunReport& report)
{
    QStringList details;
    int nFailed = 0;
    for (const CConversionOutcome& outcome : report.m_outcomes) {
        nFailed += outcome.IsConverted() ? 0 : 1;
        if (outcome.IsConverted() && outcome.m_notes.isEmpty())
            continue;
        QStringList lines{outcome.m_request.m_strSource + QStringLiteral(": ") +
                          QString::fromStdString(outcome.m_record.m_strResult)};
        for (const CRecordNote& note : outcome.m_notes)
            lines.append(QStringLiteral("    ") + note.m_strText);
        details.append(lines.join(u'\n'));
    }
    m_pMessageSink->ShowSummary(
        tr("%1 of %2 files could not be converted").arg(nFailed).arg(report.m_outcomes.size()),
        details.join(QStringLiteral("\n\n")));
}

void CTarvekApp::ShowMessage(const std::string& strText, tarvek::EMessageIcon eIcon)
{
    m_pMessageSink->ShowMessage(strText, eIcon);
}

void CTarvekApp::ShowWarning(const std::string& strText)
{
    const QString strName = QFileInfo(m_doc.GetConvertingPath()).fileName();
    m_pMessageSink->ShowWarning(strName.isEmpty() ? strText : strName.toStdString() + ": " + strText);
}

void CTarvekApp::BeginWaitCursor()
{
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
    m_notes.append(CRecordNotes());
}

bool CTarvekApp::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == qApp && pEvent->type() == QEvent::FileOpen) {
        OpenDocumentFiles({static_cast<QFileOpenEvent*>(pEvent)->file()});
        return true;
    }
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
