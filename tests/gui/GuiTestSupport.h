#pragma once

// What the desktop tests share: a message sink and a file chooser that never block, and
// a run of the application in a scratch folder with scratch settings.

#include "tests/support/CScratchDir.h"
#include "tests/support/CWdqBuilder.h"
#include "ui/CDesktopLauncher.h"
#include "ui/CFileChooser.h"
#include "ui/CMainFrame.h"
#include "ui/CResultsList.h"
#include "ui/CResultsModel.h"
#include "ui/CTarvekApp.h"
#include "ui/CTarvekView.h"
#include "ui/CWindowMessageSink.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvek::test {

class CRecordingSink : public CWindowMessageSink {
public:
    void ShowMessage(const std::string& strText, EMessageIcon eIcon) override
    {
        m_messages.emplace_back(strText, eIcon);
    }
    void ShowWarning(const std::string& strText) override { m_warnings.push_back(strText); }
    // Keeps the summary, and its line with its rows as text: "source: result" and the
    // messages under it, indented, a blank line between files.
    QList<int> ShowSummary(const CBatchSummary& summary) override
    {
        QStringList files;
        for (const CSummaryRow& row : summary.m_rows) {
            QStringList lines{row.m_strSource + ": " + row.m_strResult};
            for (const QString& strMessage : row.m_messages)
                lines.append("    " + strMessage);
            files.append(lines.join(u'\n'));
        }
        m_summaries.append({summary.m_strText, files.join("\n\n")});
        m_batchSummaries.append(summary);
        QList<int> records;
        for (const CSummaryRow& row : summary.m_rows) {
            if (row.m_bFailed)
                records.append(row.m_nRecord);
        }
        return m_bSelectInList ? records : QList<int>();
    }
    bool AskYesNo(const QString& strText) override
    {
        m_questions.append(strText);
        return m_bAnswer;
    }

    QStringList Texts() const
    {
        QStringList texts;
        for (const auto& message : m_messages)
            texts.append(QString::fromStdString(message.first));
        return texts;
    }

    std::vector<std::pair<std::string, EMessageIcon>> m_messages;
    std::vector<std::string> m_warnings;
    QList<QPair<QString, QString>> m_summaries;
    QList<CBatchSummary> m_batchSummaries;
    QStringList m_questions;
    bool m_bAnswer = true;
    // The answer to a summary: "Select in List" (its failures), or Close.
    bool m_bSelectInList = false;
};

// Answers each File Open with the next prepared selection; none left means "cancelled".
class CScriptedChooser : public CFileChooser {
public:
    std::optional<QStringList> ChooseFiles(QWidget*) override
    {
        ++m_nCalls;
        if (m_answers.empty())
            return std::nullopt;
        const QStringList files = m_answers.front();
        m_answers.pop_front();
        return files;
    }

    std::optional<QString> ChooseFolder(QWidget*, const QString& strStart) override
    {
        m_folderStarts.append(strStart);
        if (m_folders.empty())
            return std::nullopt;
        const QString strFolder = m_folders.front();
        m_folders.pop_front();
        return strFolder;
    }

    std::optional<QString> ChooseCsvFile(QWidget*, const QString& strSuggested) override
    {
        m_csvSuggestions.append(strSuggested);
        if (m_csvFiles.empty())
            return std::nullopt;
        const QString strFile = m_csvFiles.front();
        m_csvFiles.pop_front();
        return strFile;
    }

    std::deque<QStringList> m_answers;
    std::deque<QString> m_folders;
    std::deque<QString> m_csvFiles;
    // The name each Export CSV dialog started with.
    QStringList m_csvSuggestions;
    // Where each folder dialog started.
    QStringList m_folderStarts;
    int m_nCalls = 0;
};

// Stands in for the desktop's programs: keeps what it is asked to open, and starts a
// program for it or finds none.
class CScriptedLauncher : public CDesktopLauncher {
public:
    bool OpenUrl(const QUrl& url) override
    {
        m_urls.append(url);
        return m_bLaunches;
    }

