#pragma once

#include "engine/CFileSystem.h"
#include "plot/CPlotStretch.h"

#include <QWidget>

#include <memory>

namespace tarvek {
class CChannelPlot;
}
class CChannelLoader;
class CChannelView;
class CStretchLoader;
class QLabel;

// The pane that shows the channels and points of a C3D file: a line that names the file
// (or says why it cannot be shown, or how far it is read) above their strips. The file is
// read off the window's thread, and so are the stretches of it that zooming in needs; a
// new file, or Clear, drops the reads still under way.
class CChannelPane : public QWidget {
    Q_OBJECT

public:
    explicit CChannelPane(QWidget* pParent = nullptr,
                          tarvek::CFileSystem& fileSystem = tarvek::GetDiskFileSystem());

    CChannelView* GetView() const { return m_pView; }
    CChannelLoader* GetLoader() const { return m_pLoader; }
    QString GetStatusText() const;

public slots:
    void ShowFile(const QString& strC3dPath);
    void Clear();

signals:
    // An overview of the file is on screen while the rest of it is read.
    void OverviewShown();
    // A file's channels, or the reason they cannot be shown, are on screen.
    void FileShown();

private:
    void OnOverview(std::shared_ptr<const tarvek::CChannelPlot> pPlot);
    void OnLoaded(std::shared_ptr<const tarvek::CChannelPlot> pPlot);
    void OnFailed(const QString& strError);
    void OnStretchWanted(const tarvek::CPlotStretch::SRequest& request);
    void ShowDescription(const tarvek::CChannelPlot& plot, const QString& strMore = QString());

    CChannelLoader* m_pLoader;
    CStretchLoader* m_pStretchLoader;
    QLabel* m_pStatus;
    CChannelView* m_pView;
    QString m_strPath;
    // The plot shown is an overview of the file being read.
    bool m_bOverview = false;
};
