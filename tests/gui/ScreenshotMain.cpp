// tarvek-screenshot [--export-csv] [--file-menu] OUT.png FILE...: opens the real main
// window, converts the files as if chosen in File Open, selects the first converted row,
// and saves a picture of the window as the X server shows it. For the README's screenshot,
// under Xvfb. --export-csv first exports the row's C3D file with File > Export CSV to the
// name the dialog suggests, --file-menu shows the File menu open. Messages are printed
// instead of shown in boxes, so that a failing file does not stop it; settings go to a
// temporary folder.

#include "ui/AppIcons.h"
#include "ui/CCsvExporter.h"
#include "ui/CMainFrame.h"
#include "ui/CResultsList.h"
#include "ui/CResultsModel.h"
#include "ui/CTarvekApp.h"
#include "ui/CTarvekView.h"
#include "ui/pane/CChannelPane.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

class CSelection : public CFileChooser {
public:
    explicit CSelection(QStringList files) : m_files(std::move(files)) {}
    std::optional<QStringList> ChooseFiles(QWidget*) override { return m_files; }
    std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return std::nullopt; }
    std::optional<QString> ChooseCsvFile(QWidget*, const QString& strSuggested) override
    {
        return strSuggested;
    }

private:
    QStringList m_files;
};

class CPrintingSink : public CWindowMessageSink {
public:
    void ShowMessage(const std::string& strText, tarvek::EMessageIcon) override
    {
        std::printf("message: %s\n", strText.c_str());
    }
    void ShowWarning(const std::string& strText) override { std::printf("warning: %s\n", strText.c_str()); }
    QList<int> ShowSummary(const CBatchSummary& summary) override
    {
        std::printf("summary: %s\n", qPrintable(summary.m_strText));
        for (const CSummaryRow& row : summary.m_rows)
            std::printf("%s: %s\n    %s\n", qPrintable(row.m_strSource), qPrintable(row.m_strResult),
                        qPrintable(row.m_messages.join(QStringLiteral("\n    "))));
        return {};
    }
    bool AskYesNo(const QString&) override { return true; }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setWindowIcon(LoadAppIcon());
    QStringList arguments = QApplication::arguments();
    const bool bExportCsv = arguments.removeAll(QStringLiteral("--export-csv")) > 0;
    const bool bFileMenu = arguments.removeAll(QStringLiteral("--file-menu")) > 0;
    if (arguments.size() < 3) {
        std::fputs("Usage: tarvek-screenshot [--export-csv] [--file-menu] OUT.png FILE...\n", stderr);
        return 2;
    }

    QTemporaryDir settingsDir;
    CTarvekApp app(std::make_unique<QSettings>(settingsDir.filePath(QStringLiteral("settings.ini")),
                                               QSettings::IniFormat));
    CSelection selection(arguments.mid(2));
    CPrintingSink sink;
    app.SetFileChooser(&selection);
    app.SetMessageSink(&sink);
    // Calibrated values show each channel in its own units.
    app.InitInstance({}, true);

    CMainFrame* pFrame = app.GetMainWnd();
    pFrame->resize(960, 780);
    CResultsList* pList = pFrame->GetActiveView()->ResultList();
    int nExit = 1;
    const auto Save = [&] {
        // A moment for the window manager to draw the frame. Under X the screen holds the
        // window manager's frame (and an open menu) too; Windows's screen, as Wine gives it,
        // may read back black, so there Qt draws the window itself.
        QTimer::singleShot(300, pFrame, [&] {
            const QRect rc = pFrame->frameGeometry();
            const QPixmap picture =
                QGuiApplication::platformName() == QLatin1String("xcb")
                    ? pFrame->screen()->grabWindow(0, rc.x(), rc.y(), rc.width(), rc.height())
                    : pFrame->grab();
            nExit = picture.save(arguments[1]) ? 0 : 1;
            QApplication::quit();
        });
    };
    const auto ShowMenuAndSave = [&] {
        if (bFileMenu) {
            QMenu* pMenu = pFrame->menuBar()->actions().constFirst()->menu();
            pFrame->menuBar()->setActiveAction(pMenu->menuAction());
        }
        Save();
    };
    QObject::connect(&app.GetExporter(), &CCsvExporter::Finished, pFrame, ShowMenuAndSave);
    QObject::connect(pFrame->GetActiveView()->ChannelPane(), &CChannelPane::FileShown, pFrame, [&] {
        if (bExportCsv)
            pFrame->findChild<QAction*>(QStringLiteral("fileExportCsv"))->trigger();
        else
            ShowMenuAndSave();
    });
    QObject::connect(&app.GetQueue(), &CConversionQueue::RunFinished, pFrame, [&] {
        for (int i = 0; i < pList->model()->rowCount(); ++i) {
            if (!pList->Model()->IsFailed(i)) {
                pList->setCurrentIndex(pList->model()->index(i, 0));
                return;
            }
        }
        QApplication::quit();
    });
    QTimer::singleShot(500, pFrame,
                       [&] { pFrame->findChild<QAction*>(QStringLiteral("fileOpen"))->trigger(); });
    QApplication::exec();
    return nExit;
}