    QList<QUrl> m_urls;
    bool m_bLaunches = true;
};

// Keeps every test away from the user's own settings, whatever a test creates.
inline void UseScratchSettingsEverywhere(const CScratchDir& dir)
{
    QStandardPaths::setTestModeEnabled(true);
    const QString strPath = QString::fromStdString(dir.Path("default-settings"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, strPath);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, strPath);
}

// A menu's command texts in order, "-" for each separator.
inline QStringList MenuTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* pAction : menu.actions())
        texts.append(pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    return texts;
}

inline std::vector<std::uint8_t> Recording(int nSamples = 40)
{
    CWdqBuilder builder;
    builder.m_nHeaderSize = 2000;
    builder.m_nChannelByte = 1;
    builder.m_words.assign(static_cast<std::size_t>(nSamples), 0x0010);
    return builder.Build();
}

// One run of the application, its files in a scratch folder.
class CTestRun {
public:
    explicit CTestRun(CFileSystem& fileSystem = GetDiskFileSystem())
        : m_strSettings(QString::fromStdString(m_dir.Path("settings.ini"))),
          m_pApp(std::make_unique<CTarvekApp>(OpenSettings(), fileSystem))
    {
        m_pApp->SetMessageSink(&m_sink);
        m_pApp->SetFileChooser(&m_chooser);
        m_pApp->SetDesktopLauncher(&m_launcher);
    }

    std::unique_ptr<QSettings> OpenSettings() const
    {
        return std::make_unique<QSettings>(m_strSettings, QSettings::IniFormat);
    }

    // A new run of the program with the same settings and files.
    void Restart(CFileSystem& fileSystem = GetDiskFileSystem())
    {
        m_pApp.reset();
        m_pApp = std::make_unique<CTarvekApp>(OpenSettings(), fileSystem);
        m_pApp->SetMessageSink(&m_sink);
        m_pApp->SetFileChooser(&m_chooser);
        m_pApp->SetDesktopLauncher(&m_launcher);
    }

    QString Write(const std::string& strName, const std::vector<std::uint8_t>& bytes = Recording()) const
    {
        return QString::fromStdString(m_dir.Write(strName, bytes));
    }
    QString Path(const std::string& strName) const { return QString::fromStdString(m_dir.Path(strName)); }

    CTarvekApp& App() { return *m_pApp; }
    CMainFrame& Frame() { return *m_pApp->GetMainWnd(); }
    CResultsList& List() { return *Frame().GetActiveView()->ResultList(); }

    // Lets the event loop run until the queue has done every file asked for.
    bool WaitUntilIdle(int nTimeoutMs = 60000)
    {
        return QTest::qWaitFor([this] { return !m_pApp->GetQueue().IsBusy(); }, nTimeoutMs);
    }

    // The rows of the results list, "source | target | result".
    QStringList Rows()
    {
        const QAbstractItemModel& model = *List().model();
        QStringList rows;
        for (int i = 0; i < model.rowCount(); ++i)
            rows.append(model.index(i, 0).data().toString() + " | " + model.index(i, 1).data().toString() +
                        " | " + model.index(i, 2).data().toString());
        return rows;
    }

    // The records of the run, in the same form.
    QStringList Records() const
    {
        QStringList records;
        for (const ConversionRecord& record : m_pApp->GetRecords().m_records)
            records.append(QString::fromStdString(record.m_strSource + " | " + record.m_strTarget + " | " +
                                                  record.m_strResult));
        return records;
    }

    static QString Row(const QString& strSource, const QString& strTarget, const char* pszResult)
    {
        return strSource + " | " + strTarget + " | " + pszResult;
    }
    static QString Converted(const QString& strSource)
    {
        return Row(strSource, strSource.chopped(4) + ".c3d", "Converted");
    }

    CScratchDir m_dir;
    QString m_strSettings;
    CRecordingSink m_sink;
    CScriptedChooser m_chooser;
    CScriptedLauncher m_launcher;

private:
    std::unique_ptr<CTarvekApp> m_pApp;
};

} // namespace tarvek::test
