// The results list: its columns, its rows, what each row explains, and its context menu.

#include "engine/CConversionJob.h"
#include "engine/ConversionRecord.h"
#include "ui/CDetailsDlg.h"
#include "ui/CElidedLabel.h"
#include "ui/CResultsList.h"
#include "ui/CResultsModel.h"
#include "ui/CTarvekView.h"
#include "ui/ColumnWidth.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace tarvek;

namespace {

QStringList Row(const QAbstractItemModel& model, int nRow)
{
    return {model.index(nRow, 0).data().toString(), model.index(nRow, 1).data().toString(),
            model.index(nRow, 2).data().toString()};
}

// A view over its own records, sized and shown.
struct CViewFixture {
    CViewFixture()
    {
        view.resize(700, 400);
        view.OnInitialUpdate();
        view.show();
    }
    void Add(const std::string& strSource, const std::string& strTarget, const char* pszResult,
             CRecordNotes recordNotes = {})
    {
        records.AddRecord(strSource, strTarget, pszResult);
        notes.append(recordNotes);
    }
    CResultsList& List() { return *view.ResultList(); }
    const QAbstractItemModel& Model() { return *List().model(); }

    CRecordList records;
    QList<CRecordNotes> notes;
    // Declared after records and notes, so both exist before the view that takes them is built,
    // and are destroyed after it.
    CTarvekView view{records, notes};
};

} // namespace

class ResultsViewTest : public QObject {
    Q_OBJECT

private slots:
    void theColumnWidthRule_data()
    {
        QTest::addColumn<int>("content");
        QTest::addColumn<int>("header");
        QTest::addColumn<int>("width");
        // The rows follow one rule: the wider of content and header plus 15, never below 50. For
        // example, 300 and 80 give 300 + 15 = 315, 36 and 10 give 51, and 20 and 25 give 40, which
        // rises to the floor of 50.
        QTest::newRow("content wider") << 300 << 80 << 315;
        QTest::newRow("both narrow") << 20 << 25 << 50;
        QTest::newRow("header wider") << 60 << 90 << 105;
        QTest::newRow("just over the floor") << 36 << 10 << 51;
        QTest::newRow("empty column") << 0 << 0 << 50;
    }
    void theColumnWidthRule()
    {
        QFETCH(int, content);
        QFETCH(int, header);
        QFETCH(int, width);
        QCOMPARE(ColumnWidth(content, header), width);
    }

    void eachUpdateShowsTheNewRowsInRecordOrderAndAClearedListEmpties()
    {
        CViewFixture fixture;
        const QAbstractItemModel& model = fixture.Model();
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE((QStringList{model.headerData(0, Qt::Horizontal).toString(),
                              model.headerData(1, Qt::Horizontal).toString(),
                              model.headerData(2, Qt::Horizontal).toString()}),
                 (QStringList{"Source File", "Target File", "Result"}));
        QCOMPARE(model.rowCount(), 0);

        // Two updates, the second adding a single row: the new row is appended after the two
        // already shown, in record order.
        fixture.Add("/d/a.wdq", "/d/a.c3d", kResultConverted);
        fixture.Add("/d/gone.wdq", "", kResultNotFound);
        fixture.view.OnUpdate();
        fixture.Add("/d/c.wdq", "/d/c.c3d", kResultCouldNotConvert);
        fixture.view.OnUpdate();

        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(Row(model, 0), (QStringList{"/d/a.wdq", "/d/a.c3d", "Converted"}));
        QCOMPARE(Row(model, 1), (QStringList{"/d/gone.wdq", "", "The file could not be found"}));
        QCOMPARE(Row(model, 2), (QStringList{"/d/c.wdq", "/d/c.c3d", "Could not convert to c3d file"}));

        // A row is current when the records are cleared, so the check covers a details line that
        // was showing a row which then disappears.
        fixture.List().setCurrentIndex(model.index(2, 0));
        fixture.records.m_records.clear();
        fixture.notes.clear();
        fixture.view.OnUpdate();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(fixture.view.DetailsLine()->text(), QString());
    }

