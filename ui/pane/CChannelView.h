#pragma once

#include "plot/CPlotStretch.h"
#include "plot/CTimeWindow.h"
#include "ui/pane/ChannelReadout.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace tarvek {
class CChannelPlot;
}
class QScrollBar;

// The channels and points of one file, one strip each under a shared time axis in
// seconds: label, description, units and value range at the left; a channel's values, or
// a point's X, Y and Z, drawn as the minimum and maximum of each pixel column, or zoomed
// in as a line through the samples; events as vertical lines named on the axis. What is
// drawn exactly as the file holds it is drawn in full colour; what is only an overview
// (the file still being read, or the samples of a stretch zoomed into), in a paler one,
// until the samples are there. The readout shows the time and value under the pointer.
// The wheel with Ctrl, the + and - keys zoom the time axis; dragging, Shift with the
// wheel and the arrow keys pan it; Home or a double click shows the whole recording.
// The strips scroll when they do not all fit.
class CChannelView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLabelWidth = 180;
    static constexpr int kMinStripHeight = 64;
    static constexpr int kAxisHeight = 46;
    static constexpr QRgb kTraceRgb = 0xFF1F54A0;
    static constexpr QRgb kProvisionalRgb = 0xFFA3B8D8;
    // A point's X, Y and Z, and each of them drawn provisionally.
    static constexpr QRgb kAxisRgbs[3] = {0xFFC0392B, 0xFF2E7D32, 0xFF1F54A0};
    static constexpr QRgb kProvisionalAxisRgbs[3] = {0xFFE6A9A2, 0xFFA5CDA7, 0xFFA3B8D8};
    static constexpr QRgb kEventRgb = 0xFFCC5200;

    explicit CChannelView(QWidget* pParent = nullptr);
    ~CChannelView() override;

    // Null shows nothing. bKeepWindow keeps the time window and the scrolling, for the
    // plot of the same file that replaces an overview.
    void SetPlot(std::shared_ptr<const tarvek::CChannelPlot> pPlot, bool bKeepWindow = false);
    const tarvek::CChannelPlot* GetPlot() const { return m_pPlot.get(); }
    // The samples of a stretch, as StretchWanted asked for them.
    void SetStretch(std::shared_ptr<const tarvek::CPlotStretch> pStretch);
    const tarvek::CPlotStretch* GetStretch() const { return m_pStretch.get(); }
    const tarvek::CTimeWindow& GetWindow() const { return m_window; }
    // True when every strip in view is drawn exactly as the file holds it.
    bool IsExact() const;

    void ZoomAbout(double fFactor, double fTime);
    void Pan(double fSeconds);
    void ResetZoom();

    // Where the values are drawn, strips and axis included, in the view's coordinates.
    QRect GetPlotRect() const;
    int GetStripHeight() const;
    double GetTimeAt(double fX) const;
    double GetXOf(double fTime) const;
    // The readout at the pointer; empty while the pointer is not over a strip's values.
    QString GetReadoutText() const { return m_readout.m_strText; }

signals:
    void WindowChanged();
    // The samples of a stretch are needed to draw what is in view exactly.
    void StretchWanted(const tarvek::CPlotStretch::SRequest& request);
    void StretchShown();
    void ReadoutChanged(const QString& strText);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    bool event(QEvent* pEvent) override;

private:
    QRect GetStripsRect() const;
    int GetScroll() const;
    // The strips at least partly in view.
    std::pair<std::size_t, std::size_t> GetVisibleStrips() const;
    // The strip under a point of the view, or -1.
    int FindStripAt(const QPoint& pos) const;
    void OnViewChanged();
    void PlanStretch();
    void UpdateReadout();
    void UpdateScrollBar();
    void PaintStrip(QPainter& painter, std::size_t nStrip, const QRect& rcStrip) const;
    void PaintLabels(QPainter& painter, std::size_t nStrip, const QRect& rcStrip) const;
    void PaintTrace(QPainter& painter, std::size_t nSeries, QRgb nRgb, QRgb nProvisionalRgb,
                    const QRect& rcTrace, tarvek::SMinMax range) const;
    void PaintEvents(QPainter& painter, const QRect& rcStrips) const;
    void PaintAxis(QPainter& painter) const;
    void PaintReadout(QPainter& painter) const;
    int FindEventNear(int nX) const;

    std::shared_ptr<const tarvek::CChannelPlot> m_pPlot;
    std::shared_ptr<const tarvek::CPlotStretch> m_pStretch;
    std::optional<tarvek::CPlotStretch::SRequest> m_requested;
    bool m_bPlanning = false;
    tarvek::CTimeWindow m_window;
    QScrollBar* m_pScrollBar;
    bool m_bDragging = false;
    double m_fDragX = 0;
    // The pointer over a strip's values, and what is read out there.
    std::optional<QPoint> m_hover;
    int m_nHoverStrip = -1;
    SReadout m_readout;
};
