#pragma once

// A paint device that draws nothing and counts what is drawn on it, for tests of how much
// a paint does: the strokes of lines, the elements of paths, the points of polygons and
// points, and the rectangles, ellipses, texts and pictures.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QSize>

#include <cstddef>

class CCountingPaintDevice : public QPaintDevice {
public:
    explicit CCountingPaintDevice(QSize size) : m_size(size), m_engine(*this) {}

    QPaintEngine* paintEngine() const override { return &m_engine; }

    // Everything drawn since the device was made.
    std::size_t Count() const { return m_nLines + m_nPathElements + m_nPoints + m_nShapes; }

    std::size_t m_nLines = 0;
    std::size_t m_nPathElements = 0;
    std::size_t m_nPoints = 0;
    std::size_t m_nShapes = 0;

protected:
    int metric(PaintDeviceMetric eMetric) const override
    {
        switch (eMetric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    // Claims every feature, so that the painter hands it every call as it is instead of
    // drawing through an image of its own.
    class CEngine : public QPaintEngine {
    public:
        explicit CEngine(CCountingPaintDevice& device) : QPaintEngine(AllFeatures), m_device(device) {}

        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        Type type() const override { return User; }

        void drawLines(const QLineF*, int nCount) override { m_device.m_nLines += Size(nCount); }
        void drawLines(const QLine*, int nCount) override { m_device.m_nLines += Size(nCount); }
        void drawPath(const QPainterPath& path) override
        {
            m_device.m_nPathElements += Size(path.elementCount());
        }
        void drawPoints(const QPointF*, int nCount) override { m_device.m_nPoints += Size(nCount); }
        void drawPoints(const QPoint*, int nCount) override { m_device.m_nPoints += Size(nCount); }
        void drawPolygon(const QPointF*, int nCount, PolygonDrawMode) override
        {
            m_device.m_nPoints += Size(nCount);
        }
        void drawPolygon(const QPoint*, int nCount, PolygonDrawMode) override
        {
            m_device.m_nPoints += Size(nCount);
        }
        void drawRects(const QRectF*, int nCount) override { m_device.m_nShapes += Size(nCount); }
        void drawRects(const QRect*, int nCount) override { m_device.m_nShapes += Size(nCount); }
        void drawEllipse(const QRectF&) override { ++m_device.m_nShapes; }
        void drawEllipse(const QRect&) override { ++m_device.m_nShapes; }
        void drawTextItem(const QPointF&, const QTextItem&) override { ++m_device.m_nShapes; }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++m_device.m_nShapes; }
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { ++m_device.m_nShapes; }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
        {
            ++m_device.m_nShapes;
        }

    private:
        static std::size_t Size(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

        CCountingPaintDevice& m_device;
    };

    QSize m_size;
    mutable CEngine m_engine;
};