    // A failure and a warning carry an icon and their messages; a target that was not
    // written is grey.
    void eachRowExplainsItselfInItsToolTipAndTheDetailsLine()
    {
        CViewFixture fixture;
        fixture.Add("/d/a.wdq", "/d/a.c3d", kResultConverted);
        fixture.Add("/d/short.wdq", "/d/short.c3d", kResultConverted,
                    {{"The file holds 40 of the 80 samples per channel that its header gives",
                      EMessageIcon::Warning, true}});
        fixture.Add("/d/bad.wdq", "/d/bad.c3d", kResultCouldNotOpen,
                    {{"No Channels found in file", EMessageIcon::Error, false},
                     {"Could not open file /d/bad.wdq", EMessageIcon::Warning, false}});
        fixture.view.OnUpdate();
        const QAbstractItemModel& model = fixture.Model();
        // The spies are connected before any row is chosen, so they count both selections below.
        QSignalSpy selected(&fixture.view, &CTarvekView::RecordSelected);
        QSignalSpy written(&fixture.view, &CTarvekView::ConvertedFileSelected);

        // A converted row's tool tip is its path alone; a failed row's target tool tip adds each
        // note on a line of its own, in the order the notes were added.
        QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("/d/a.wdq"));
        QCOMPARE(model.index(2, 1).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("/d/bad.c3d\nNo Channels found in file\nCould not open file /d/bad.wdq"));
        // Only rows that carry notes get an icon in the Result column, whether the note is a
        // warning or an error.
        QVERIFY(model.index(0, 2).data(Qt::DecorationRole).isNull());
        QVERIFY(!model.index(1, 2).data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(!model.index(2, 2).data(Qt::DecorationRole).value<QIcon>().isNull());
        // Row 1's target keeps the list's own colour, while row 2's target takes the palette's
        // disabled text colour.
        QVERIFY(model.index(1, 1).data(Qt::ForegroundRole).isNull());
        QCOMPARE(model.index(2, 1).data(Qt::ForegroundRole).value<QBrush>().color(),
                 fixture.List().palette().color(QPalette::Disabled, QPalette::Text));

        // The details line starts with the row's result text, which for this result differs from
        // the Result column, then adds the notes one per line.
        fixture.List().setCurrentIndex(model.index(2, 0));
        QCOMPARE(fixture.view.DetailsLine()->text(),
                 QStringLiteral("Could not open source file\nNo Channels found in file\nCould not open file "
                                "/d/bad.wdq"));
        fixture.List().setCurrentIndex(model.index(1, 2));
        QCOMPARE(fixture.view.DetailsLine()->text(),
                 QStringLiteral(
                     "Converted\nThe file holds 40 of the 80 samples per channel that its header gives"));
        // One signal per selection, the last carrying row 1. The written-file signal gives an
        // empty string for row 2, whose target was not written, and then row 1's target path.
        QCOMPARE(selected.size(), 2);
        QCOMPARE(selected.last().at(0).toInt(), 1);
        QCOMPARE(written.size(), 2);
        QCOMPARE(written[0].at(0).toString(), QString());
        QCOMPARE(written[1].at(0).toString(), QStringLiteral("/d/short.c3d"));
    }

