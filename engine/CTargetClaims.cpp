/*
 * Keeps, for one run, the first source that claims each target path. A target is compared in lower
 * case where the file system says its folder ignores case, and that answer is asked once per
 * folder and then kept.
 */
#include "engine/CTargetClaims.h"
#include "engine/LetterCase.h"

namespace tarvek {

namespace {

std::string FolderOf(const std::string& strPath)
{
    const std::size_t nSlash = strPath.find_last_of(
#ifdef _WIN32
        "/\\:"
#else
        "/"
#endif
    );
    return nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1);
}

} // namespace

std::string CTargetClaims::Key(const std::string& strTarget)
{
    const std::string strFolder = FolderOf(strTarget);
    auto it = m_ignoresCase.find(strFolder);
    if (it == m_ignoresCase.end())
        it = m_ignoresCase.emplace(strFolder, m_fileSystem.IgnoresCase(strFolder)).first;
    return it->second ? Lower(strTarget) : strTarget;
}

std::string CTargetClaims::Claim(const std::string& strTarget, const std::string& strSource)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto [it, bNew] = m_sources.emplace(Key(strTarget), strSource);
    // emplace keeps the first claim, so a second claim by the same source is not refused.
    return bNew || it->second == strSource ? std::string() : it->second;
}

void CTargetClaims::Clear()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_sources.clear();
}

} // namespace tarvek
