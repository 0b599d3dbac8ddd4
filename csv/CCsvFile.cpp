/*
 * Writes one CSV file through a temporary file beside its path. The order of calls is Create, then
 * Append or GetRoom/Advance, then Close and Commit. Text collects in a buffer that is written out
 * whole. Every file-layer failure is rethrown as CCsvFileError with the target path. An object
 * destroyed before Commit removes its temporary file.
 */
#include "csv/CCsvFile.h"

#include <cstring>

namespace tarvek {

namespace {

// Large enough that the system calls do not count, small enough to stay in the cache.
constexpr std::size_t kBufferBytes = 1 << 20;

} // namespace

CCsvFile::CCsvFile(CFileSystem& fileSystem, std::string strPath)
    : m_fileSystem(fileSystem), m_strPath(std::move(strPath))
{
}

CCsvFile::~CCsvFile()
{
    // Nothing needs removing when Create made no temporary file or Commit already moved it. The
    // handle is released before Remove.
    if (m_bCommitted || m_strTemp.empty())
        return;
    m_file.reset();
    m_fileSystem.Remove(m_strTemp);
}

void CCsvFile::Create()
{
    m_file = m_fileSystem.CreateTemp(m_strPath, m_strTemp);
    if (!m_file)
        throw CCsvFileError(m_strPath, std::string());
    // The buffer is sized only after the temporary file exists, so a failed Create allocates
    // nothing.
    m_buffer.resize(kBufferBytes);
}

void CCsvFile::Append(std::string_view str)
{
    char* p = GetRoom(str.size());
    std::memcpy(p, str.data(), str.size());
    Advance(p + str.size());
}

void CCsvFile::Flush()
{
    try {
        if (m_nUsed > 0)
            m_file->Write(m_buffer.data(), m_nUsed);
    } catch (const CFileException& error) {
        throw CCsvFileError(m_strPath, error.m_strReason);
    }
    m_nUsed = 0;
}

void CCsvFile::MakeRoom(std::size_t nBytes)
{
    // The buffer is emptied first and grown only when one request exceeds its whole size, for
    // example a 2 MiB row against the 1 MiB buffer.
    Flush();
    if (m_buffer.size() < nBytes)
        m_buffer.resize(nBytes);
}

void CCsvFile::Close()
{
    Flush();
    try {
        m_file->Close();
    } catch (const CFileException& error) {
        throw CCsvFileError(m_strPath, error.m_strReason);
    }
}

void CCsvFile::Commit()
{
    // The handle is released before Replace moves the temporary file over the path.
    m_file.reset();
    try {
        m_fileSystem.Replace(m_strTemp, m_strPath);
    } catch (const CFileException& error) {
        throw CCsvFileError(m_strPath, error.m_strReason);
    }
    m_bCommitted = true;
}

} // namespace tarvek