    // The details line is one line whatever the row said, so that selecting a row moves
    // nothing: the row stays under the pointer, and a click lands on the row aimed at.
    void selectingAFailedRowLeavesTheListWhereItIs()
    {
        CViewFixture fixture;
        const CRecordNotes notes{
            {"Error in Sampling Rate: the header gives 0 samples per second for 16 channels, which no "
             "recording can have",
             EMessageIcon::Error, false},
            {"Could not open file /recordings/session 4/very/long/folder/name/trial30.wdq",
             EMessageIcon::Warning, false}};
        // Sixty rows make the list scroll. Row 30, in the middle, carries two notes too long to
        // fit on one line.
        for (int i = 0; i < 60; ++i) {
            const std::string strName = "/d/trial" + std::to_string(i);
            if (i == 30)
                fixture.Add(strName + ".wdq", strName + ".c3d", kResultCouldNotOpen, notes);
            else
                fixture.Add(strName + ".wdq", strName + ".c3d", kResultConverted);
        }
        fixture.view.OnUpdate();
        CResultsList& list = fixture.List();
        // Events are processed after scrolling so that the geometry measured below has already
        // settled.
        list.scrollTo(fixture.Model().index(30, 0), QAbstractItemView::PositionAtCenter);
        QCoreApplication::processEvents();
        const QRect rcList = list.geometry(), rcViewport = list.viewport()->geometry();
        const QRect rcRow = list.visualRect(fixture.Model().index(30, 0));
        const int nDetailsHeight = fixture.view.DetailsLine()->height();
        QVERIFY(list.viewport()->rect().contains(rcRow));

        // A real click, not setCurrentIndex, so the comparisons below see what the user would see
        // after pressing the mouse.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rcRow.center());
        QCoreApplication::processEvents();
        QCOMPARE(list.currentIndex().row(), 30);
        QCOMPARE(list.geometry(), rcList);
        QCOMPARE(list.viewport()->geometry(), rcViewport);
        QCOMPARE(list.visualRect(fixture.Model().index(30, 0)), rcRow);
        QCOMPARE(fixture.view.DetailsLine()->height(), nDetailsHeight);
        // One row height lower has to land on row 31; if the list had shifted after the first
        // click, this click would hit some other row.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rcRow.center() + QPoint(0, rcRow.height()));
        QCOMPARE(list.currentIndex().row(), 31);

        // What does not fit is in the line's tool tip and in the row's Details...
        list.setCurrentIndex(fixture.Model().index(30, 0));
        CElidedLabel& details = *fixture.view.DetailsLine();
        const QString strWhole =
            "Could not open source file\n" + notes[0].m_strText + "\n" + notes[1].m_strText;
        QCOMPARE(details.text(), strWhole);
        // The line's text keeps all three lines. The shown text joins them with an em dash and is
        // cut to fit.
        QVERIFY(details.IsElided());
        QVERIFY(
            details.GetShownText().startsWith(QStringLiteral("Could not open source file \u2014 Error in")));
        // The tool tip event is sent straight to the label. QTRY waits because the tip appears
        // through the event loop, and hideText keeps it from carrying into later tests.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), details.mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(&details, &help);
        QTRY_COMPARE(QToolTip::text(), strWhole);
        QToolTip::hideText();

        QVERIFY(fixture.view.DetailsButton()->isEnabled());
        fixture.view.DetailsButton()->click();
        const CDetailsDlg* pDialog = fixture.view.GetDetailsDialog();
        // The dialog is not modal, and its title is built from the source file's name alone.
        QVERIFY(pDialog && pDialog->isVisible() && !pDialog->isModal());
        QCOMPARE(pDialog->windowTitle(), QStringLiteral("trial30.wdq - Details"));
        QCOMPARE(pDialog->GetText(),
                 "Source file: /d/trial30.wdq\nTarget file: /d/trial30.c3d\n\n" + strWhole);
        // Calling Details from the row menu on another row reuses the dialog that is already open
        // and replaces its text.
        list.setCurrentIndex(fixture.Model().index(2, 0));
        list.findChild<QAction*>(QStringLiteral("rowDetails"))->trigger();
        QCOMPARE(fixture.view.GetDetailsDialog(), pDialog);
        QVERIFY(pDialog->GetText().startsWith(QStringLiteral("Source file: /d/trial2.wdq\n")));
    }

