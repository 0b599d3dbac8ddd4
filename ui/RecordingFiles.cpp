#include "ui/RecordingFiles.h"

#include <QCollator>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

bool IsRecordingName(const QString& strPath)
{
    const QString strSuffix = QFileInfo(strPath).suffix();
    return strSuffix.compare(QLatin1String("wdq"), Qt::CaseInsensitive) == 0 ||
           strSuffix.compare(QLatin1String("wdh"), Qt::CaseInsensitive) == 0 ||
           strSuffix.compare(QLatin1String("whc"), Qt::CaseInsensitive) == 0;
}

QStringList ExpandRecordings(const QStringList& paths)
{
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList recordings;
    for (const QString& strPath : paths) {
        if (!QFileInfo(strPath).isDir()) {
            if (IsRecordingName(strPath))
                recordings.append(strPath);
            continue;
        }
        QStringList found;
        QDirIterator it(strPath, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString strFound = it.next();
            if (IsRecordingName(strFound))
                found.append(strFound);
        }
        std::sort(found.begin(), found.end(), collator);
        recordings.append(found);
    }
    return recordings;
}
