// The results list: its columns, its rows, what each row explains, and its context menu.

#include "tests/gui/CUrlCatcher.h"

#include "engine/CConversionJob.h"
#include "engine/ConversionRecord.h"
#include "ui/CResultsList.h"
#include "ui/CResultsModel.h"
#include "ui/CTarvekView.h"
#include "ui/ColumnWidth.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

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

        fixture.Add("/d/a.wdq", "/d/a.c3d", kResultConverted);
        fixture.Add("/d/gone.wdq", "", kResultNotFound);
        fixture.view.OnUpdate();
        fixture.Add("/d/c.wdq", "/d/c.c3d", kResultCouldNotConvert);
        fixture.view.OnUpdate();

        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(Row(model, 0), (QStringList{"/d/a.wdq", "/d/a.c3d", "Converted"}));
        QCOMPARE(Row(model, 1), (QStringList{"/d/gone.wdq", "", "The file could not be found"}));
        QCOMPARE(Row(model, 2), (QStringList{"/d/c.wdq", "/d/c.c3d", "Could not convert to c3d file"}));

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
        QSignalSpy selected(&fixture.view, &CTarvekView::RecordSelected);
        QSignalSpy written(&fixture.view, &CTarvekView::ConvertedFileSelected);

        QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("/d/a.wdq"));
        QCOMPARE(model.index(2, 1).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("/d/bad.c3d\nNo Channels found in file\nCould not open file /d/bad.wdq"));
        QVERIFY(model.index(0, 2).data(Qt::DecorationRole).isNull());
        QVERIFY(!model.index(1, 2).data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(!model.index(2, 2).data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(model.index(1, 1).data(Qt::ForegroundRole).isNull());
        QCOMPARE(model.index(2, 1).data(Qt::ForegroundRole).value<QBrush>().color(),
                 fixture.List().palette().color(QPalette::Disabled, QPalette::Text));

        fixture.List().setCurrentIndex(model.index(2, 0));
        QCOMPARE(fixture.view.DetailsLine()->text(),
                 QStringLiteral("Could not open source file\nNo Channels found in file\nCould not open file "
                                "/d/bad.wdq"));
        fixture.List().setCurrentIndex(model.index(1, 2));
        QCOMPARE(fixture.view.DetailsLine()->text(),
                 QStringLiteral(
                     "Converted\nThe file holds 40 of the 80 samples per channel that its header gives"));
        QCOMPARE(selected.size(), 2);
        QCOMPARE(selected.last().at(0).toInt(), 1);
        QCOMPARE(written.size(), 2);
        QCOMPARE(written[0].at(0).toString(), QString());
        QCOMPARE(written[1].at(0).toString(), QStringLiteral("/d/short.c3d"));
    }

    // The list follows the newest row, until the user scrolls away from the end.
    void newRowsStayInSightUnlessTheUserScrolledAway()
    {
        CViewFixture fixture;
        QScrollBar* pBar = fixture.List().verticalScrollBar();
        for (int i = 0; i < 200; ++i) {
            fixture.Add("/d/" + std::to_string(i) + ".wdq", "/d/t.c3d", kResultConverted);
            fixture.view.OnUpdate();
        }
        QTRY_VERIFY(pBar->maximum() > 0);
        QCOMPARE(pBar->value(), pBar->maximum());
        const QRect rcLast = fixture.List().visualRect(fixture.Model().index(199, 0));
        QVERIFY(fixture.List().viewport()->rect().contains(rcLast));

        pBar->setValue(10);
        fixture.Add("/d/late.wdq", "/d/late.c3d", kResultConverted);
        fixture.view.OnUpdate();
        QTest::qWait(20);
        QCOMPARE(pBar->value(), 10);
    }

    // Long paths share the width and lose their middle, never their file name.
    void sourceAndTargetShareTheWidthAndElideInTheMiddle()
    {
        CViewFixture fixture;
        const std::string strFolder = "/recordings/" + std::string(150, 'x') + "/";
        fixture.Add(strFolder + "trial01.wdq", strFolder + "trial01.c3d", kResultCouldNotConvert);
        fixture.view.OnUpdate();
        const QHeaderView& header = *fixture.List().header();
        QTRY_COMPARE(header.length(), fixture.List().viewport()->width());
        QVERIFY(qAbs(header.sectionSize(0) - header.sectionSize(1)) <= 1);
        QCOMPARE(fixture.List().horizontalScrollBar()->maximum(), 0);
        QCOMPARE(fixture.List().textElideMode(), Qt::ElideMiddle);
        const int nResult =
            fixture.List().fontMetrics().horizontalAdvance(QStringLiteral("Could not convert to c3d file"));
        QVERIFY(header.sectionSize(2) >= nResult + 15);
    }

    void theContextMenuActsOnTheRowAndPathUnderThePointer()
    {
        CViewFixture fixture;
        fixture.Add("/d/in/a.wdq", "/d/out/a.c3d", kResultConverted);
        fixture.Add("/d/in/gone.wdq", "", kResultNotFound);
        fixture.view.OnUpdate();
        CResultsList& list = fixture.List();
        const QAbstractItemModel& model = fixture.Model();
        CUrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
        QSignalSpy again(&list, &CResultsList::ConvertAgainRequested);
        auto trigger = [&list](const char* pszName) { list.findChild<QAction*>(pszName)->trigger(); };

        list.setCurrentIndex(model.index(0, 1));
        trigger("copyPath");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/d/out/a.c3d"));
        trigger("openContainingFolder");
        trigger("convertAgain");
        list.setCurrentIndex(model.index(0, 0));
        trigger("copyPath");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/d/in/a.wdq"));
        // A row without a target gives its source.
        list.setCurrentIndex(model.index(1, 1));
        trigger("copyPath");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/d/in/gone.wdq"));
        trigger("openContainingFolder");
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

        // The folders as the system names them (on Windows with the current drive).
        const auto folder = [](const char* pszPath) {
            return QUrl::fromLocalFile(QFileInfo(QString::fromUtf8(pszPath)).absolutePath());
        };
        QCOMPARE(catcher.m_urls, (QList<QUrl>{folder("/d/out/a.c3d"), folder("/d/in/a.wdq")}));
        QCOMPARE(again.size(), 1);
        QCOMPARE(again[0].at(0).toString(), QStringLiteral("/d/in/a.wdq"));
    }

    void aSecondInitialUpdateLeavesRowsAndLayout()
    {
        CViewFixture fixture;
        fixture.Add("/d/a.wdq", "/d/a.c3d", kResultConverted);
        fixture.view.OnUpdate();
        const std::size_t nControls = fixture.view.m_controls.size();

        fixture.view.OnInitialUpdate();

        QCOMPARE(fixture.Model().rowCount(), 1);
        QCOMPARE(fixture.view.m_controls.size(), nControls);
    }
};

QTEST_MAIN(ResultsViewTest)
#include "ResultsViewTest.moc"
