// Mouse events go through the window, so that they reach the child under the pointer as real ones do.
#define QTEST_QPA_MOUSE_HANDLING

#include "AppFixture.h"
#include "JpegTestFiles.h"
#include "MainWindowParts.h"
#include "ProgramWindow.h"
#include "TestFiles.h"
#include "app/Application.h"
#include "controls/SlidePicture.h"
#include "core/PictureList.h"
#include "core/RotationScheduler.h"
#include "platform/ScreenSaverInhibitor.h"
#include "ui/PictureListView.h"
#include "ui/SlideShowWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// Records what the screen-saver service was asked.
class FakeInhibitor : public ScreenSaverInhibitor
{
public:
    void Inhibit(const QString& application, const QString& reason) override
    {
        calls.append(QStringLiteral("Inhibit ") + application + QStringLiteral(" | ") + reason);
        held = true;
    }
    void UnInhibit() override
    {
        if (held)
            calls.append(QStringLiteral("UnInhibit"));
        held = false;
    }
    QStringList calls;
    bool held = false;
};

// A clock that also notes what the viewer looked like when the list's apply operation read the time.
class WatchingClock : public FakeClock
{
public:
    TimePoint now() const override
    {
        if (viewer) {
            seenVisible = viewer->isVisible();
            seenTimerActive = viewer->cursorTimer->isActive();
            seenCursorHidden = viewer->CursorHidden();
        }
        return FakeClock::now();
    }
    SlideShowWindow* viewer = nullptr;
    mutable bool seenVisible = false;
    mutable bool seenTimerActive = false;
    mutable bool seenCursorHidden = false;
};

// A main window with its viewer, five real picture files in the list and nothing of the user's touched.
struct Viewer
{
    AppFixture app;
    WatchingClock clock;
    FakeInhibitor inhibitor;
    std::unique_ptr<ProgramWindow> mainWindow;
    SlideShowWindow* slideShow = nullptr;
    QStringList files;
    // The entries the viewer closed on, one per close.
    QList<int> finishedRows;

    explicit Viewer(int entries = 5)
    {
        AppContext context = app.context();
        context.clock = &clock;
        mainWindow = std::make_unique<ProgramWindow>(context, ProgramWindow::Viewer::SlideShow);
        slideShow = mainWindow->viewer();
        slideShow->SetScreenSaverInhibitor(&inhibitor);
        QObject::connect(slideShow, &SlideShowWindow::finished, [this](int row) { finishedRows.append(row); });
        clock.viewer = slideShow;
        for (int i = 0; i < entries; ++i) {
            const QString path = app.path(QStringLiteral("%1.jpg").arg(i));
            writeTestFile(path, JpegTestFiles::SyntheticJpeg(40 + 8 * i, 30));
            files.append(path);
        }
        mainWindow->pictures().append(files);
    }
    ~Viewer()
    {
        slideShow->close();
        clock.viewer = nullptr;
    }
    QList<int> selectedRows() const { return parts(*mainWindow).pictureList->selectedRows(); }
    // Opened as every opener does it: shown.
    void open()
    {
        slideShow->show();
        // The tests tick the timer themselves.
        slideShow->cursorTimer->stop();
    }
};

bool cursorBlank()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::BlankCursor;
}

} // namespace