    // The list follows the newest row while the user is at its end: not once the user has
    // scrolled away or chosen an older row, again once the user is back at the end.
    void newRowsStayInSightWhileTheUserIsAtTheEnd()
    {
        CViewFixture fixture;
        CResultsList& list = fixture.List();
        QScrollBar* pBar = list.verticalScrollBar();
        int nRows = 0;
        auto addRow = [&] {
            fixture.Add("/d/" + std::to_string(nRows++) + ".wdq", "/d/t.c3d", kResultConverted);
            fixture.view.OnUpdate();
            QCoreApplication::processEvents();
        };
        auto newestInSight = [&] {
            const QRect rc = list.visualRect(fixture.Model().index(nRows - 1, 0));
            return list.viewport()->rect().contains(rc);
        };
        // Two hundred rows make the scroll bar's maximum greater than zero, so "at the end" means
        // something.
        for (int i = 0; i < 200; ++i)
            addRow();
        QVERIFY(pBar->maximum() > 0);
        QCOMPARE(pBar->value(), pBar->maximum());
        QVERIFY(newestInSight());

        // An older row chosen, in sight at the end or far above: it stays where it is.
        for (const int nOlder : {nRows - 3, 10}) {
            list.setCurrentIndex(fixture.Model().index(nOlder, 0));
            const int nAtRow = pBar->value();
            addRow();
            QVERIFY(!list.IsFollowing());
            QCOMPARE(pBar->value(), nAtRow);
        }

        // Back at the end by the scroll bar: following again.
        pBar->triggerAction(QAbstractSlider::SliderToMaximum);
        addRow();
        QVERIFY(list.IsFollowing());
        QCOMPARE(pBar->value(), pBar->maximum());
        QVERIFY(newestInSight());

        // Scrolled away a little, by the wheel or the arrows.
        pBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        const int nAway = pBar->value();
        addRow();
        QCOMPARE(pBar->value(), nAway);
        QVERIFY(!newestInSight());

        // The newest row chosen: following again.
        list.setCurrentIndex(fixture.Model().index(nRows - 1, 0));
        addRow();
        QVERIFY(newestInSight());

        // A cleared list starts over.
        list.setCurrentIndex(fixture.Model().index(3, 0));
        fixture.records.m_records.clear();
        fixture.notes.clear();
        fixture.view.OnUpdate();
        QVERIFY(list.IsFollowing());
    }

    // All three columns share the width; dragging the line between two moves width from one
    // to the other only, and the shares are what the settings keep.
    void theColumnsShareTheWidthAndPathsLoseTheirMiddle()
    {
        CViewFixture fixture;
        // A 150-character folder makes the paths far wider than their columns.
        const std::string strFolder = "/recordings/" + std::string(150, 'x') + "/";
        fixture.Add(strFolder + "trial01.wdq", strFolder + "trial01.c3d", kResultCouldNotConvert);
        fixture.view.OnUpdate();
        // At the designed size, which follows the font.
        fixture.view.resize(fixture.view.size() - fixture.view.maximumViewportSize() +
                            fixture.view.DesignedSize());
        // QTRY because the resize takes effect through events.
        QTRY_COMPARE(fixture.view.maximumViewportSize(), fixture.view.DesignedSize());
        CResultsList& list = fixture.List();
        QHeaderView& header = *list.header();
        auto sections = [&header] {
            return QList<int>{header.sectionSize(0), header.sectionSize(1), header.sectionSize(2)};
        };
        auto total = [&] {
            const QList<int> widths = sections();
            return widths[0] + widths[1] + widths[2];
        };
        // The three sections fill the viewport exactly, with no gap and no scrolling.
        QTRY_COMPARE(total(), list.viewport()->width());
        // The two path columns start out equal; rounding allows a difference of one pixel.
        QVERIFY(qAbs(header.sectionSize(0) - header.sectionSize(1)) <= 1);
        // There the longest result fits.
        const int nResult =
            list.fontMetrics().horizontalAdvance(QStringLiteral("Could not convert to c3d file"));
        // The same 15-pixel margin as in the width rule is checked here against the longest result
        // text.
        QVERIFY2(header.sectionSize(2) >= nResult + 15, qPrintable(QString::number(header.sectionSize(2))));

        // Narrower, every column gives up its share, the Result column too.
        const QList<int> wide = sections();
        fixture.view.resize(fixture.view.width() / 2, fixture.view.height());
        QTRY_COMPARE(total(), list.viewport()->width());
        const QList<int> narrow = sections();
        // Each section divided by the viewport width must be within 1% of its kept share, so
        // narrowing scales every column, the Result column too.
        for (std::size_t i = 0; i < 3; ++i)
            QVERIFY(qAbs(narrow[static_cast<int>(i)] * 1.0 / list.viewport()->width() -
                         list.ColumnShares()[i]) < 0.01);
        QVERIFY(narrow[2] < wide[2]);

        // The user widens the source column by 40 pixels: the target column gives them.
        header.resizeSection(0, narrow[0] + 40);
        QCOMPARE(sections(), (QList<int>{narrow[0] + 40, narrow[1] - 40, narrow[2]}));
        const CResultsList::CShares shares = list.ColumnShares();
        QVERIFY(qAbs(shares[0] + shares[1] + shares[2] - 1) < 1e-9);
        // The view is doubled again, and the dragged shares are kept, so the source column stays
        // wider than the target.
        fixture.view.resize(fixture.view.width() * 2, fixture.view.height());
        QTRY_COMPARE(total(), list.viewport()->width());
        QVERIFY(sections()[0] > sections()[1]);

        list.SetColumnShares({0.5, 0.25, 0.25});
        QCOMPARE(list.ColumnShares(), (CResultsList::CShares{0.5, 0.25, 0.25}));
        // Shares that do not make a whole are not taken.
        list.SetColumnShares({0.5, 0.5, 0.5});
        list.SetColumnShares({1, 0, 0});
        QCOMPARE(list.ColumnShares(), (CResultsList::CShares{0.5, 0.25, 0.25}));
    }

