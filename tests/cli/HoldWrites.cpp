// Preloaded into tarvek-cli by the interruption tests (LD_PRELOAD), so that they catch large
// conversions in the middle whatever the machine's speed: a write at 1 MiB or more into a
// temporary target (a name that begins with '.' and ends in ".tmp") waits until the file
// named by TARVEK_HOLD_UNTIL exists. Small files are written whole.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsTemporary(int fd)
{
    char szLink[64];
    std::snprintf(szLink, sizeof szLink, "/proc/self/fd/%d", fd);
    char szPath[4096];
    const ssize_t n = ::readlink(szLink, szPath, sizeof szPath);
    if (n <= 0 || static_cast<std::size_t>(n) == sizeof szPath)
        return false;
    const std::string_view path(szPath, static_cast<std::size_t>(n));
    const std::string_view name = path.substr(path.rfind('/') + 1);
    return name.starts_with('.') && name.ends_with(".tmp");
}

void Hold(int fd, off_t nOffset)
{
    const char* pszUntil = std::getenv("TARVEK_HOLD_UNTIL");
    if (!pszUntil || nOffset < (off_t{1} << 20) || !IsTemporary(fd))
        return;
    struct stat status;
    const timespec pause = {0, 1000000};
    while (::stat(pszUntil, &status) != 0)
        ::nanosleep(&pause, nullptr);
}

} // namespace

extern "C" ssize_t pwrite(int fd, const void* pBuffer, std::size_t nBytes, off_t nOffset)
{
    using PWrite = ssize_t (*)(int, const void*, std::size_t, off_t);
    static const auto pReal = reinterpret_cast<PWrite>(::dlsym(RTLD_NEXT, "pwrite"));
    Hold(fd, nOffset);
    return pReal(fd, pBuffer, nBytes, nOffset);
}
