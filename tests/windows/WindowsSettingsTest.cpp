// The desktop program's settings on Windows: the recent-file list goes to the registry key
// HKEY_CURRENT_USER\Software\Brenic\Tarvek and comes back from it after a restart, the
// real program (tarvek FILE) in between.

#include "tests/gui/GuiTestSupport.h"
#include "ui/CConversionQueue.h"

#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <windows.h>

using namespace tarvek::test;

namespace {

const wchar_t* const kKey = L"Software\\Brenic\\Tarvek";

// The value of HKEY_CURRENT_USER\Software\Brenic\Tarvek\SUBKEY NAME, read without Qt.
QString RegistryValue(const wchar_t* pszSubkey, const wchar_t* pszName)
{
    const std::wstring strKey = std::wstring(kKey) + L"\\" + pszSubkey;
    wchar_t szValue[1024];
    DWORD nBytes = sizeof szValue;
    if (::RegGetValueW(HKEY_CURRENT_USER, strKey.c_str(), pszName, RRF_RT_REG_SZ, nullptr, szValue,
                       &nBytes) != ERROR_SUCCESS)
        return QStringLiteral("(none)");
    return QString::fromWCharArray(szValue);
}

// A run of the program with its real settings, files chosen by the offscreen tests' chooser.
struct CRegistryRun {
    CRegistryRun()
    {
        m_app.SetMessageSink(&m_sink);
        m_app.SetFileChooser(&m_chooser);
    }

    CTarvekApp m_app;
    CRecordingSink m_sink;
    CScriptedChooser m_chooser;
};

} // namespace

class WindowsSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
    void cleanupTestCase() { ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }

    void theSettingsAreTheRegistryKeyOfBrenicTarvek()
    {
        const std::unique_ptr<QSettings> pSettings = CTarvekApp::CreateDefaultSettings();
        QCOMPARE(pSettings->format(), QSettings::NativeFormat);
        QCOMPARE(pSettings->fileName(), QStringLiteral("\\HKEY_CURRENT_USER\\Software\\Brenic\\Tarvek"));
    }

    void theRecentFileListSurvivesARestartThroughTheRegistry()
    {
        CScratchDir dir;
        const QString strChosen = QString::fromStdString(dir.Write("chosen.wdq", Recording()));
        const QString strNamed = QString::fromStdString(dir.Write("named.wdq", Recording()));

        // A window run: File > Open, answered by the chooser, then the program ends.
        {
            CRegistryRun run;
            QVERIFY(run.m_app.InitInstance({}));
            QVERIFY(run.m_app.GetRecentFiles().Paths().isEmpty());
            run.m_chooser.m_answers.push_back(QStringList{strChosen});
            QSignalSpy finished(&run.m_app.GetQueue(), &CConversionQueue::RunFinished);
            run.m_app.GetMainWnd()->findChild<QAction*>(QStringLiteral("fileOpen"))->trigger();
            QVERIFY(finished.count() > 0 || finished.wait(60000));
            QCOMPARE(run.m_chooser.m_nCalls, 1);
            QVERIFY(run.m_sink.m_messages.empty());
            QCOMPARE(run.m_app.ExitInstance(), 0);
        }
        QCOMPARE(RegistryValue(L"Recent File List", L"File1"), strChosen);
        QCOMPARE(RegistryValue(L"Recent File List", L"File2"), QStringLiteral("(none)"));

        // The real program on a file, as a user starts it: converts it and ends, writing
        // back the list it read (a file named on the command line does not join it).
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TARVEK_PATH), {strNamed});
        // Under Wine the wait has once answered false for a program that had ended: what it
        // did is then told by its state, its exit and its file.
        const bool bFinished = program.waitForFinished(60000) || program.state() == QProcess::NotRunning;
        QVERIFY2(bFinished, qPrintable(program.errorString()));
        QCOMPARE(program.error(), QProcess::UnknownError);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(QFileInfo::exists(strNamed.chopped(4) + ".c3d"));
        QCOMPARE(RegistryValue(L"Recent File List", L"File1"), strChosen);

        // The next window run lists the chosen file on the File menu.
        CRegistryRun restarted;
        QVERIFY(restarted.m_app.InitInstance({}));
        QMenu* pFileMenu = restarted.m_app.GetMainWnd()->menuBar()->actions().constFirst()->menu();
        QCOMPARE(MenuTexts(*pFileMenu), (QStringList{"&Open...", "&Merge into Trial...", "&Export CSV...",
                                                     "&Cancel", "-", "&1 " + strChosen, "-", "E&xit"}));
    }
};

QTEST_MAIN(WindowsSettingsTest)
#include "WindowsSettingsTest.moc"
