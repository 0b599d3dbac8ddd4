// The anchor arithmetic on its own, then applied to the results view as it is resized.

#include "engine/ConversionRecord.h"
#include "ui/CRecordNotes.h"
#include "ui/CTarvekView.h"
#include "ui/cdxCAnchorLayout.h"

#include <QScrollBar>
#include <QSplitter>
#include <QTest>

namespace {

class CFakeControl : public cdxCLayoutControl {
public:
    explicit CFakeControl(cdxCRect rc) : m_rc(rc) {}
    // Setting m_bAlive to false stands for a control whose window has gone; the layout must then
    // leave it unmoved.
    bool IsWindow() const override { return m_bAlive; }
    cdxCRect GetPlacement() const override { return m_rc; }
    // Counting every move lets the tests tell which controls the layout touched and whether
    // initialisation moved anything.
    void SetWindowPos(const cdxCRect& rc) override
    {
        m_rc = rc;
        ++m_nMoves;
    }

    cdxCRect m_rc;
    bool m_bAlive = true;
    int m_nMoves = 0;
};

class CFakeWindow : public cdxCLayoutWindow {
public:
    bool IsWindow() const override { return true; }
    bool IsWindowVisible() const override { return m_bVisible; }
    cdxCRect GetWindowRect() const override { return m_rcWindow; }
    cdxCRect GetClientRect() const override { return m_rcClient; }
    void Repaint() override { ++m_nRepaints; }

    // A window at (100, 50) with 4-pixel borders and a 20-pixel caption.
    void SetClientSize(int nCx, int nCy)
    {
        m_rcClient = {0, 0, nCx, nCy};
        // The extra 8 and 24 are two 4-pixel side borders, and a 20-pixel caption plus a 4-pixel
        // bottom border, so the window is always 8 by 24 larger than its client.
        m_rcWindow = {100, 50, 100 + nCx + 8, 50 + nCy + 24};
    }

    cdxCRect m_rcWindow;
    cdxCRect m_rcClient;
    bool m_bVisible = true;
    int m_nRepaints = 0;
};

// Left, top, right, bottom: a 100 by 50 control as placed at design time.
constexpr cdxCRect kRecorded{10, 20, 110, 70};
constexpr cdxCSize kRefClient{400, 300};

// A layout set up at its reference size, with one control of the given anchors.
struct CLayoutFixture {
    explicit CLayoutFixture(cdxCAnchors anchors)
    {
        window.SetClientSize(kRefClient.m_nCx, kRefClient.m_nCy);
        // The window has just been sized to the reference client, so the layout records 400 by 300
        // as its reference client and, through SetClientSize's borders, 408 by 324 as its
        // reference window.
        layout.InitLayout(&window, cdxCAnchorLayout::kSizeWidth | cdxCAnchorLayout::kSizeHeight, kRefClient);
        auto pOwned = std::make_unique<CFakeControl>(kRecorded);
        pControl = pOwned.get();
        // The layout takes ownership of the control; pControl is only an observer, valid for as
        // long as the layout keeps the control in m_controls.
        layout.AddControl(std::move(pOwned), anchors);
    }
    cdxCRect LayOut(int nCx, int nCy)
    {
        window.SetClientSize(nCx, nCy);
        // Passes the fake window's own rectangles with repaint requested, and returns where the
        // control ended up.
        layout.LayoutControls(window.GetWindowRect(), window.GetClientRect(), true);
        return pControl->m_rc;
    }

    CFakeWindow window;
    cdxCAnchorLayout layout;
    CFakeControl* pControl;
};

} // namespace

// Registered so the data columns of controlsFollowTheirAnchors can carry these types through
// QFETCH.
Q_DECLARE_METATYPE(cdxCAnchors)
Q_DECLARE_METATYPE(cdxCRect)

namespace QTest {
// QCOMPARE prints a failed rectangle comparison through this specialisation; QTest frees the
// returned string with delete[], hence qstrdup.
template <> char* toString(const cdxCRect& rc)
{
    return qstrdup(QStringLiteral("(%1, %2, %3, %4)")
                       .arg(rc.m_nLeft)
                       .arg(rc.m_nTop)
                       .arg(rc.m_nRight)
                       .arg(rc.m_nBottom)
                       .toLatin1()
                       .constData());
}
} // namespace QTest

class AnchorLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void theReferenceWindowSizeIncludesTheBorders()
    {
        CLayoutFixture fixture({0, 100, 0, 100});
        QCOMPARE(fixture.layout.m_szRefClient, kRefClient);
        QCOMPARE(fixture.layout.m_szRefWindow, (cdxCSize{408, 324}));
        QCOMPARE(fixture.pControl->m_nMoves, 0);
    }

    void controlsFollowTheirAnchors_data()
    {
        QTest::addColumn<cdxCAnchors>("anchors");
        QTest::addColumn<int>("cx");
        QTest::addColumn<int>("cy");
        QTest::addColumn<cdxCRect>("expected");
        // The traced rows show the anchors run left, right, top, bottom, each the percentage of
        // the size change that edge takes. Growing by 100 by 40 with centre moves every edge by 50
        // and 20.
        const cdxCAnchors stretch{0, 100, 0, 100}, follow{100, 100, 100, 100}, centre{50, 50, 50, 50};
        QTest::newRow("at the reference size") << stretch << 400 << 300 << kRecorded;
        QTest::newRow("stretched") << stretch << 500 << 340 << cdxCRect{10, 20, 210, 110};
        QTest::newRow("moved with the corner") << follow << 500 << 340 << cdxCRect{110, 60, 210, 110};
        QTest::newRow("half way") << centre << 500 << 340 << cdxCRect{60, 40, 160, 90};
        QTest::newRow("left alone") << cdxCAnchors{0, 0, 0, 0} << 500 << 340 << kRecorded;
        // Shrinking below the reference gives an offset of 0, so the control stays at its recorded
        // rectangle.
        QTest::newRow("narrower than the reference") << stretch << 300 << 200 << kRecorded;
    }
    void controlsFollowTheirAnchors()
    {
        QFETCH(cdxCAnchors, anchors);
        QFETCH(int, cx);
        QFETCH(int, cy);
        QFETCH(cdxCRect, expected);
        CLayoutFixture fixture(anchors);
        QCOMPARE(fixture.LayOut(cx, cy), expected);
    }

    void aShareTruncatesTowardZero()
    {
        // Borders 3 and 1 pixels thicker than at the reference: dx = -3, dy = -1, and a
        // half share of -3 is -1, not -2.
        CLayoutFixture fixture({50, 50, 50, 50});
        // The window equals the reference, but the client is 397 by 299, so the offset is -3 by
        // -1. A 50 per cent share gives -1 horizontally and 0 vertically, moving left and right
        // from 10 and 110 to 9 and 109.
        fixture.layout.LayoutControls({0, 0, 408, 324}, {0, 0, 397, 299}, false);
        QCOMPARE(fixture.pControl->m_rc, (cdxCRect{9, 20, 109, 70}));

        // With anchors 50 and 100 and an offset of -3 by -150: left is -1, right -3, top -75 and
        // bottom -150.
        QCOMPARE(cdxCAnchorLayout::AnchoredRect({0, 0, 0, 0}, {50, 100, 50, 100}, {-3, -150}),
                 (cdxCRect{-1, -75, -3, -150}));
        // A 1 per cent share of -150 is -1.5 and of 150 is 1.5; truncation gives -1 and 1.
        QCOMPARE(cdxCAnchorLayout::AnchoredRect({0, 0, 0, 0}, {1, 1, 1, 1}, {-150, 150}),
                 (cdxCRect{-1, 1, -1, 1}));
    }

    // The missing outer size is added back, so only the changed borders count.
    void aWindowSmallerThanItsReferenceKeepsTheDesignedLayout()
    {
        CLayoutFixture fixture({0, 100, 0, 100});
        // The window is 108 by 124 smaller than its reference, and the client shrank by exactly as
        // much: the borders are unchanged, so the offset is 0.
        QCOMPARE(fixture.layout.GetOffset({0, 0, 300, 200}, {0, 0, 292, 176}), (cdxCSize{0, 0}));
        // Thicker borders than at the reference eat into the client area.
        QCOMPARE(fixture.layout.GetOffset({0, 0, 300, 200}, {0, 0, 280, 170}), (cdxCSize{-12, -6}));
        // The window is 100 by 40 larger and the client is 500 by 340, so the whole growth is the
        // offset.
        QCOMPARE(fixture.layout.GetOffset({0, 0, 508, 364}, {4, 20, 504, 360}), (cdxCSize{100, 40}));
    }

    void nothingMovesBeforeInitialisationOrAfterRelease()
    {
        cdxCAnchorLayout layout;
        auto pOwned = std::make_unique<CFakeControl>(kRecorded);
        CFakeControl* pControl = pOwned.get();
        layout.AddControl(std::move(pOwned), {100, 100, 100, 100});
        // InitLayout was never called, so the layout has no reference size and moves nothing.
        layout.LayoutControls({0, 0, 900, 900}, {0, 0, 900, 900}, true);
        QCOMPARE(pControl->m_nMoves, 0);

        CLayoutFixture fixture({100, 100, 100, 100});
        // Releasing empties m_controls and deactivates the layout, so a later layout has nothing
        // to move and does not repaint.
        fixture.layout.ReleaseLayout();
        QVERIFY(fixture.layout.m_controls.empty());
        QVERIFY(!fixture.layout.IsLayoutActive());
        fixture.window.SetClientSize(900, 900);
        fixture.layout.LayoutControls(fixture.window.GetWindowRect(), fixture.window.GetClientRect(), true);
        QCOMPARE(fixture.window.m_nRepaints, 0);
    }

    void newestFirstDestroyedControlsSkippedRepaintOnlyWhenVisible()
    {
        CLayoutFixture fixture({0, 100, 0, 100});
        auto pOwned = std::make_unique<CFakeControl>(cdxCRect{1, 2, 3, 4});
        CFakeControl* pNewer = pOwned.get();
        fixture.layout.AddControl(std::move(pOwned), {0, 0, 0, 0});
        // AddControl puts the newest control at the front and records its placement at the moment
        // it is added.
        QCOMPARE(fixture.layout.m_controls.front().m_pCtrl.get(), pNewer);
        QCOMPARE(fixture.layout.m_controls.front().m_rcRecorded, (cdxCRect{1, 2, 3, 4}));

        fixture.pControl->m_bAlive = false;
        // The dead control is skipped and the live one is moved once. One repaint follows because
        // the window is visible.
        fixture.LayOut(500, 340);
        QCOMPARE(fixture.pControl->m_nMoves, 0);
        QCOMPARE(pNewer->m_nMoves, 1);
        QCOMPARE(fixture.window.m_nRepaints, 1);

        fixture.window.m_bVisible = false;
        fixture.LayOut(600, 340);
        QCOMPARE(fixture.window.m_nRepaints, 1);
    }

    // Always from the recorded rectangle: growing and shrinking back returns it exactly.
    void aLayoutStartsFromTheRecordedRectangle()
    {
        CLayoutFixture fixture({50, 50, 50, 50});
        // With centre anchors, 403 by 301 shifts by 1 and 0 after truncation. Were shifts
        // accumulated, the return to 400 by 300 would not land exactly on kRecorded.
        fixture.LayOut(403, 301);
        fixture.LayOut(405, 303);
        QCOMPARE(fixture.LayOut(400, 300), kRecorded);
    }

    // Down to a small minimum the list, its headings in sight, follows the view; below it
    // the form scrolls.
    void theResultsStretchAndShrinkWithTheView()
    {
        tarvek::CRecordList records;
        QList<CRecordNotes> notes;
        CTarvekView view(records, notes);
        QWidget* pResults = view.Splitter();
        const QRect rcMinimum = pResults->geometry();
        view.resize(view.sizeHint() + QSize(300, 300));
        view.show();
        // Before OnInitialUpdate the view has no reference, so resizing leaves the results at
        // their minimum geometry.
        QCOMPARE(pResults->geometry(), rcMinimum);

        view.OnInitialUpdate();
        // The reference client is taken in OnInitialUpdate, and later growth is measured from it.
        const QSize szRef(view.m_szRefClient.m_nCx, view.m_szRefClient.m_nCy);
        view.resize(szRef + QSize(100, 40));
        QTRY_COMPARE(pResults->geometry(), rcMinimum.adjusted(0, 0, 100, 40));

        // Well below the size the form first shows, the list still fits with its headings.
        const QSize szSmall = view.DesignedSize() * 6 / 10;
        // The check only means something if 60 per cent of the designed size is still above the
        // reference in both directions.
        QVERIFY(szSmall.width() > szRef.width() && szSmall.height() > szRef.height());
        view.resize(szSmall);
        QTRY_COMPARE(pResults->geometry(), rcMinimum.adjusted(0, 0, szSmall.width() - szRef.width(),
                                                              szSmall.height() - szRef.height()));
        QCOMPARE(view.verticalScrollBar()->maximum(), 0);
        QCOMPARE(view.horizontalScrollBar()->maximum(), 0);

        // Below the reference the results keep their minimum, and the form gets scroll bars
        // instead.
        view.resize(szRef - QSize(100, 100));
        QTRY_COMPARE(pResults->geometry(), rcMinimum);
        QVERIFY(view.horizontalScrollBar()->maximum() > 0);
        QVERIFY(view.verticalScrollBar()->maximum() > 0);
    }
};

QTEST_MAIN(AnchorLayoutTest)
#include "AnchorLayoutTest.moc"
