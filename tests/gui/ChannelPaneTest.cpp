// The channel pane: what it shows of a converted file and of a calibrated one, where it
// draws values, points and events, zooming and panning by keys, wheel and mouse, the
// samples themselves zoomed in, the overview of a file still being read, the readout,
// errors, a file that overtakes another, the memory and threads it takes, and how much a
// paint draws.

#include "engine/CConversionJob.h"
#include "plot/CChannelPlot.h"
#include "tests/gui/CCountingPaintDevice.h"
#include "tests/support/CC3dBuilder.h"
#include "tests/support/CDiskPassThrough.h"
#include "tests/support/CFilePassThrough.h"
#include "tests/support/CRecordingHost.h"
#include "tests/support/CScratchDir.h"
#include "tests/support/CWdqBuilder.h"
#include "ui/pane/CChannelLoader.h"
#include "ui/pane/CChannelPane.h"
#include "ui/pane/CChannelView.h"

#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

using namespace tarvek;
using namespace tarvek::test;

namespace {

// Rows of column nX whose pixel has the colour.
std::vector<int> RowsOf(const QImage& image, int nX, QRgb nColour, int nTop, int nBottom)
{
    std::vector<int> rows;
    for (int y = nTop; y < nBottom; ++y)
        if (image.pixel(nX, y) == nColour)
            rows.push_back(y);
    return rows;
}

// Pixels of the colour in the rectangle.
int CountOf(const QImage& image, const QRect& rc, QRgb nColour)
{
    int nCount = 0;
    for (int y = rc.top(); y <= rc.bottom(); ++y)
        for (int x = rc.left(); x <= rc.right(); ++x)
            nCount += image.pixel(x, y) == nColour ? 1 : 0;
    return nCount;
}

QImage Grab(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The pointer moved to pos of the view, no button held.
void PointAt(CChannelView& view, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, view.mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
}

// The disk, every read noted with the thread that made it; while the gate is shut, reads
// of more than a few KiB (the chunks of a whole file's read, not its header nor the
// sketch) wait.
class CGatedDisk : public CDiskPassThrough {
public:
    static constexpr std::size_t kGateBytes = 8192;

    std::unique_ptr<CFile> OpenRead(const std::string& strPath) override
    {
        std::unique_ptr<CFile> pFile = Disk().OpenRead(strPath);
        return pFile ? std::make_unique<CGatedFile>(std::move(pFile), *this) : nullptr;
    }

    void Shut()
    {
        const std::lock_guard lock(m_mutex);
        m_bOpen = false;
    }
    void Open()
    {
        const std::lock_guard lock(m_mutex);
        m_bOpen = true;
        m_opened.notify_all();
    }
    std::set<std::thread::id> GetReaders()
    {
        const std::lock_guard lock(m_mutex);
        return m_readers;
    }
    // Reads waiting at the shut gate.
    int GetWaiting()
    {
        const std::lock_guard lock(m_mutex);
        return m_nWaiting;
    }
    // Until a read waits at the gate; false when none came within the time.
    bool WaitForWaiting(std::chrono::seconds timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_waiting.wait_for(lock, timeout, [&] { return m_nWaiting > 0; });
    }

private:
    class CGatedFile : public CFilePassThrough {
    public:
        CGatedFile(std::unique_ptr<CFile> pFile, CGatedDisk& disk)
            : CFilePassThrough(std::move(pFile)), m_disk(disk)
        {
        }
        std::size_t Read(void* pBuffer, std::size_t nBytes) override
        {
            {
                std::unique_lock lock(m_disk.m_mutex);
                m_disk.m_readers.insert(std::this_thread::get_id());
                if (!m_disk.m_bOpen && nBytes > kGateBytes) {
                    ++m_disk.m_nWaiting;
                    m_disk.m_waiting.notify_all();
                    // Opens by itself after a while, so that a pane waiting on it fails
                    // its test instead of hanging.
                    m_disk.m_opened.wait_for(lock, std::chrono::seconds(30), [&] { return m_disk.m_bOpen; });
                    --m_disk.m_nWaiting;
                }
            }
            return CFilePassThrough::Read(pBuffer, nBytes);
        }

    private:
        CGatedDisk& m_disk;
    };

    std::mutex m_mutex;
    std::condition_variable m_opened;
    std::condition_variable m_waiting;
    bool m_bOpen = true;
    int m_nWaiting = 0;
    std::set<std::thread::id> m_readers;
};

// The disk, counting the files it opened and those still open.
class CCountingDisk : public CDiskPassThrough {
public:
    std::unique_ptr<CFile> OpenRead(const std::string& strPath) override
    {
        std::unique_ptr<CFile> pFile = Disk().OpenRead(strPath);
        if (!pFile)
            return nullptr;
        ++m_nOpened;
        return std::make_unique<CCountedFile>(std::move(pFile), m_nOpen);
    }

    std::atomic<int> m_nOpened{0};
    std::atomic<int> m_nOpen{0};

private:
    class CCountedFile : public CFilePassThrough {
    public:
        CCountedFile(std::unique_ptr<CFile> pFile, std::atomic<int>& nOpen)
            : CFilePassThrough(std::move(pFile)), m_nOpen(nOpen)
        {
            ++m_nOpen;
        }
        ~CCountedFile() override { --m_nOpen; }

    private:
        std::atomic<int>& m_nOpen;
    };
};

// One channel of 16-bit integers at 1000 per second for 20 s whose samples alternate
// between 0 and 10: any envelope of more than one sample is the band from 0 to 10.
std::vector<std::uint8_t> AlternatingFile()
{
    CC3dBuilder builder;
    builder.m_fScale = 1;
    builder.m_fFrameRate = 1000;
    builder.m_nAnalogPerFrame = 1;
    builder.m_nLastFrame = 20000;
    builder.AddGroup("ANALOG", -1);
    builder.AddInt16s(1, "USED", {1});
    builder.AddFloats(1, "SCALE", {1});
    builder.AddInt16s(1, "OFFSET", {0});
    builder.AddFloats(1, "RATE", {1000});
    builder.AddStrings(1, "LABELS", {"ALT"});
    builder.AddStrings(1, "UNITS", {"V"});
    for (int i = 0; i < 20000; ++i)
        CC3dBuilder::PutU16(builder.m_data, static_cast<std::uint16_t>(i % 2 * 10));
    return builder.Build();
}

// One channel and one point, in floats, 100 frames a second for 1 s: the channel at 1;
// the point's X, Y and Z at 100, 200 and 300 mm, but invalid in frames 40 to 59.
std::vector<std::uint8_t> PointFile()
{
    CC3dBuilder builder;
    builder.m_fFrameRate = 100;
    builder.m_nPoints = 1;
    builder.m_nAnalogPerFrame = 1;
    builder.m_nLastFrame = 100;
    builder.AddGroup("POINT", -1);
    builder.AddGroup("ANALOG", -2);
    builder.AddInt16s(1, "USED", {1});
    builder.AddFloats(1, "SCALE", {-1});
    builder.AddFloats(1, "RATE", {100});
    builder.AddStrings(1, "LABELS", {"LHEE"});
    builder.AddStrings(1, "DESCRIPTIONS", {"Left heel"});
    builder.AddStrings(1, "UNITS", {"mm"});
    builder.AddInt16s(2, "USED", {1});
    builder.AddFloats(2, "RATE", {100});
    builder.AddStrings(2, "LABELS", {"EMG"});
    builder.AddStrings(2, "UNITS", {"mV"});
    for (int f = 0; f < 100; ++f)
        for (const float fValue : {100.0f, 200.0f, 300.0f, f >= 40 && f < 60 ? -1.0f : 0.0f, 1.0f})
            CC3dBuilder::PutFloat(builder.m_data, fValue);
    return builder.Build();
}

// One channel at 200 per second for 20 s: 0 for the first 10 s, 10 after; an event at 15 s.
std::vector<std::uint8_t> StepFile()
{
    std::vector<float> values(4000, 0.0f);
    std::fill(values.begin() + 2000, values.end(), 10.0f);
    return CC3dBuilder::Calibrated({"N"}, 200, 2, values, {{"Right", "Foot Strike", "heel down", 0, 15}})
        .Build();
}

// 16 channels of 500000 integer samples: more than the pyramids' budget keeps one by
// one, so they hold buckets.
std::vector<std::uint8_t> LongFile(std::size_t nChannels, std::size_t nInstants)
{
    CC3dBuilder builder;
    builder.m_fScale = 1;
    builder.m_nAnalogPerFrame = nChannels * 10;
    builder.m_nLastFrame = nInstants / 10;
    builder.AddGroup("ANALOG", -1);
    builder.AddInt16s(1, "USED", {static_cast<int>(nChannels)});
    builder.AddFloats(1, "SCALE", std::vector<float>(nChannels, 0.01f));
    builder.AddInt16s(1, "OFFSET", std::vector<int>(nChannels, 0));
    builder.AddFloats(1, "RATE", {2000});
    builder.m_data.resize(2 * nChannels * nInstants);
    unsigned n = 1;
    for (std::size_t i = 0; i < builder.m_data.size(); ++i)
        builder.m_data[i] = static_cast<std::uint8_t>((n = n * 1103515245u + 12345u) >> 24);
    return builder.Build();
}

} // namespace

class ChannelPaneTest : public QObject {
    Q_OBJECT

