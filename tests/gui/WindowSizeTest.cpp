// The main window from its smallest size up, run once at the screen's own scale and once at
// twice it (QT_SCALE_FACTOR=2): the columns share the width and keep the file names, the
// channel pane keeps its time axis, and the file dialogs fit the screen.

#include "tests/gui/GuiTestSupport.h"

#include "ui/CPathDelegate.h"
#include "ui/ElidePath.h"
#include "ui/pane/CChannelPane.h"
#include "ui/pane/CChannelView.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTimer>

#include <filesystem>

using namespace tarvek;
using namespace tarvek::test;

// Qt Test runs these private slots in the order they are declared, initTestCase first; m_scratch
// lives as long as the suite, so every case that follows keeps the settings that initTestCase
// points at it.
class WindowSizeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        UseScratchSettingsEverywhere(m_scratch);
        // The log names the scale this run uses, because the same cases run once at the screen's
        // own scale and once at twice it.
        qInfo("device pixel ratio %g", qApp->devicePixelRatio());
    }

    // "…" takes the place of the folders' middle; the file name stays as long as it fits.
    void aPathLosesTheMiddleOfItsFoldersFirst()
    {
        // Each width is measured with the metrics that ElidePath gets, so a width of exactly
        // "/recordings/s…/trial01.WHC" must give that string back and nothing longer.
        const QFontMetrics metrics(qApp->font());
        const QString strPath = QStringLiteral("/recordings/session 4/trial01.WHC");
        const auto width = [&metrics](const QString& strText) { return metrics.horizontalAdvance(strText); };
        // A width equal to the whole path keeps it whole: the width is a bound the text may reach,
        // not one it must stay under.
        QCOMPARE(ElidePath(strPath, metrics, width(strPath)), strPath);
        QCOMPARE(ElidePath(strPath, metrics, width(QStringLiteral("/recordings/s\u2026/trial01.WHC"))),
                 QStringLiteral("/recordings/s\u2026/trial01.WHC"));
        QCOMPARE(ElidePath(strPath, metrics, width(QStringLiteral("\u2026/trial01.WHC"))),
                 QStringLiteral("\u2026/trial01.WHC"));
        // One pixel less than the bare file name: even the name is cut, so only its ".WHC" ending
        // and the ellipsis are checked, not where the cut falls.
        const QString strName = ElidePath(strPath, metrics, width(QStringLiteral("trial01.WHC")) - 1);
        QVERIFY2(strName.endsWith(QStringLiteral(".WHC")) && strName.contains(QChar(0x2026)),
                 qPrintable(strName));
        // Backslashes count as separators too; the drive and the folder's first letter stay before
        // the "…".
        QCOMPARE(ElidePath(QStringLiteral("C:\\data\\trial01.wdq"), metrics,
                           width(QStringLiteral("C:\\d\u2026\\trial01.wdq"))),
                 QStringLiteral("C:\\d\u2026\\trial01.wdq"));
    }

    void theWindowWorksAtEverySize_data()
    {
        QTest::addColumn<QSize>("size");
        // Rows run from the smallest size up.
        QTest::newRow("400 x 300") << QSize(400, 300);
        QTest::newRow("640 x 400") << QSize(640, 400);
        QTest::newRow("1280 x 800") << QSize(1280, 800);
    }
    void theWindowWorksAtEverySize()
    {
        QFETCH(QSize, size);
        CTestRun run;
        std::filesystem::create_directories(run.m_dir.Path("recordings/session 4"));
        const QString strA = run.Write("recordings/session 4/trial01.WHC", Recording(4000));
        QVERIFY(run.App().InitInstance({}));
        run.Frame().resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(&run.Frame()));
        // Polled, because the window manager may apply the resize after the window is exposed.
        QTRY_COMPARE(run.Frame().size(), size);
        // The second path is never written, so its row fails; row 0, the one used below, is
        // trial01 converted.
        run.App().OpenDocumentFiles({strA, run.Path("recordings/gone.wdq")});
        QVERIFY(run.WaitUntilIdle());

        // Every column gets its share, the Result column too, and none scrolls out of sight.
        CResultsList& list = run.List();
        const QHeaderView& header = *list.header();
        const int nWidth = list.viewport()->width();
        // Polled until the header has taken the new width; the three sections must add up to the
        // viewport's width exactly.
        QTRY_COMPARE(header.sectionSize(0) + header.sectionSize(1) + header.sectionSize(2), nWidth);
        // Rounding may move a section by a pixel from its share of the width.
        for (int i = 0; i < 3; ++i)
            QVERIFY(qAbs(header.sectionSize(i) - list.ColumnShares()[static_cast<std::size_t>(i)] * nWidth) <=
                    1);
        QVERIFY(qAbs(header.sectionSize(0) - header.sectionSize(1)) <= 1);
        QVERIFY(!list.horizontalScrollBar()->isVisible());
        // Even at 400 x 300, more than two rows must stay visible.
        QVERIFY(list.viewport()->height() > 2 * list.visualRect(list.model()->index(0, 0)).height());

        // The paths keep their file names.
        const auto* pDelegate = qobject_cast<const CPathDelegate*>(list.itemDelegate());
        QVERIFY(pDelegate);
        for (int nColumn : {0, 1}) {
            QStyleOptionViewItem option;
            option.initFrom(list.viewport());
            option.widget = &list;
            // The rect is the cell's own, so GetShownText elides to the width that the column
            // really has.
            option.rect = list.visualRect(list.model()->index(0, nColumn));
            const QString strShown = pDelegate->GetShownText(option, list.model()->index(0, nColumn));
            const QString strName =
                nColumn == 0 ? QStringLiteral("/trial01.WHC") : QStringLiteral("/trial01.c3d");
            // On Windows the shown path uses backslashes, so the expected name is converted the
            // same way.
            QVERIFY2(strShown.endsWith(QDir::toNativeSeparators(strName)), qPrintable(strShown));
        }

        // The channels of the converted file: the pane keeps its time axis whole, and
        // scrolls to it when the splitter leaves it too little room.
        CTarvekView& view = *run.Frame().GetActiveView();
        // The spy is made before the row is chosen, so a FileShown sent at once is not missed.
        QSignalSpy shown(view.ChannelPane(), &CChannelPane::FileShown);
        list.setCurrentIndex(list.model()->index(0, 0));
        QVERIFY(shown.wait(10000));
        QScrollArea& area = *view.ChannelArea();
        const CChannelView& channels = *view.ChannelPane()->GetView();
        QVERIFY(channels.height() >= channels.minimumHeight());
        QScrollBar& bar = *area.verticalScrollBar();
        // The scroll range is how far the pane is taller than the viewport, or 0 when it fits.
        QTRY_COMPARE(bar.maximum(), std::max(view.ChannelPane()->height() - area.viewport()->height(), 0));
        const auto axis = [&] {
            // The axis is the bottom kAxisHeight pixels of the channel view, mapped into the
            // viewport's coordinates.
            return QRect(
                channels.mapTo(area.viewport(), QPoint(0, channels.height() - CChannelView::kAxisHeight)),
                QSize(channels.width(), CChannelView::kAxisHeight));
        };
        // Scrolled to the end again on each try: the pane's text above the strips may still
        // change its height while a slow machine lays it out.
        const auto axisAtTheEnd = [&] {
            bar.setValue(bar.maximum());
            return area.viewport()->rect().contains(axis());
        };
        QTRY_VERIFY2_WITH_TIMEOUT(axisAtTheEnd(),
                                  qPrintable(QStringLiteral("axis at %1 to %2 in %3")
                                                 .arg(axis().top())
                                                 .arg(axis().bottom())
                                                 .arg(area.viewport()->height())),
                                  30000);
        // The splitter must end within the form, however small the window.
        QVERIFY(view.Splitter()->geometry().bottom() <= view.Form()->height());
    }

    // The Open dialog fits the screen it opens on, and comes back with the filter chosen last.
    void theOpenDialogFitsTheScreenAndKeepsItsFilter()
    {
        CScratchDir dir;
        // A fresh ini file, so the first dialog opens with the default filter.
        QSettings settings(QString::fromStdString(dir.Path("settings.ini")), QSettings::IniFormat);
        CFileDialogChooser chooser(settings);
        const QRect rcScreen = QGuiApplication::primaryScreen()->availableGeometry();
        QStringList filters;
        QRect rcDialog;
        // ChooseFiles does not return while its modal dialog is open, so a timer polls every 10
        // ms, reads the dialog once it is the active modal widget, chooses filter nChoose unless
        // it is negative, and rejects it; the timer then stops and deletes itself.
        auto inspect = [&](int nChoose) {
            auto* pTimer = new QTimer;
            connect(pTimer, &QTimer::timeout, pTimer, [=, &filters, &rcDialog] {
                auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                // No modal widget yet: the timer keeps polling.
                if (!pDialog)
                    return;
                pTimer->stop();
                pTimer->deleteLater();
                rcDialog = pDialog->frameGeometry();
                filters.append(pDialog->selectedNameFilter());
                if (nChoose >= 0)
                    pDialog->selectNameFilter(pDialog->nameFilters()[nChoose]);
                // Rejected, so ChooseFiles comes back with nothing chosen, which the QVERIFY after
                // each call expects.
                pDialog->reject();
            });
            pTimer->start(10);
        };
        inspect(1);
        QVERIFY(!chooser.ChooseFiles(nullptr));
        QVERIFY2(rcScreen.contains(rcDialog), qPrintable(QStringLiteral("%1 x %2 on %3 x %4")
                                                             .arg(rcDialog.width())
                                                             .arg(rcDialog.height())
                                                             .arg(rcScreen.width())
                                                             .arg(rcScreen.height())));
        inspect(-1);
        QVERIFY(!chooser.ChooseFiles(nullptr));
        // The first dialog showed the default filter; the second must open with the one the first
        // chose.
        QCOMPARE(filters, (QStringList{"WDQ Files (*.wdq)", "All Recordings (*.wdq *.wdh *.whc)"}));

        QFileDialog folder;
        // Not native, so the dialog is a Qt widget whose frame geometry can be read.
        folder.setOption(QFileDialog::DontUseNativeDialog);
        CFileDialogChooser::SetUpFolderDialog(folder, QString::fromStdString(dir.Path("")));
        // Fitted before it is shown, with no parent to place it by.
        CFileDialogChooser::FitToScreen(folder, nullptr);
        folder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&folder));
        QVERIFY(rcScreen.contains(folder.frameGeometry()));
    }

private:
    CScratchDir m_scratch;
};

QTEST_MAIN(WindowSizeTest)
#include "WindowSizeTest.moc"
