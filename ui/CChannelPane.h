#pragma once

#include <QWidget>

#include <memory>

namespace tarvek {
class CChannelPlot;
}
class CChannelLoader;
class CChannelView;
class QLabel;

// The pane that shows the channels of a converted file: a line that names the file (or
// says why it cannot be shown) above the strips of its channels. The file is read off
// the window's thread; a new file, or Clear, drops a read still under way.
class CChannelPane : public QWidget {
    Q_OBJECT

public:
    explicit CChannelPane(QWidget* pParent = nullptr);

    CChannelView* GetView() const { return m_pView; }
    QString GetStatusText() const;

public slots:
    void ShowFile(const QString& strC3dPath);
    void Clear();

signals:
    // A file's channels, or the reason they cannot be shown, are on screen.
    void FileShown();

private:
    void OnLoaded(std::shared_ptr<const tarvek::CChannelPlot> pPlot);
    void OnFailed(const QString& strError);

    CChannelLoader* m_pLoader;
    QLabel* m_pStatus;
    CChannelView* m_pView;
    QString m_strPath;
};