    CScratchDir m_dir;

    // Shows the file in a pane of the given size and waits until it is on screen.
    void Show(CChannelPane& pane, const std::string& strPath, QSize size = QSize(800, 346))
    {
        pane.resize(size);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QSignalSpy shown(&pane, &CChannelPane::FileShown);
        pane.ShowFile(QString::fromStdString(strPath));
        QVERIFY(shown.wait(30000));
    }

private slots:
    void showsTheChannelsOfAConvertedFile()
    {
        CWdqBuilder builder;
        builder.m_nHeaderSize = 2000;
        builder.m_nChannelByte = 3;
        builder.m_words.assign(3 * 2000, 0x0040);
        builder.SetAnnotations({"Left Quad", "", "Right Ham"});
        CRecordingHost host;
        host.m_records.m_bBatchMode = true;
        CConversionJob job(host);
        QVERIFY(job.OnOpenDocument(m_dir.Write("trial.wdq", builder.Build())));

        CChannelPane pane;
        Show(pane, m_dir.Path("trial.c3d"));
        QCOMPARE(pane.GetStatusText(), "trial.c3d: 3 channels, 1000 samples per second, 2.000 s");
        const CChannelPlot* pPlot = pane.GetView()->GetPlot();
        QVERIFY(pPlot);
        QStringList texts;
        for (const CChannelPlot::SChannel& channel : pPlot->m_channels)
            texts.append(QString::fromStdString(channel.m_strLabel + "|" + channel.m_strDescription + "|" +
                                                channel.m_strUnits));
        QCOMPARE(texts, (QStringList{"CH001|Left Quad|V", "CH002|Channel 002|V", "CH003|Right Ham|V"}));
        QCOMPARE(pane.GetView()->GetWindow().GetFirst(), 0.0);
        QCOMPARE(pane.GetView()->GetWindow().GetLast(), 2.0);
        // Stored 16, scale 1, offset 0.
        QCOMPARE(pPlot->m_channels[0].m_pyramid.GetRange(0, 2000).m_fMax, 16.0f);

        pane.Clear();
        QVERIFY(!pane.GetView()->GetPlot());
        QCOMPARE(pane.GetStatusText(), "Select a converted or opened file to see its channels.");
    }

