#include "AppFixture.h"
#include "FakeInputActivitySource.h"
#include "ProgramWindow.h"
#include "app/Application.h"
#include "core/InactivityWatch.h"
#include "core/PictureList.h"
#include "ui/SlideShowWindow.h"

#include <QTest>
#include <QTimer>

#include <memory>

// The main window's inactivity watch: switched on by the settings, it opens the viewer when the user has left
// the desktop alone, and goes off with the window. The countdown is driven by hand.
class tst_InactivityOpensViewer : public QObject
{
    Q_OBJECT

private:
    struct Window
    {
        AppFixture app;
        FakeInputActivitySource source;
        std::unique_ptr<ProgramWindow> form;
        SlideShowWindow* viewer = nullptr;

        explicit Window(const QByteArray& ini = QByteArray())
        {
            app.writeIni(ini);
            AppContext context = app.context();
            context.inputActivity = &source;
            form = std::make_unique<ProgramWindow>(context, ProgramWindow::Viewer::SlideShow);
            viewer = form->viewer();
        }
        ~Window() { form.reset(); }
        QTimer* timer() const
        {
            return form->inactivityWatch().findChild<QTimer*>(QStringLiteral("inactivityCountdown"));
        }
    };

private Q_SLOTS:
    void settingsSwitchTheWatchOnAtLoad_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("intervalMs");
        QTest::newRow("on, 2 s") << QByteArray("[Wall]\nInactivity=1\nInactiviteSec=2\n") << true << 2000;
        QTest::newRow("off") << QByteArray("[Wall]\nInactivity=0\nInactiviteSec=2\n") << false << 1000;
        QTest::newRow("no settings") << QByteArray() << false << 1000;
    }
    void settingsSwitchTheWatchOnAtLoad()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, on);
        QFETCH(int, intervalMs);
        Window w(ini);
        QCOMPARE(w.form->inactivityWatch().isEnabled(), on);
        QCOMPARE(w.source.isActive(), on);
        QCOMPARE(w.timer()->isActive(), on);
        QCOMPARE(w.timer()->interval(), intervalMs);
    }

    void idleOpensTheViewer()
    {
        Window w("[Wall]\nInactivity=1\nInactiviteSec=60\n");
        QVERIFY(!w.viewer->isVisible());
        QVERIFY(QMetaObject::invokeMethod(w.timer(), "timeout"));
        QVERIFY(w.viewer->isVisible());
        // Running out again with the viewer open leaves it open.
        w.source.input();
        QVERIFY(QMetaObject::invokeMethod(w.timer(), "timeout"));
        QVERIFY(w.viewer->isVisible());
    }

    void viewerOpenedOtherwiseLeavesTheCountdown()
    {
        // The desktop's screen-saver request and the tray open the viewer on a path of their own.
        Window w("[Wall]\nInactivity=1\nInactiviteSec=60\n");
        w.form->showSlideShow();
        QVERIFY(w.viewer->isVisible());
        QVERIFY(w.timer()->isActive());
    }

    void destructionSwitchesTheWatchOff()
    {
        Window w("[Wall]\nInactivity=1\nInactiviteSec=10\n");
        QVERIFY(w.source.isActive());
        w.form.reset();
        QVERIFY(!w.source.isActive());
        QCOMPARE(w.source.stops, 1);
        QCOMPARE(w.source.listeners(), 0);
    }
};

QTEST_MAIN(tst_InactivityOpensViewer)
#include "tst_InactivityOpensViewer.moc"
