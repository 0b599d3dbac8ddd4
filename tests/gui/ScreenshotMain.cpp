// tarvek-screenshot OUT.png FILE...: opens the real main window, converts the files as if
// chosen in File Open, selects the first converted row, and saves a picture of the window
// as the X server shows it. For the README's screenshot, under Xvfb. Messages are printed
// instead of shown in boxes, so that a failing file does not stop it; settings go to a
// temporary folder.

#include "ui/AppIcons.h"
#include "ui/CMainFrame.h"
#include "ui/CResultsList.h"
#include "ui/CResultsModel.h"
#include "ui/CTarvekApp.h"
#include "ui/CTarvekView.h"
#include "ui/pane/CChannelPane.h"

#include <QApplication>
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
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("Usage: tarvek-screenshot OUT.png FILE...\n", stderr);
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
    // Once the pane shows the file, a moment for the window manager to draw the frame.
    QObject::connect(pFrame->GetActiveView()->ChannelPane(), &CChannelPane::FileShown, pFrame, [&] {
        QTimer::singleShot(300, pFrame, [&] {
            // Under X the screen holds the window manager's frame too; Windows's screen, as
            // Wine gives it, may read back black, so there Qt draws the window itself.
            const QRect rc = pFrame->frameGeometry();
            const QPixmap picture =
                QGuiApplication::platformName() == QLatin1String("xcb")
                    ? pFrame->screen()->grabWindow(0, rc.x(), rc.y(), rc.width(), rc.height())
                    : pFrame->grab();
            nExit = picture.save(arguments[1]) ? 0 : 1;
            QApplication::quit();
        });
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