    // The menu acts on the rows selected, its commands asking the window to do the rest.
    void theRowMenuActsOnTheSelectedRows()
    {
        CViewFixture fixture;
        fixture.Add("/d/in/a.wdq", "/d/out/a.c3d", kResultConverted);
        fixture.Add("/d/in/gone.wdq", "", kResultNotFound);
        fixture.Add("/d/in/c.wdq", "/d/out/c.c3d", kResultConverted);
        fixture.view.OnUpdate();
        CResultsList& list = fixture.List();
        const QAbstractItemModel& model = fixture.Model();
        QSignalSpy again(&list, &CResultsList::ConvertAgainRequested);
        QSignalSpy folders(&list, &CResultsList::OpenFolderRequested);
        auto trigger = [&list](const char* pszName) { list.findChild<QAction*>(pszName)->trigger(); };

        // The current column decides which path is used: the target column copies the target path,
        // and the source column copies the source path.
        list.setCurrentIndex(model.index(0, 1));
        trigger("copyPath");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/d/out/a.c3d"));
        // Opening the folder asks the window for the folder of the target's path; the first entry
        // in the folders spy checks this.
        trigger("openContainingFolder");
        list.setCurrentIndex(model.index(0, 0));
        trigger("copyPath");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/d/in/a.wdq"));
        // A row without a target gives its source.
        list.setCurrentIndex(model.index(1, 1));
        trigger("copyPath");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/d/in/gone.wdq"));
        trigger("openContainingFolder");

        // Rows 2 and 0, chosen with a click and a Ctrl+click.
        const QPoint ptRow0 = list.visualRect(model.index(0, 0)).center();
        const QPoint ptRow2 = list.visualRect(model.index(2, 0)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, ptRow2);
        // Row 2 is chosen first and row 0 added with Ctrl, yet the selected rows come back in
        // ascending row order.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, ptRow0);
        QCOMPARE(list.SelectedRows(), (QList<int>{0, 2}));
        // Convert Again sends the source paths of every selected row, and Copy Path joins those
        // paths with newlines.
        trigger("convertAgain");
        trigger("copyPath");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/d/in/a.wdq\n/d/in/c.wdq"));
        // A right click on a selected row keeps the selection.
        QContextMenuEvent click(QContextMenuEvent::Mouse, ptRow2, list.viewport()->mapToGlobal(ptRow2));
        QCoreApplication::sendEvent(list.viewport(), &click);
        // The list has a single child menu, which is reused for every request.
        QMenu* pMenu = list.findChild<QMenu*>();
        QTRY_VERIFY(pMenu->isVisible());
        pMenu->close();
        QCOMPARE(list.SelectedRows(), (QList<int>{0, 2}));
        QCOMPARE(list.currentIndex().row(), 2);

        // The expected folder is computed with QFileInfo, the same way the platform resolves it,
        // so the comparison does not depend on how separators are written.
        const auto folder = [](const char* pszPath) {
            return QFileInfo(QString::fromUtf8(pszPath)).absolutePath();
        };
        // Two folder requests came from the two single-row actions above. Convert Again was
        // triggered once, for both selected rows.
        QCOMPARE(folders.size(), 2);
        QCOMPARE(folders[0].at(0).toString(), folder("/d/out/a.c3d"));
        QCOMPARE(folders[1].at(0).toString(), folder("/d/in/gone.wdq"));
        QCOMPARE(again.size(), 1);
        QCOMPARE(again[0].at(0).toStringList(), (QStringList{"/d/in/a.wdq", "/d/in/c.wdq"}));
    }

