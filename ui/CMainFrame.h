#pragma once

#include <QMainWindow>
#include <QPointer>

struct CConversionOptions;
class CAddressBox;
class CElidedLabel;
class CHelpWindow;
class CRecentFileList;
class CTarvekView;
class QLabel;
class QMenu;
class QProgressBar;
class QSettings;

// The main window: menu, keys, toolbar and status bar around the results view. Each
// command is one action, shared by its menu item, key and toolbar button; the commands
// of the application are passed on as signals.
class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    explicit CMainFrame(const CRecentFileList& recentFiles, QWidget* pParent = nullptr);
    ~CMainFrame() override;

    void SetView(CTarvekView* pView);
    CTarvekView* GetActiveView() const;

    // "<document> - Tarvek".
    void OnUpdateFrameTitle(const QString& strDocTitle);
    // A note in the status bar, elided when too long (whole in its tool tip), that stays
    // until the next run or command. Empty: "For Help, press F1".
    void ShowNote(const QString& strText);
    // What the status bar's message pane says: the note, the progress or the idle text.
    QString GetMessageText() const;

    // "Converting 37 of 200: trial037.wdq" with a progress bar, and Cancel enabled.
    void ShowProgress(int nNumber, int nTotal, const QString& strSource);
    // How far the file in progress has come; moves the progress bar within it.
    void ShowFileProgress(quint64 nDone, quint64 nTotal);
    // strText with a progress bar that ShowFileProgress moves, and Cancel enabled.
    void ShowBusy(const QString& strText);
    // The file that Export CSV writes out; empty disables it.
    void SetExportFile(const QString& strPath);
    QString GetExportFile() const { return m_strExportFile; }
    void ShowIdle();
    void ShowOptions(const CConversionOptions& options);

    // The help page, once a help command has opened it.
    CHelpWindow* GetHelpWindow() const;

    // Says that nothing could open strAddress, and offers it to copy; replaces the box
    // shown before, if any.
    void ShowAddressBox(const QString& strText, const QString& strAddress);
    CAddressBox* GetAddressBox() const;

    // The window's place and size, and the view's splitter and columns.
    void SaveState(QSettings& settings) const;
    void RestoreState(const QSettings& settings);

signals:
    void FileOpenRequested();
    void ExportCsvRequested();
    void FileMergeRequested();
    void CancelRequested();
    void ClearListRequested();
    void OutputBesideRequested();
    void OutputFolderRequested();
    void CalibratedToggled(bool bOn);
    void KeepExtensionsToggled(bool bOn);
    void RecentFileRequested(int nIndex);
    void FilesDropped(const QStringList& paths);
    void HomePageRequested();
    void AboutRequested();

protected:
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void EnableDocking();
    void UpdateKeyIndicators();
    void RebuildRecentFileMenu();
    void UpdateProgressBar();
    void ClearNote();

    void OnHelpFinder();
    void OnContextHelp();
    void OnNextPane();

    const CRecentFileList& m_recentFiles;

    QAction* m_pFileOpen = nullptr;
    QAction* m_pFileExportCsv = nullptr;
    QAction* m_pFileMerge = nullptr;
    QAction* m_pFileCancel = nullptr;
    QAction* m_pEditClearList = nullptr;
    QAction* m_pOptionsBeside = nullptr;
    QAction* m_pOptionsFolder = nullptr;
    QAction* m_pOptionsCalibrated = nullptr;
    QAction* m_pOptionsKeepExtensions = nullptr;
    QAction* m_pAppExit = nullptr;
    QAction* m_pViewToolBar = nullptr;
    QAction* m_pViewStatusBar = nullptr;
    QAction* m_pHelpFinder = nullptr;
    QAction* m_pHelp = nullptr;
    QAction* m_pContextHelp = nullptr;
    QAction* m_pHomePage = nullptr;
    QAction* m_pAppAbout = nullptr;
    QAction* m_pNextPane = nullptr;
    QAction* m_pPrevPane = nullptr;

    QMenu* m_pFileMenu = nullptr;
    // The recent-file entries go between these two.
    QAction* m_pRecentBegin = nullptr;
    QAction* m_pRecentEnd = nullptr;
    QList<QAction*> m_recentActions;

    QToolBar* m_toolBar = nullptr;
    QStatusBar* m_statusBar = nullptr;
    CElidedLabel* m_pMessage = nullptr;
    CElidedLabel* m_pOutputFolder = nullptr;
    QLabel* m_pCapsLock = nullptr;
    QLabel* m_pNumLock = nullptr;
    QLabel* m_pScrollLock = nullptr;
    QLabel* m_pCalibrated = nullptr;
    QProgressBar* m_pProgress = nullptr;

    static constexpr int kProgressSteps = 1000;
    int m_nNumber = 0;
    int m_nTotal = 0;
    double m_fFileDone = 0;

    QString m_strNote;
    QString m_strExportFile;

    QPointer<CHelpWindow> m_pHelpWindow;
    QPointer<CAddressBox> m_pAddressBox;
};
