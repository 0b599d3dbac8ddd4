#pragma once

class QUrl;

// Hands an address or a file to the desktop's programs: a browser, a file manager. The
// application asks through one of these, so that tests can stand in for the desktop.
class CDesktopLauncher {
public:
    virtual ~CDesktopLauncher() = default;

    // False when no program could be started for it.
    virtual bool OpenUrl(const QUrl& url);
};
