// The channel pane: what it shows of a converted file and of a calibrated one, where it
// draws values and events, zooming and panning by keys, wheel and mouse, errors, a file
// that overtakes another, and how much a paint draws.

#include "engine/CConversionJob.h"
#include "plot/CChannelPlot.h"
#include "tests/gui/CCountingPaintDevice.h"
#include "tests/support/CC3dBuilder.h"
#include "tests/support/CRecordingHost.h"
#include "tests/support/CScratchDir.h"
#include "tests/support/CWdqBuilder.h"
#include "ui/CChannelPane.h"
#include "ui/CChannelView.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <set>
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

// One channel at 200 per second for 20 s: 0 for the first 10 s, 10 after; an event at 15 s.
std::vector<std::uint8_t> StepFile()
{
    std::vector<float> values(4000, 0.0f);
    std::fill(values.begin() + 2000, values.end(), 10.0f);
    return CC3dBuilder::Calibrated({"N"}, 200, 2, values, {{"Right", "Foot Strike", "heel down", 0, 15}})
        .Build();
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
        QCOMPARE(pane.GetStatusText(), "Select a converted file to see its channels.");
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
        // Its name on the axis, to the right of the line.
        QVERIFY(RowsOf(image, nEventX + 8, CChannelView::kEventRgb, nStrip + 20, view.height()).size() +
                    RowsOf(image, nEventX + 9, CChannelView::kEventRgb, nStrip + 20, view.height()).size() >
                0);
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
        QTest::newRow("cut")
            << "cut.c3d" << QByteArray(reinterpret_cast<const char*>(cut.data()), cut.size())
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

    // What makes a paint cheap: each pixel column of a strip is drawn from its minimum and
    // maximum, so a paint draws as much for 500000 samples a channel as for a few thousand,
    // zoomed out or in. How long it takes is measured by tarvek-pane-bench.
    void aPaintDrawsAStrokePerColumnWhateverTheLength()
    {
        // 16 channels of 500000 integer samples: more than the pyramids' budget keeps
        // one by one, so the columns come from buckets.
        const std::size_t nChannels = 16, nInstants = 500000;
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
        CChannelPane pane;
        Show(pane, m_dir.Write("long.c3d", builder.Build()), QSize(1600, 1200));
        QVERIFY(pane.GetView()->GetPlot()->m_channels[0].m_pyramid.GetBucket() > 1);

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
};

QTEST_MAIN(ChannelPaneTest)
#include "ChannelPaneTest.moc"