    // Shift+F10 and the Menu key open the row menu at the current row, as a right click
    // does; a second request while it is open opens no second one.
    void theKeysOfTheRowMenuOpenItAtTheCurrentRow_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Shift+F10") << QKeySequence(Qt::SHIFT | Qt::Key_F10);
        QTest::newRow("Menu") << QKeySequence(Qt::Key_Menu);
    }
    void theKeysOfTheRowMenuOpenItAtTheCurrentRow()
    {
        QFETCH(QKeySequence, keys);
        CViewFixture fixture;
        for (int i = 0; i < 5; ++i)
            fixture.Add("/d/" + std::to_string(i) + ".wdq", "/d/t.c3d", kResultConverted);
        fixture.view.OnUpdate();
        CResultsList& list = fixture.List();
        // The window has to be active so that the key events reach the focused list.
        QApplication::setActiveWindow(&fixture.view);
        QVERIFY(QTest::qWaitForWindowActive(&fixture.view));
        list.setFocus();
        list.setCurrentIndex(fixture.Model().index(3, 0));
        QMenu* pMenu = list.findChild<QMenu*>();
        QVERIFY(!pMenu->isVisible());

        QTest::keySequence(&list, keys);
        QTRY_VERIFY(pMenu->isVisible());
        const QRect rcRow = list.visualRect(fixture.Model().index(3, 0));
        // The menu opens at the centre of the current row in global coordinates, not at the
        // pointer's position.
        QCOMPARE(pMenu->pos(), list.viewport()->mapToGlobal(rcRow.center()));
        // A second, keyboard-made request arrives while the menu is open. The check that follows
        // confirms the menu did not move, so no second menu was opened.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), list.mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(&list, &key);
        QCOMPARE(pMenu->pos(), list.viewport()->mapToGlobal(rcRow.center()));
        pMenu->close();
        QTRY_VERIFY(!pMenu->isVisible());
    }

    void aSecondInitialUpdateLeavesRowsAndLayout()
    {
        CViewFixture fixture;
        fixture.Add("/d/a.wdq", "/d/a.c3d", kResultConverted);
        fixture.view.OnUpdate();
        // m_controls is counted before the second initial update and compared after it, so a
        // repeat call must add no controls and must keep the rows.
        const std::size_t nControls = fixture.view.m_controls.size();

        fixture.view.OnInitialUpdate();

        QCOMPARE(fixture.Model().rowCount(), 1);
        QCOMPARE(fixture.view.m_controls.size(), nControls);
    }
};

// QTEST_MAIN builds a full QApplication, which these tests need because they show widgets and use
// the clipboard.
QTEST_MAIN(ResultsViewTest)
#include "ResultsViewTest.moc"
