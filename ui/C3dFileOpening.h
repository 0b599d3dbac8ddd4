#pragma once

#include <string>

namespace tarvek {
class CFileSystem;
class CJobHost;
} // namespace tarvek

// What opening a C3D file in the window does in place of a conversion: it checks that the
// file reads as C3D (its header and parameters; the channel pane reads the rest) and
// records it "Shown", with what the reader read past as warnings, or "Could not read C3D
// file" with the reader's reason. Returns true when it is shown.
bool OpenC3dFile(tarvek::CJobHost& host, tarvek::CFileSystem& fileSystem, const std::string& strPath);
