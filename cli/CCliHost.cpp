/*
 * Keeps one file's records, messages, warnings and progress at a time: BeginFile empties them,
 * each message is kept and echoed as a "SOURCE: text" line, and progress is stored for other
 * threads to read.
 */
#include "cli/CCliHost.h"

#include "cli/Interrupt.h"

namespace tarvek {

void CCliHost::BeginFile(const std::string& strSource)
{
    m_strSource = strSource;
    m_records.m_records.clear();
    m_messages.clear();
    m_warnings.clear();
    m_strEcho.clear();
    m_nTotal = 0;
    m_nDone = 0;
}

void CCliHost::Echo(const std::string& strLine)
{
    if (!m_bEcho)
        return;
    if (m_pErr)
        std::fprintf(m_pErr, "%s\n", strLine.c_str());
    else
        m_strEcho += strLine + "\n";
}

void CCliHost::ShowMessage(const std::string& strText, EMessageIcon)
{
    m_messages.push_back(strText);
    Echo(m_strSource + ": " + strText);
}

void CCliHost::ShowWarning(const std::string& strText)
{
    m_warnings.push_back(strText);
    Echo(m_strSource + ": warning: " + strText);
}

bool CCliHost::OnProgress(std::uint64_t nDone, std::uint64_t nTotal)
{
    // These are relaxed stores, so a reader may pair nDone from one call with nTotal from another.
    // The false return once a signal has arrived abandons the conversion.
    m_nTotal.store(nTotal, std::memory_order_relaxed);
    m_nDone.store(nDone, std::memory_order_relaxed);
    return GetInterruption() == 0;
}

} // namespace tarvek
