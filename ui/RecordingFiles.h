#pragma once

#include <QStringList>

// True for the names the recorder gives its files: ".wdq", ".wdh" and ".whc", in any case.
bool IsRecordingName(const QString& strPath);

// Paths as dropped: recordings stay in their order, a folder gives the recordings in it and
// in its subfolders, sorted by name; anything else is left out.
QStringList ExpandRecordings(const QStringList& paths);
