#pragma once

#include "plot/CTimeWindow.h"

#include <QWidget>

#include <memory>

namespace tarvek {
class CChannelPlot;
}
class QScrollBar;

// The channels of one file, one strip each under a shared time axis in seconds: label,
// description, units and value range at the left, the calibrated values drawn as the
// minimum and maximum of each pixel column, events as vertical lines named on the axis.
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
    static constexpr QRgb kEventRgb = 0xFFCC5200;

    explicit CChannelView(QWidget* pParent = nullptr);

    // Null shows nothing.
    void SetPlot(std::shared_ptr<const tarvek::CChannelPlot> pPlot);
    const tarvek::CChannelPlot* GetPlot() const { return m_pPlot.get(); }
    const tarvek::CTimeWindow& GetWindow() const { return m_window; }

    void ZoomAbout(double fFactor, double fTime);
    void Pan(double fSeconds);
    void ResetZoom();

    // Where the values are drawn, strips and axis included, in the view's coordinates.
    QRect GetPlotRect() const;
    int GetStripHeight() const;
    double GetTimeAt(double fX) const;
    double GetXOf(double fTime) const;

signals:
    void WindowChanged();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    bool event(QEvent* pEvent) override;

private:
    QRect GetStripsRect() const;
    void UpdateScrollBar();
    void PaintStrip(QPainter& painter, std::size_t nChannel, const QRect& rcStrip) const;
    void PaintTrace(QPainter& painter, std::size_t nChannel, const QRect& rcTrace) const;
    void PaintEvents(QPainter& painter, const QRect& rcStrips) const;
    void PaintAxis(QPainter& painter) const;
    int FindEventNear(int nX) const;

    std::shared_ptr<const tarvek::CChannelPlot> m_pPlot;
    tarvek::CTimeWindow m_window;
    QScrollBar* m_pScrollBar;
    bool m_bDragging = false;
    double m_fDragX = 0;
};
