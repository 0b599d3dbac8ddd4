/*
 * Zero-filling read built on the virtual Read, and the platform default for letter-case handling
 * of names.
 */
#include "engine/CFile.h"
#include "engine/CFileSystem.h"

#include <cstring>

namespace tarvek {

std::size_t CFile::ReadZeroFilled(void* pBuffer, std::size_t nBytes)
{
    auto* p = static_cast<unsigned char*>(pBuffer);
    std::size_t nDone = 0;
    while (nDone < nBytes) {
        const std::size_t nGot = Read(p + nDone, nBytes - nDone);
        if (nGot == 0)
            break;
        nDone += nGot;
    }
    // If 6 of 10 bytes are read, the last 4 are zeroed and 6 is returned.
    std::memset(p + nDone, 0, nBytes - nDone);
    return nDone;
}

bool CFileSystem::IgnoresCase(const std::string&)
{
#if defined(_WIN32) || defined(__APPLE__)
    return true;
#else
    return false;
#endif
}

} // namespace tarvek
