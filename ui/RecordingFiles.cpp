/*
 * Turns dropped paths into the list of files the window takes. A path that is not a folder is
 * kept, in its place, only if it is a recording or a C3D file. A folder is searched with its
 * subfolders and hidden files, but only recordings are taken from it, and they are put in natural
 * order by NaturalLess. A recording is judged by tarvek::IsRecordingName on the file name alone,
 * and a C3D file by its suffix.
 */
#include "ui/RecordingFiles.h"

#include "engine/RecordingName.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace {

// "trial2" before "trial10": runs of digits compare by their value, the rest without case.
bool NaturalLess(const QString& strFirst, const QString& strSecond)
{
    const QStringView first(strFirst), second(strSecond);
    qsizetype i = 0, j = 0;
    while (i < first.size() && j < second.size()) {
        if (first[i].isDigit() && second[j].isDigit()) {
            // Leading zeros are skipped, so "007" and "7" have the same digit count and compare as
            // equal before the scan moves past both runs.
            while (i < first.size() && first[i] == u'0')
                ++i;
            while (j < second.size() && second[j] == u'0')
                ++j;
            qsizetype nEndI = i, nEndJ = j;
            while (nEndI < first.size() && first[nEndI].isDigit())
                ++nEndI;
            while (nEndJ < second.size() && second[nEndJ].isDigit())
                ++nEndJ;
            // More significant digits means a larger number: "10" has two against the one of "2",
            // so trial2 sorts before trial10 without comparing characters.
            if (nEndI - i != nEndJ - j)
                return nEndI - i < nEndJ - j;
            const int nOrder = first.mid(i, nEndI - i).compare(second.mid(j, nEndJ - j));
            if (nOrder != 0)
                return nOrder < 0;
            i = nEndI;
            j = nEndJ;
            continue;
        }
        const int nOrder = first.mid(i, 1).compare(second.mid(j, 1), Qt::CaseInsensitive);
        if (nOrder != 0)
            return nOrder < 0;
        ++i;
        ++j;
    }
    // One string ran out: the one with fewer characters left comes first, so "trial" sorts before
    // "trial1"; when both ended together, both orders give false.
    return first.size() - i < second.size() - j;
}

} // namespace

bool IsRecordingName(const QString& strPath)
{
    return tarvek::IsRecordingName(QFileInfo(strPath).fileName().toStdString());
}

bool IsC3dName(const QString& strPath)
{
    return QFileInfo(strPath).suffix().compare(QLatin1String("c3d"), Qt::CaseInsensitive) == 0;
}

QStringList ExpandRecordings(const QStringList& paths)
{
    QStringList recordings;
    for (const QString& strPath : paths) {
        if (!QFileInfo(strPath).isDir()) {
            if (IsRecordingName(strPath) || IsC3dName(strPath))
                recordings.append(strPath);
            continue;
        }
        QStringList found;
        // Only recordings are taken from a folder; a C3D file inside it is left out, unlike one
        // named directly.
        QDirIterator it(strPath, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString strFound = it.next();
            if (IsRecordingName(strFound))
                found.append(strFound);
        }
        // Each folder's files are sorted among themselves only; the folders keep the order they
        // were given in.
        std::sort(found.begin(), found.end(), NaturalLess);
        recordings.append(found);
    }
    return recordings;
}