    void drawsValuesAndEventsWhereTheyBelongAtEveryZoom()
    {
        CChannelPane pane;
        Show(pane, m_dir.Write("step.c3d", StepFile()));
        CChannelView& view = *pane.GetView();
        QCOMPARE(pane.GetStatusText(), "step.c3d: 1 channel, 200 samples per second, 20.000 s");
        // One strip as high as the view allows: values 0 and 10 at the bottom and top of
        // its trace.
        const int nStrip = view.GetStripHeight();
        QCOMPARE(nStrip, view.height() - CChannelView::kAxisHeight);
        const int nBottom = nStrip - 7, nTop = 6;
        const auto rowsAt = [&](double fTime) {
            const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
            return RowsOf(image, static_cast<int>(std::floor(view.GetXOf(fTime))), CChannelView::kTraceRgb, 0,
                          nStrip);
        };
        const auto near = [](const std::vector<int>& rows, int nRow) {
            return !rows.empty() &&
                   std::all_of(rows.begin(), rows.end(), [&](int y) { return std::abs(y - nRow) <= 2; });
        };
        // Zoomed out, columns of several samples; zoomed in, a line through the samples.
        QVERIFY(near(rowsAt(5), nBottom));
        QVERIFY(near(rowsAt(14), nTop));
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&view, Qt::Key_Plus);
        QCOMPARE(view.GetWindow().GetSpan(), 1.25);
        QVERIFY(near(rowsAt(9.7), nBottom));
        QVERIFY(near(rowsAt(10.3), nTop));
        // The edge from the last 0 to the first 10 is drawn whole.
        const QImage zoomed = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::set<int> edge;
        for (int x = static_cast<int>(view.GetXOf(9.995)); x <= static_cast<int>(view.GetXOf(10)) + 1; ++x)
            for (const int y : RowsOf(zoomed, x, CChannelView::kTraceRgb, 0, nStrip))
                edge.insert(y);
        QVERIFY(*edge.begin() <= nTop + 2 && *edge.rbegin() >= nBottom - 2);
        QVERIFY(edge.size() >= static_cast<std::size_t>(nBottom - nTop - 2));

