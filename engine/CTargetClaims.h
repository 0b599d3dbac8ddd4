#pragma once

#include "CFileSystem.h"

#include <map>
#include <mutex>
#include <string>

namespace tarvek {

inline constexpr const char* kMsgTargetTaken = "The target file was already written from another source: ";

// The targets of one run and the source each was written from. Two sources of one target
// (trial.wdq and trial.WDH beside it) would otherwise overwrite each other's conversion
// silently; the second is refused instead. Safe to share between threads.
class CTargetClaims {
public:
    explicit CTargetClaims(CFileSystem& fileSystem = GetDiskFileSystem()) : m_fileSystem(fileSystem) {}

    // Claims strTarget for strSource. Empty when the target was free or is already this
    // source's; otherwise the source that claimed it first.
    std::string Claim(const std::string& strTarget, const std::string& strSource);
    // Forgets every claim: a new run begins.
    void Clear();

private:
    std::string Key(const std::string& strTarget);

    CFileSystem& m_fileSystem;
    std::mutex m_mutex;
    std::map<std::string, bool> m_ignoresCase;    // by folder
    std::map<std::string, std::string> m_sources; // by target key
};

} // namespace tarvek
