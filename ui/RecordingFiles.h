#pragma once

#include <QStringList>

// True for the names the recorder gives its files: ".wdq", ".wdh" and ".whc", in any case.
bool IsRecordingName(const QString& strPath);
// True for ".c3d" in any case: a file the window shows rather than converts.
bool IsC3dName(const QString& strPath);

// Paths as dropped: recordings and C3D files stay in their order, a folder gives the
// recordings in it and in its subfolders, sorted by name; anything else is left out.
QStringList ExpandRecordings(const QStringList& paths);
