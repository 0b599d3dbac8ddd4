/*
 * Chooses the home page: the built-in address when it is not empty, else the first README place
 * that is an existing file, else an empty URL. The places are a README relative to the
 * executable's folder and, outside Windows, a system documentation path.
 */
#include "ui/HomePage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QUrl FindHomePage(const QString& strAddress, const QStringList& readmePlaces)
{
    if (!strAddress.isEmpty())
        return QUrl(strAddress);
    for (const QString& strPlace : readmePlaces) {
        if (QFileInfo(strPlace).isFile())
            return QUrl::fromLocalFile(strPlace);
    }
    return QUrl();
}

QString GetHomePageAddress()
{
    return QStringLiteral(TARVEK_HOME_PAGE);
}

QStringList GetReadmePlaces()
{
    QStringList places{QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                       QStringLiteral("/" TARVEK_DOC_FROM_BIN "/README.md"))};
#ifndef Q_OS_WIN
    places.append(QStringLiteral("/usr/share/doc/tarvek/README.md"));
#endif
    // Both places could clean to the same path; it is then tried only once.
    places.removeDuplicates();
    return places;
}

QUrl GetHomePage()
{
    return FindHomePage(GetHomePageAddress(), GetReadmePlaces());
}
