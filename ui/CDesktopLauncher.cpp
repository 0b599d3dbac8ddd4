/*
 * Hands each address straight to Qt's desktop services and returns whether a program was started
 * for it.
 */
#include "ui/CDesktopLauncher.h"

#include <QDesktopServices>
#include <QUrl>

bool CDesktopLauncher::OpenUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
