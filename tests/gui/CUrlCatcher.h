#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Takes the addresses the program asks the desktop to open, in place of the desktop:
// set it with QDesktopServices::setUrlHandler(scheme, &catcher, "Open").
class CUrlCatcher : public QObject {
    Q_OBJECT

public slots:
    void Open(const QUrl& url) { m_urls.append(url); }

public:
    QList<QUrl> m_urls;
};
