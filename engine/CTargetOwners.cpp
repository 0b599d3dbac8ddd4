/*
 * Finds which recording in a folder owns a shared target name. The folder's listing is read, and
 * each recording's target name is mapped to the smallest source name in byte order, lowercased
 * where case is ignored. FindOwner then looks its source up in that map. With m_bRemember the
 * listings and case answers are kept; without it, each call lists the folder again and refills the
 * same map slot.
 */
#include "engine/CTargetOwners.h"

#include "engine/LetterCase.h"
#include "engine/RecordingName.h"

#include <vector>

namespace tarvek {

std::string MakeTargetOwnedMessage(const std::string& strOwner)
{
    return "The target file belongs to " + strOwner +
           ", the first recording of this name in its folder; to convert each of them, keep the extensions "
           "in "
           "the target names (tarvek-cli --keep-extension, or Options > Keep Extensions in the window)";
}

bool CTargetOwners::IgnoresCase(const std::string& strFolder)
{
    const auto it = m_ignoresCase.find(strFolder);
    if (it != m_ignoresCase.end())
        return it->second;
    const bool bIgnores = m_fileSystem.IgnoresCase(strFolder);
    if (m_bRemember)
        m_ignoresCase.emplace(strFolder, bIgnores);
    return bIgnores;
}

const CTargetOwners::Owners& CTargetOwners::GetOwners(const std::string& strFolder, bool bIgnoresCase)
{
    const auto key = std::make_pair(strFolder, bIgnoresCase);
    const auto it = m_owners.find(key);
    // Without m_bRemember the slot is cleared and refilled, so the returned reference holds only
    // until the next call under the lock.
    if (m_bRemember && it != m_owners.end())
        return it->second;
    Owners& owners = m_owners[key];
    owners.clear();
    std::vector<CFolderEntry> entries;
    std::string strError;
    // A failed listing leaves the map empty, so every source owns its own target.
    m_fileSystem.ListFolder(strFolder.empty() ? "." : strFolder, entries, strError);
    for (const CFolderEntry& entry : entries) {
        if (entry.m_eKind != CFileStatus::EKind::File || !IsRecordingName(entry.m_strName))
            continue;
        const std::string strTarget = MakeTargetName(entry.m_strName, m_eNaming);
        const auto [itOwner, bNew] =
            owners.emplace(bIgnoresCase ? Lower(strTarget) : strTarget, entry.m_strName);
        // For example, SAMPLE.WDQ and SAMPLE.WDH both give SAMPLE.c3d, and "SAMPLE.WDH" sorts
        // first, so it owns the target in whatever order the listing comes.
        if (!bNew && entry.m_strName < itOwner->second)
            itOwner->second = entry.m_strName;
    }
    return owners;
}

std::string CTargetOwners::FindOwner(const std::string& strSource, const std::string& strTarget)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const std::string strFolder = FolderOf(strSource);
    const std::string strName = NameOf(strSource);
    const bool bIgnoresCase = IgnoresCase(FolderOf(strTarget));
    const std::string strTargetName = MakeTargetName(strName, m_eNaming);
    const Owners& owners = GetOwners(strFolder, bIgnoresCase);
    const auto it = owners.find(bIgnoresCase ? Lower(strTargetName) : strTargetName);
    // A source that differs from the owner only in letter case, in a folder that ignores case, is
    // the owner itself.
    if (it == owners.end() || it->second == strName ||
        (Lower(it->second) == Lower(strName) && IgnoresCase(strFolder)))
        return std::string();
    return strFolder + it->second;
}

} // namespace tarvek