// The full-screen viewer: opening, stepping with the keys, the cursor, the mouse rules and the close.
class tst_Viewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Every viewer gives the cursor back: nothing may be left on the override stack.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void createdHidden()
    {
        Viewer v;
        SlideShowWindow& form = *v.slideShow;
        QVERIFY(!form.isVisible());
        QCOMPARE(form.windowTitle(), QStringLiteral("Visu"));
        QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!form.cursorTimer->isActive());
        QCOMPARE(form.cursorTimer->interval(), 500);
        QCOMPARE(form.slidePanel->Marge(), quint8(0));
        QVERIFY(!form.slidePanel->TextVisible());
        QVERIFY(!form.slidePanel->Selected());
        QCOMPARE(form.slidePanel->bevelOuterWidth(), quint8(0));
        QCOMPARE(form.slidePanel->Color(), QColor(Qt::black));
        QVERIFY(form.slidePanel->Filename().isEmpty());
    }

    void opening()
    {
        Viewer v;
        SlideShowWindow& form = *v.slideShow;
        v.mainWindow->selectRow(2);
        // The off-screen platform cannot raise windows, and says so.
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        v.mainWindow->showSlideShow();
        QVERIFY(form.isVisible());
        QVERIFY(form.isFullScreen());
        QCOMPARE(form.geometry(), QGuiApplication::primaryScreen()->geometry());
        QCOMPARE(form.slidePanel->geometry(), form.rect());
        QCOMPARE(form.slidePanel->Filename(), v.files[2]);
        QVERIFY(form.cursorTimer->isActive());
        QVERIFY(form.CursorHidden());
        QVERIFY(cursorBlank());
        QCOMPARE(v.inhibitor.calls, QStringList{QStringLiteral("Inhibit Quorvelle | Diaporama plein écran")});
        // The picture fills the screen's width or height; the rest of the screen is black.
        const QImage screen = form.grab().toImage();
        QCOMPARE(screen.pixel(0, 0), qRgb(0, 0, 0));
        QVERIFY(!form.slidePanel->ShownPicture().isNull());

        // Shown again while open: brought to the front only, the show handling does not run again.
        v.mainWindow->selectRow(3);
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        v.mainWindow->showSlideShow();
        QCOMPARE(form.slidePanel->Filename(), v.files[2]);
        QCOMPARE(v.inhibitor.calls.size(), 1);
        QVERIFY(form.CursorHidden());
    }

    void showViewerWithoutAViewer()
    {
        AppFixture app;
        ProgramWindow form(app.context());
        form.showSlideShow();
        QVERIFY(!form.isVisible());
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("shown"); // -1: the viewer closes
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 2 << 3;
        QTest::newRow("Down") << int(Qt::Key_Down) << 1 << 2;
        QTest::newRow("Down from the last wraps to the first") << int(Qt::Key_Down) << 4 << 0;
        QTest::newRow("Page Down from the last wraps") << int(Qt::Key_PageDown) << 4 << 0;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 2 << 1;
        QTest::newRow("Up from the first wraps to the last") << int(Qt::Key_Up) << 0 << 4;
        QTest::newRow("Page Up from the first wraps") << int(Qt::Key_PageUp) << 0 << 4;
        QTest::newRow("End") << int(Qt::Key_End) << 1 << 4;
        QTest::newRow("Home") << int(Qt::Key_Home) << 3 << 0;
        QTest::newRow("Left closes") << int(Qt::Key_Left) << 2 << -1;
        QTest::newRow("Right closes") << int(Qt::Key_Right) << 2 << -1;
        QTest::newRow("Escape closes") << int(Qt::Key_Escape) << 2 << -1;
        QTest::newRow("Space closes") << int(Qt::Key_Space) << 2 << -1;
        QTest::newRow("Return closes") << int(Qt::Key_Return) << 2 << -1;
        QTest::newRow("a letter closes") << int(Qt::Key_A) << 2 << -1;
        QTest::newRow("Tab closes") << int(Qt::Key_Tab) << 2 << -1;
        QTest::newRow("Shift alone closes") << int(Qt::Key_Shift) << 2 << -1;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, start);
        QFETCH(int, shown);
        Viewer v;
        SlideShowWindow& form = *v.slideShow;
        // Rotation inactive: the list allows several selected entries.
        parts(*v.mainWindow).pictureList->setRowSelected(0, true);
        parts(*v.mainWindow).pictureList->setRowSelected(4, true);
        v.mainWindow->selectRow(start);
        v.open();
        QTest::keyClick(&form, Qt::Key(key));
        if (shown < 0) {
            QVERIFY(!form.isVisible());
            QCOMPARE(v.finishedRows, QList<int>{start});
            QCOMPARE(form.slidePanel->Filename(), v.files[start]);
            return;
        }
        QVERIFY(form.isVisible());
        QVERIFY(v.finishedRows.isEmpty());
        QCOMPARE(form.slidePanel->Filename(), v.files[shown]);
        // The entry shown is the list's one selected entry.
        QCOMPARE(parts(*v.mainWindow).pictureList->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(v.mainWindow->selectedRow(), shown);
        QCOMPARE(v.selectedRows(), QList<int>{shown});
        // The rotation's index moves only when the viewer closes.
        QCOMPARE(v.mainWindow->rotation().currentIndex(), 0);
    }

    void noCurrentEntry_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("shown");
        QTest::newRow("Down shows the first") << int(Qt::Key_Down) << 0;
        QTest::newRow("Page Down shows the first") << int(Qt::Key_PageDown) << 0;
        QTest::newRow("Up shows the last") << int(Qt::Key_Up) << 4;
        QTest::newRow("Home shows the first") << int(Qt::Key_Home) << 0;
        QTest::newRow("End shows the last") << int(Qt::Key_End) << 4;
    }
    void noCurrentEntry()
    {
        QFETCH(int, key);
        QFETCH(int, shown);
        Viewer v;
        SlideShowWindow& form = *v.slideShow;
        v.mainWindow->setRotationActive(true); // single selection, nothing selected
        QCOMPARE(v.mainWindow->selectedRow(), -1);
        form.slidePanel->SetFilename(v.files[1]);
        v.open();
        // Nothing to show: the panel keeps what it showed before.
        QCOMPARE(form.slidePanel->Filename(), v.files[1]);
        QTest::keyClick(&form, Qt::Key(key));
        QVERIFY(form.isVisible());
        QCOMPARE(form.slidePanel->Filename(), v.files[shown]);
        QCOMPARE(v.mainWindow->selectedRow(), shown);
    }

    void emptyList()
    {
        Viewer v(0);
        SlideShowWindow& form = *v.slideShow;
        const Clock::TimePoint started = v.mainWindow->rotation().periodStart();
        v.mainWindow->rotation().setCurrentIndex(2);
        v.open();
        QVERIFY(form.isVisible());
        QVERIFY(form.slidePanel->Filename().isEmpty());
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown})
            QTest::keyClick(&form, key);
        QVERIFY(form.isVisible());
        QVERIFY(v.finishedRows.isEmpty());
        v.clock.advanceMs(5000);
        QTest::keyClick(&form, Qt::Key_Escape);
        // Closed, and nothing applied.
        QVERIFY(!form.isVisible());
        QCOMPARE(v.finishedRows, QList<int>{-1});
        QCOMPARE(v.mainWindow->rotation().currentIndex(), 2);
        QCOMPARE(v.mainWindow->rotation().periodStart(), started);
    }

    void mouse_data()
    {
        QTest::addColumn<QList<QPoint>>("reports");
        QTest::addColumn<bool>("staysOpen");
        QList<QPoint> slowLeft;
        for (int x = 300; x >= 200; x -= 3)
            slowLeft.append(QPoint(x, 200));
        QTest::newRow("3 pixels left per report for 100 pixels") << slowLeft << true;
        QTest::newRow("then 6 pixels left") << (slowLeft + QList<QPoint>{slowLeft.last() - QPoint(6, 0)}) << false;
        QTest::newRow("5 pixels left") << QList<QPoint>{{300, 200}, {295, 200}} << true;
        QTest::newRow("6 pixels up") << QList<QPoint>{{300, 200}, {300, 194}} << false;
        QTest::newRow("5 pixels up and left") << QList<QPoint>{{300, 200}, {295, 195}, {290, 190}} << true;
        QTest::newRow("200 pixels right") << QList<QPoint>{{100, 200}, {300, 200}} << true;
        QTest::newRow("200 pixels down") << QList<QPoint>{{100, 100}, {100, 300}} << true;
        QTest::newRow("X + Y = 0 is only recorded") << QList<QPoint>{{3, -3}, {-100, -100}} << true;
        QTest::newRow("a position recorded after X + Y = 0 is compared")
            << QList<QPoint>{{3, -3}, {-100, -100}, {-110, -100}} << false;
        QTest::newRow("the first report is only recorded") << QList<QPoint>{{0, 0}} << true;
    }
    void mouse()
    {
        QFETCH(QList<QPoint>, reports);
        QFETCH(bool, staysOpen);
        Viewer v;
        SlideShowWindow& form = *v.slideShow;
        v.open();
        for (const QPoint& at : reports)
            form.panelMouseMoved(form.slidePanel, at.x(), at.y());
        QCOMPARE(form.isVisible(), staysOpen);
        QCOMPARE(v.finishedRows.size(), staysOpen ? 0 : 1);
        QVERIFY(!form.CursorHidden());
    }

    void crossingOntoThePictureIsAJump()
    {
        Viewer v(0);
        SlideShowWindow& form = *v.slideShow;
        // A wide picture leaves black bands above and below it.
        const QString wide = v.app.path(QStringLiteral("wide.jpg"));
        QVERIFY(writeTestFile(wide, JpegTestFiles::SyntheticJpeg(400, 100)));
        v.mainWindow->pictures().append(wide);
        v.mainWindow->selectRow(0);
        v.open();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect inner = form.slidePanel->InnerRect();
        QVERIFY(inner.top() > 20);
        // Slowly down the black band onto the picture: the reported Y falls back by the picture's top.
        const int x = inner.center().x();
        QTest::mouseMove(&form, QPoint(x, inner.top() - 4));
        QTest::mouseMove(&form, QPoint(x, inner.top() - 2));
        QVERIFY(form.isVisible());
        QTest::mouseMove(&form, QPoint(x, inner.top() + 1));
        QVERIFY(!form.isVisible());
        QCOMPARE(v.finishedRows, QList<int>{0});
    }

    void clickCloses()
    {
        Viewer v;
        SlideShowWindow& form = *v.slideShow;
        v.mainWindow->selectRow(1);
        v.open();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // On the picture (the panel's child) and on the black band alike.
        QTest::mouseClick(&form, Qt::LeftButton, {}, form.slidePanel->InnerRect().center());
        QVERIFY(!form.isVisible());
        v.open();
        QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!form.isVisible());
    }

    void cursorRestsAndHides()
    {
        Viewer v;
        SlideShowWindow& form = *v.slideShow;
        v.open();
        QVERIFY(cursorBlank());
        // Hidden from the start: the ticks go on without hiding it a second time.
        for (int i = 0; i < 8; ++i)
            form.cursorTick();
        QVERIFY(cursorBlank());

        form.panelMouseMoved(form.slidePanel, 10, 10);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        for (int i = 0; i < 5; ++i)
            form.cursorTick();
        QVERIFY(!form.CursorHidden());
        form.cursorTick();
        QVERIFY(form.CursorHidden());
        QVERIFY(cursorBlank());

        // A move shows it and starts the count again.
        form.panelMouseMoved(form.slidePanel, 12, 10);
        QVERIFY(!form.CursorHidden());
        for (int i = 0; i < 3; ++i)
            form.cursorTick();
        form.panelMouseMoved(form.slidePanel, 14, 10);
        for (int i = 0; i < 5; ++i)
            form.cursorTick();
        QVERIFY(!form.CursorHidden());
        form.cursorTick();
        QVERIFY(form.CursorHidden());

        // Closing shows it; one override was held, so none is left (checked after every test).
        form.close();
        QVERIFY(!form.CursorHidden());
    }

    void timerTicksWhileOpen()
    {
        Viewer v;
        SlideShowWindow& form = *v.slideShow;
        form.show();
        QVERIFY(form.cursorTimer->isActive());
        form.close();
        QVERIFY(!form.cursorTimer->isActive());
    }

    void closeApplies_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("byClick");
        QTest::newRow("rotation inactive, a key") << false << false;
        QTest::newRow("rotation active, a click") << true << true;
    }
    void closeApplies()
    {
        QFETCH(bool, active);
        QFETCH(bool, byClick);
        Viewer v;
        SlideShowWindow& form = *v.slideShow;
        v.mainWindow->setRotationActive(active);
        v.mainWindow->selectRow(1);
        v.open();
        QTest::keyClick(&form, Qt::Key_Down);
        QTest::keyClick(&form, Qt::Key_PageDown);
        QCOMPARE(form.slidePanel->Filename(), v.files[3]);
        v.clock.advanceMs(12000);
        if (byClick)
            form.panelClicked();
        else
            QTest::keyClick(&form, Qt::Key_Escape);

        QVERIFY(!form.isVisible());
        QCOMPARE(v.finishedRows, QList<int>{3});
        // The shown entry was applied: the rotation's current entry, and a new period from now.
        QCOMPARE(v.mainWindow->rotation().currentIndex(), 3);
        QCOMPARE(v.mainWindow->rotation().periodStart(), v.clock.FakeClock::now());
        // While it was applied the viewer was still on screen, its timer off and the cursor back.
        QVERIFY(v.clock.seenVisible);
        QVERIFY(!v.clock.seenTimerActive);
        QVERIFY(!v.clock.seenCursorHidden);
        // Several entries may be selected again unless the rotation runs.
        QCOMPARE(parts(*v.mainWindow).pictureList->selectionMode(),
                 active ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
        QCOMPARE(v.inhibitor.calls, (QStringList{QStringLiteral("Inhibit Quorvelle | Diaporama plein écran"),
                                                 QStringLiteral("UnInhibit")}));
    }

    void reopening()
    {
        Viewer v;
        SlideShowWindow& form = *v.slideShow;
        v.mainWindow->selectRow(0);
        v.open();
        QTest::keyClick(&form, Qt::Key_End);
        QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(v.finishedRows, QList<int>{4});
        // Opened again: the show handling runs again, from the list's current entry, with no position recorded.
        form.slidePanel->SetFilename(QString());
        v.open();
        QVERIFY(form.isVisible());
        QCOMPARE(form.slidePanel->Filename(), v.files[4]);
        QVERIFY(form.CursorHidden());
        QCOMPARE(v.inhibitor.calls.size(), 3);
        form.panelMouseMoved(form.slidePanel, 500, 500);
        form.panelMouseMoved(form.slidePanel, 100, 500);
        QVERIFY(!form.isVisible());
        form.panelMouseMoved(form.slidePanel, 100, 500);
        v.open();
        form.panelMouseMoved(form.slidePanel, 90, 500);
        QVERIFY(form.isVisible());
    }
};

QTEST_MAIN(tst_Viewer)
#include "tst_Viewer.moc"
