#pragma once

#include "engine/CJobHost.h"
#include "engine/ConversionRecord.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tarvek {

// Runs conversions for the command line: always in batch mode, messages collected per
// file and, unless JSON is asked for, written as "SOURCE: message" lines to pErr as they
// come, or without pErr kept in m_strEcho for the caller to print.
class CCliHost : public CJobHost {
public:
    CCliHost(bool bEcho, std::FILE* pErr) : m_bEcho(bEcho), m_pErr(pErr) { m_records.m_bBatchMode = true; }

    // Starts a new file: its records, messages, warnings and progress begin empty.
    void BeginFile(const std::string& strSource);

    void ShowMessage(const std::string& strText, EMessageIcon eIcon) override;
    void ShowWarning(const std::string& strText) override;
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    int ExitInstance() override { return 0; }
    void UpdateAllViews() override {}
    bool IsBatchMode() const override { return m_records.m_bBatchMode; }
    void AddRecord(const std::string& strSource, const std::string& strTarget,
                   const std::string& strResult) override
    {
        m_records.AddRecord(strSource, strTarget, strResult);
    }
    // Keeps the figures for the progress line; an interrupted run abandons the conversion.
    bool OnProgress(std::uint64_t nDone, std::uint64_t nTotal) override;
    void OnFlushing() override
    {
        if (m_onFlushing)
            m_onFlushing();
    }

    CRecordList m_records;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_warnings;
    std::string m_strEcho;
    // Bytes of samples written of the current file's, read by other threads.
    std::atomic<std::uint64_t> m_nDone{0};
    std::atomic<std::uint64_t> m_nTotal{0};
    // Called when the conversion waits for the storage to hold its target.
    std::function<void()> m_onFlushing;

private:
    void Echo(const std::string& strLine);

    bool m_bEcho;
    std::FILE* m_pErr;
    std::string m_strSource;
};

} // namespace tarvek