        QTest::keyClick(&view, Qt::Key_Home);
        const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int nEventX = static_cast<int>(std::round(view.GetXOf(15)));
        QVERIFY(RowsOf(image, nEventX, CChannelView::kEventRgb, nTop + 10, nBottom - 10).size() > 50);
        QVERIFY(RowsOf(image, nEventX - 3, CChannelView::kEventRgb, 0, nStrip).empty());
        // Its name on the axis, to the right of the line: the strokes of its letters, wherever
        // the font puts them and however it smooths their edges.
        const auto isEventColour = [](QRgb nPixel) {
            const QRgb nEvent = CChannelView::kEventRgb;
            return std::abs(qRed(nPixel) - qRed(nEvent)) + std::abs(qGreen(nPixel) - qGreen(nEvent)) +
                       std::abs(qBlue(nPixel) - qBlue(nEvent)) <=
                   24;
        };
        int nNamePixels = 0;
        for (int x = nEventX + 3; x < nEventX + 40; ++x)
            for (int y = nStrip + 20; y < view.height(); ++y)
                nNamePixels += isEventColour(image.pixel(x, y)) ? 1 : 0;
        QVERIFY(nNamePixels > 0);
    }

    void keysWheelAndMouseZoomAndPanTheTimeAxis()
    {
        CChannelPane pane;
        Show(pane, m_dir.Write("keys.c3d", StepFile()));
        CChannelView& view = *pane.GetView();
        const CTimeWindow& window = view.GetWindow();
        const auto range = [&] { return std::make_pair(window.GetFirst(), window.GetLast()); };

        QTest::keyClick(&view, Qt::Key_Plus);
        QCOMPARE(range(), std::make_pair(5.0, 15.0));
        QTest::keyClick(&view, Qt::Key_Right);
        QCOMPARE(range(), std::make_pair(6.0, 16.0));
        QTest::keyClick(&view, Qt::Key_Left);
        QTest::keyClick(&view, Qt::Key_Left);
        QCOMPARE(range(), std::make_pair(4.0, 14.0));
        QTest::keyClick(&view, Qt::Key_Minus);
        QCOMPARE(range(), std::make_pair(0.0, 20.0));

        // The wheel zooms about the time under the pointer, which stays where it is.
        const double fX = view.GetXOf(12);
        QWheelEvent wheel(QPointF(fX, 40), view.mapToGlobal(QPointF(fX, 40)), QPoint(), QPoint(0, 240),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &wheel);
        QCOMPARE(window.GetSpan(), 20 * 0.8 * 0.8);
        QVERIFY(std::abs(view.GetTimeAt(fX) - 12) < 1e-9);

        // Dragging 100 pixels to the left shows what lay 100 pixels to the right.
        const double fFirst = window.GetFirst();
        const double fSeconds = 100 * window.GetSpan() / view.GetPlotRect().width();
        const QPoint from(static_cast<int>(view.GetXOf(10)), 40), to = from - QPoint(100, 0);
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, to, view.mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, to);
        QVERIFY2(std::abs(window.GetFirst() - (fFirst + fSeconds)) < 1e-9,
                 qPrintable(QString("%1 %2 %3").arg(window.GetFirst()).arg(fFirst).arg(fSeconds)));

        QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, from);
        QCOMPARE(range(), std::make_pair(0.0, 20.0));
    }

    void manyChannelsScrollUnderAFixedAxis()
    {
        std::vector<std::string> units(20, "V");
        CChannelPane pane;
        Show(pane,
             m_dir.Write(
                 "many.c3d",
                 CC3dBuilder::Calibrated(units, 100, 1, std::vector<float>(20 * 50, 1.0f), {}).Build()),
             QSize(800, 446));
        CChannelView& view = *pane.GetView();
        QCOMPARE(view.GetStripHeight(), CChannelView::kMinStripHeight);
        auto* pScrollBar = view.findChild<QScrollBar*>();
        QVERIFY(pScrollBar->isVisible());
        QCOMPARE(pScrollBar->maximum(),
                 20 * CChannelView::kMinStripHeight - (view.height() - CChannelView::kAxisHeight));
        QTest::keyClick(&view, Qt::Key_PageDown);
        QCOMPARE(pScrollBar->value(), view.height() - CChannelView::kAxisHeight);
        // Without Ctrl the wheel scrolls the strips, and the time axis stays.
        QWheelEvent wheel(QPointF(400, 40), view.mapToGlobal(QPointF(400, 40)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &wheel);
        QCOMPARE(pScrollBar->value(), view.height() - CChannelView::kAxisHeight - pScrollBar->singleStep());
        QCOMPARE(view.GetWindow().GetSpan(), 0.5);
    }

    void aFileThatCannotBeShownSaysWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "gone.c3d" << QByteArray() << "The file could not be opened";
        QTest::newRow("not C3D") << "trial.wdq" << QByteArray(600, 'x')
                                 << "The file is not a C3D file: its first block lacks the key 0x50";
        std::vector<std::uint8_t> cut = StepFile();
        cut.resize(600);
        QTest::newRow("cut") << "cut.c3d" << QByteArray(reinterpret_cast<const char*>(cut.data()), cut.size())
                             << "The file ends inside its parameter section";
    }
    void aFileThatCannotBeShownSaysWhy()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        std::string strPath = m_dir.Path(name.toStdString());
        if (!bytes.isEmpty())
            m_dir.Write(name.toStdString(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        CChannelPane pane;
        Show(pane, strPath);
        QCOMPARE(pane.GetStatusText(),
                 QDir::toNativeSeparators(QString::fromStdString(strPath)) + " cannot be shown: " + reason);
        QVERIFY(!pane.GetView()->GetPlot());
    }

    void aNewFileOvertakesOneStillBeingRead()
    {
        const std::string strStep = m_dir.Write("first.c3d", StepFile());
        const std::string strOther =
            m_dir.Write("second.c3d", CC3dBuilder::Calibrated({"%", "mph"}, 50, 1, {1, 2, 3, 4}, {}).Build());
        CChannelPane pane;
        QSignalSpy shown(&pane, &CChannelPane::FileShown);
        pane.ShowFile(QString::fromStdString(strStep));
        pane.ShowFile(QString::fromStdString(strOther));
        QVERIFY(shown.wait(30000));
        QCOMPARE(pane.GetView()->GetPlot()->m_channels.size(), 2u);
        QVERIFY(!shown.wait(500));
        QCOMPARE(shown.count(), 1);

        pane.ShowFile(QString::fromStdString(strStep));
        pane.Clear();
        QVERIFY(!shown.wait(500));
        QVERIFY(!pane.GetView()->GetPlot());
    }

    void turningToAnotherFileNeverWaitsForAReadStuckOnTheDisk()
    {
        CGatedDisk disk;
        CChannelPane pane(nullptr, disk);
        // Lets the stuck read go before the pane ends, whatever the outcome.
        const auto openAtEnd = qScopeGuard([&] { disk.Open(); });
        QSignalSpy shown(&pane, &CChannelPane::FileShown);
        disk.Shut();
        pane.ShowFile(QString::fromStdString(m_dir.Write("stuck.c3d", AlternatingFile())));
        QVERIFY(disk.WaitForWaiting(std::chrono::seconds(30)));

        // A file small enough to pass the gate: shown while the first read still waits.
        pane.ShowFile(QString::fromStdString(m_dir.Write(
            "small.c3d", CC3dBuilder::Calibrated({"%", "mph"}, 50, 1, {1, 2, 3, 4}, {}).Build())));
        QCOMPARE(disk.GetWaiting(), 1);
        QVERIFY(shown.wait(30000));
        QCOMPARE(disk.GetWaiting(), 1);
        QCOMPARE(pane.GetView()->GetPlot()->m_channels.size(), 2u);
        QVERIFY(pane.GetStatusText().startsWith("small.c3d:"));

        // The stuck read, let go, ends without a word.
        disk.Open();
        QTRY_COMPARE_WITH_TIMEOUT(pane.GetLoader()->GetReadsUnderWay(), 0u, 30000);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(pane.GetView()->GetPlot()->m_channels.size(), 2u);
        QVERIFY(pane.GetStatusText().startsWith("small.c3d:"));

        // Nor does clearing the pane wait.
        disk.Shut();
        pane.ShowFile(QString::fromStdString(m_dir.Path("stuck.c3d")));
        QVERIFY(disk.WaitForWaiting(std::chrono::seconds(30)));
        pane.Clear();
        QCOMPARE(disk.GetWaiting(), 1);
        disk.Open();
        QTRY_COMPARE_WITH_TIMEOUT(pane.GetLoader()->GetReadsUnderWay(), 0u, 30000);
        QCOMPARE(shown.count(), 1);
        QVERIFY(!pane.GetView()->GetPlot());
    }

    void pointsShowTheirXYAndZAndLeaveOutInvalidFrames()
    {
        CChannelPane pane;
        Show(pane, m_dir.Write("points.c3d", PointFile()));
        QCOMPARE(pane.GetStatusText(),
                 "points.c3d: 1 channel, 100 samples per second, 1 point, 100 frames per second, 1.000 s");
        CChannelView& view = *pane.GetView();
        QCOMPARE(view.GetPlot()->GetStripCount(), 2u);
        // The point's strip, the second: X at the bottom of its trace, Z at the top.
        const int nStrip = view.GetStripHeight();
        const QImage image = Grab(view);
        const int nTop = nStrip + 6, nBottom = 2 * nStrip - 7;
        const auto rowsAt = [&](double fTime, QRgb nColour) {
            return RowsOf(image, static_cast<int>(std::round(view.GetXOf(fTime))), nColour, nStrip,
                          2 * nStrip);
        };
        for (const double fTime : {0.2, 0.35, 0.7}) {
            const std::vector<int> x = rowsAt(fTime, CChannelView::kAxisRgbs[0]);
            const std::vector<int> z = rowsAt(fTime, CChannelView::kAxisRgbs[2]);
            QVERIFY(!x.empty() && !z.empty() && !rowsAt(fTime, CChannelView::kAxisRgbs[1]).empty());
            QVERIFY2(std::abs(x.front() - nBottom) <= 2 && std::abs(z.front() - nTop) <= 2,
                     qPrintable(QString("%1: X at %2, Z at %3").arg(fTime).arg(x.front()).arg(z.front())));
        }
        // Nothing where the point is invalid, between the last frame before and the first after.
        const QRect rcGap(static_cast<int>(view.GetXOf(0.39)) + 3, nStrip,
                          static_cast<int>(view.GetXOf(0.6) - view.GetXOf(0.39)) - 6, nStrip - 1);
        for (const QRgb nColour : CChannelView::kAxisRgbs)
            QCOMPARE(CountOf(image, rcGap, nColour), 0);
        // The channel in its own strip above goes on through.
        QVERIFY(
            !RowsOf(image, static_cast<int>(view.GetXOf(0.5)), CChannelView::kTraceRgb, 0, nStrip).empty());
    }

    void zoomedInItDrawsTheSamplesOfTheFileNotItsBuckets()
    {
        CChannelPane pane;
        // Buckets of 64 samples: the whole file's pyramid cannot tell 0, 10, 0, 10 apart.
        pane.GetLoader()->SetBudgetBytes(4096);
        Show(pane, m_dir.Write("alternating.c3d", AlternatingFile()));
        CChannelView& view = *pane.GetView();
        QCOMPARE(view.GetPlot()->GetPyramid(0).GetBucket(), 64u);
        // Even the whole file asks for finer buckets than that.
        QSignalSpy stretched(&view, &CChannelView::StretchShown);
        while (!view.IsExact())
            QVERIFY(stretched.wait(30000));
        QCOMPARE(view.GetStretch()->GetPyramid(0).GetBucket(), 8u);

        // 30 samples across the plot, about 20 pixels apart.
        view.ZoomAbout(0.03 / 20, 10.0);
        QVERIFY(!view.IsExact());
        while (!view.IsExact())
            QVERIFY(stretched.wait(30000));
        QCOMPARE(view.GetStretch()->GetPyramid(0).GetBucket(), 1u);
        const QImage image = Grab(view);
        const int nStrip = view.GetStripHeight();
        const int nBottom = nStrip - 7, nTop = 6;
        const QRect rcPlot(view.GetPlotRect().left(), 0, view.GetPlotRect().width(), nStrip);
        QVERIFY(CountOf(image, rcPlot, CChannelView::kTraceRgb) > 0);
        QCOMPARE(CountOf(image, rcPlot, CChannelView::kProvisionalRgb), 0);
        // At each sample the line turns, at 0 or at 10 as the sample is: its column holds
        // only that half of the strip (an envelope would fill the whole of it).
        const int nMiddle = (nTop + nBottom) / 2;
        int nSamples = 0;
        for (int i = static_cast<int>(std::ceil(view.GetWindow().GetFirst() * 1000)) + 1;
             i / 1000.0 < view.GetWindow().GetLast() - 0.001; ++i, ++nSamples) {
            const std::vector<int> rows = RowsOf(image, static_cast<int>(std::round(view.GetXOf(i / 1000.0))),
                                                 CChannelView::kTraceRgb, 0, nStrip);
            const bool bLow = i % 2 == 0;
            QVERIFY2(!rows.empty() &&
                         std::abs((bLow ? rows.back() : rows.front()) - (bLow ? nBottom : nTop)) <= 2 &&
                         std::all_of(rows.begin(), rows.end(),
                                     [&](int y) { return bLow ? y > nMiddle : y < nMiddle; }),
                     qPrintable(QString("sample %1").arg(i)));
        }
        QVERIFY(nSamples >= 25);
    }

    void aFileOnScreenIsNotHeldOpen()
    {
        // Windows replaces no file that is open, and a file on screen is converted again:
        // once it is shown, and once a stretch of it is read again, no opening is left.
        const std::string strPath = m_dir.Write("held.c3d", AlternatingFile());
        CCountingDisk disk;
        {
            CChannelPane pane(nullptr, disk);
            Show(pane, strPath);
            QVERIFY(pane.GetView()->IsExact());
            QCOMPARE(disk.m_nOpen.load(), 0);
        }
        CChannelPane pane(nullptr, disk);
        pane.GetLoader()->SetBudgetBytes(4096);
        Show(pane, strPath);
        CChannelView& view = *pane.GetView();
        QSignalSpy stretched(&view, &CChannelView::StretchShown);
        while (!view.IsExact())
            QVERIFY(stretched.wait(30000));
        view.ZoomAbout(0.01, 10.0);
        while (!view.IsExact())
            QVERIFY(stretched.wait(30000));
        QVERIFY(disk.m_nOpened > 2);
        QCOMPARE(disk.m_nOpen.load(), 0);

        // What a conversion then does to it.
        const std::vector<std::uint8_t> bytes = AlternatingFile();
        std::string strTemp;
        try {
            std::unique_ptr<CFile> pTemp = GetDiskFileSystem().CreateTemp(strPath, strTemp);
            QVERIFY(pTemp);
            pTemp->Write(bytes.data(), bytes.size());
            pTemp->Close();
            GetDiskFileSystem().Replace(strTemp, strPath);
        } catch (const CFileException& e) {
            QFAIL(e.m_strReason.c_str());
        }
    }

    void aLargeFileShowsAMarkedOverviewThenTheWholeReadOffTheWindowsThread()
    {
        CGatedDisk disk;
        CChannelPane pane(nullptr, disk);
        pane.GetLoader()->SetOverviewBytes(0);
        pane.GetLoader()->SetBudgetBytes(4096);
        pane.resize(800, 346);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QSignalSpy overview(&pane, &CChannelPane::OverviewShown);
        QSignalSpy shown(&pane, &CChannelPane::FileShown);
        disk.Shut();
        pane.ShowFile(QString::fromStdString(m_dir.Write("large.c3d", AlternatingFile())));
        QVERIFY(overview.wait(30000));
        CChannelView& view = *pane.GetView();
        QVERIFY(view.GetPlot()->m_bProvisional);
        QVERIFY(!view.IsExact());
        QVERIFY2(
            pane.GetStatusText().endsWith(" (reading: 0 % done; pale traces are an overview until then)"),
            qPrintable(pane.GetStatusText()));
        const QRect rcPlot(view.GetPlotRect().left(), 0, view.GetPlotRect().width(), view.GetStripHeight());
        QImage image = Grab(view);
        QVERIFY(CountOf(image, rcPlot, CChannelView::kProvisionalRgb) > 100);
        QCOMPARE(CountOf(image, rcPlot, CChannelView::kTraceRgb), 0);
        QCOMPARE(shown.count(), 0);

        // Then the whole file; its buckets are too coarse for the plot's width, so a read
        // of its own brings finer ones.
        QSignalSpy stretched(&view, &CChannelView::StretchShown);
        disk.Open();
        QVERIFY(shown.wait(30000));
        QVERIFY(!view.GetPlot()->m_bProvisional);
        QCOMPARE(pane.GetStatusText(), "large.c3d: 1 channel, 1000 samples per second, 20.000 s");
        while (!view.IsExact())
            QVERIFY(stretched.wait(30000));
        image = Grab(view);
        QVERIFY(CountOf(image, rcPlot, CChannelView::kTraceRgb) > 100);
        QCOMPARE(CountOf(image, rcPlot, CChannelView::kProvisionalRgb), 0);
        // Neither read was made on the window's thread.
        const std::set<std::thread::id> readers = disk.GetReaders();
        QVERIFY(readers.size() >= 2);
        QVERIFY(!readers.count(std::this_thread::get_id()));
    }

    void theReadoutGivesTheTimeAndValueUnderThePointer()
    {
        CChannelPane pane;
        Show(pane, m_dir.Write("readout.c3d", StepFile()), QSize(800, 346));
        CChannelView& view = *pane.GetView();
        QSignalSpy readout(&view, &CChannelView::ReadoutChanged);
        // 1.25 s across the plot: a sample every 2.4 pixels, the one nearest the pointer.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&view, Qt::Key_Plus);
        QCOMPARE(view.GetWindow().GetFirst(), 9.375);
        const auto moveTo = [&](double fTime, int nY) {
            PointAt(view, QPoint(static_cast<int>(std::floor(view.GetXOf(fTime))), nY));
            return view.GetReadoutText();
        };
        QCOMPARE(moveTo(10.3, 40), "10.300 s  CH001: 10 N");
        QCOMPARE(readout.last().at(0).toString(), "10.300 s  CH001: 10 N");
        QCOMPARE(moveTo(9.6, 40), "9.600 s  CH001: 0 N");
        // Nothing over the labels, nor over the axis.
        QCOMPARE(moveTo(view.GetTimeAt(20), 40), QString());
        QCOMPARE(moveTo(10.3, view.height() - 10), QString());

        // A point's X, Y and Z; nothing where it is invalid.
        CChannelPane points;
        Show(points, m_dir.Write("readout-points.c3d", PointFile()), QSize(800, 346));
        CChannelView& pointView = *points.GetView();
        const int nPointY = pointView.GetStripHeight() + 40;
        PointAt(pointView, QPoint(static_cast<int>(std::floor(pointView.GetXOf(0.2))), nPointY));
        QCOMPARE(pointView.GetReadoutText(), "0.20 s  LHEE: X 100, Y 200, Z 300 mm");
        PointAt(pointView, QPoint(static_cast<int>(std::floor(pointView.GetXOf(0.5))), nPointY));
        QCOMPARE(pointView.GetReadoutText(), "0.50 s  LHEE: invalid");
    }

    // What makes a paint cheap: each pixel column of a strip is drawn from its minimum and
    // maximum, so a paint draws as much for 500000 samples a channel as for a few thousand,
    // zoomed out or in. How long it takes is measured by tarvek-pane-bench.
    void aPaintDrawsAStrokePerColumnWhateverTheLength()
    {
        CChannelPane pane;
        Show(pane, m_dir.Write("long.c3d", LongFile(16, 500000)), QSize(1600, 1200));
        CChannelView& view = *pane.GetView();
        const std::size_t nColumns = static_cast<std::size_t>(view.GetPlotRect().width());
        const std::size_t nStrips = static_cast<std::size_t>(
            (view.height() - CChannelView::kAxisHeight + view.GetStripHeight() - 1) / view.GetStripHeight());
        // The strokes, and everything drawn.
        const auto count = [&] {
            CCountingPaintDevice device(view.size());
            view.render(&device);
            qInfo("%zu strokes, %zu path elements, %zu points, %zu other shapes and texts", device.m_nLines,
                  device.m_nPathElements, device.m_nPoints, device.m_nShapes);
            return std::make_pair(device.m_nLines, device.Count());
        };
        // A stroke per column of each strip shown, and a little for frames, labels and axis.
        const std::size_t nBound = nStrips * (nColumns + 32) + 200;
        const auto whole = count();
        QVERIFY2(whole.first >= nStrips * nColumns / 2, "the traces are drawn");
        QVERIFY2(whole.second <= nBound, qPrintable(QString("%1 > %2").arg(whole.second).arg(nBound)));
        view.ZoomAbout(0.01, 100);
        const auto zoomed = count();
        QVERIFY2(zoomed.first >= nStrips * nColumns / 2, "the traces are drawn");
        QVERIFY2(zoomed.second <= nBound, qPrintable(QString("%1 > %2").arg(zoomed.second).arg(nBound)));
    }

    void aLongFileKeepsItsPyramidsAndStretchesWithinTheirBounds()
    {
        const std::size_t nChannels = 16, nInstants = 500000;
        CChannelPane pane;
        Show(pane, m_dir.Write("long.c3d", LongFile(nChannels, nInstants)), QSize(1600, 1200));
        CChannelView& view = *pane.GetView();
        QVERIFY(view.GetPlot()->GetPyramid(0).GetBucket() > 1);
        QVERIFY(view.GetPlot()->GetBytes() <= CChannelPlot::kBudgetBytes);

        // Zoomed in to a hundredth, the channels in view are read again in buckets exact
        // for the plot's width, as many as fit a few per pixel column.
        QSignalSpy stretched(&view, &CChannelView::StretchShown);
        view.ZoomAbout(0.01, 100);
        while (!view.IsExact())
            QVERIFY(stretched.wait(30000));
        const CPlotStretch& stretch = *view.GetStretch();
        const std::size_t nColumns = static_cast<std::size_t>(view.GetPlotRect().width());
        std::size_t nSeries = 0;
        for (std::size_t s = 0; s < nChannels; ++s)
            nSeries += stretch.Has(s) ? 1 : 0;
        QCOMPARE(nSeries, nChannels);
        QVERIFY(stretch.GetBytes() <= nSeries * 16 * nColumns * sizeof(SMinMax) * 8 / 7 + nSeries * 1024);
    }
};

QTEST_MAIN(ChannelPaneTest)
#include "ChannelPaneTest.moc"
