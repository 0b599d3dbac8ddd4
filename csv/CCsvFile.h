#pragma once

#include "engine/CFileSystem.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek {

// Any failure of a CSV file's own file: its path, and the system's reason, empty when the
// file could not be created at all.
class CCsvFileError : public std::runtime_error {
public:
    CCsvFileError(const std::string& strPath, const std::string& strReason)
        : std::runtime_error(strPath + ": " + strReason), m_strPath(strPath), m_strReason(strReason)
    {
    }

    std::string m_strPath;
    std::string m_strReason;
};

// One CSV file as it is written: into a temporary file in the folder of its path, through
// the file layer, and put in place only by Commit, once whole. Until then an existing file
// of that name stays as it was; a file abandoned (destroyed before Commit) leaves nothing.
// Text is gathered in a buffer and written in large pieces. Every failure raises
// CCsvFileError.
class CCsvFile {
public:
    CCsvFile(CFileSystem& fileSystem, std::string strPath);
    ~CCsvFile();
    CCsvFile(const CCsvFile&) = delete;
    CCsvFile& operator=(const CCsvFile&) = delete;

    // Creates the temporary file.
    void Create();

    // Room for nBytes of text; write them, then hand the end of what was written to Advance.
    char* GetRoom(std::size_t nBytes)
    {
        if (m_buffer.size() - m_nUsed < nBytes)
            MakeRoom(nBytes);
        return m_buffer.data() + m_nUsed;
    }
    void Advance(const char* pEnd) { m_nUsed = static_cast<std::size_t>(pEnd - m_buffer.data()); }
    void Append(std::string_view str);

    // Writes what is left and closes the temporary file.
    void Close();
    // Puts the closed temporary file in place of the file at the path.
    void Commit();

    const std::string& GetPath() const { return m_strPath; }

private:
    void Flush();
    void MakeRoom(std::size_t nBytes);

    CFileSystem& m_fileSystem;
    std::string m_strPath;
    std::string m_strTemp;
    std::unique_ptr<CFile> m_file;
    std::vector<char> m_buffer;
    std::size_t m_nUsed = 0;
    bool m_bCommitted = false;
};

} // namespace tarvek
