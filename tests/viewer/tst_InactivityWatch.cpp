#include "AppFixture.h"
#include "FakeInputActivitySource.h"
#include "app/Unit1.h"
#include "viewer/Unit2.h"

#include <QTest>
#include <QTimer>

#include <memory>

// The inactivity watch of the main window: the input source it starts and stops, and the countdown on Timer2
// that input re-arms and that opens the viewer when it runs out. The countdown is driven by hand.
class tst_InactivityWatch : public QObject
{
    Q_OBJECT

private:
    struct Window
    {
        AppFixture app;
        FakeInputActivitySource source;
        std::unique_ptr<TForm1> form;
        std::unique_ptr<TForm2> viewer;

        explicit Window(const QByteArray& ini = QByteArray(), bool withSource = true)
        {
            app.writeIni(ini);
            AppContext context = app.context();
            context.inputActivity = withSource ? &source : nullptr;
            form = std::make_unique<TForm1>(context);
            viewer = std::make_unique<TForm2>(form.get());
            form->AttachForms(viewer.get(), nullptr);
        }
        ~Window()
        {
            form.reset();
            viewer.reset();
        }
        QTimer* timer() const { return form->Timer2; }
        void watch(int seconds)
        {
            form->SetInactivityDelay(seconds);
            form->SetInactivity(true);
        }
    };

private Q_SLOTS:
    void offByDefault()
    {
        Window w;
        QVERIFY(!w.form->FInactivity);
        QCOMPARE(w.source.starts, 0);
        QVERIFY(!w.timer()->isActive());
        // The timer's default until the first re-arm.
        QCOMPARE(w.timer()->interval(), 1000);
    }

    void settingsSwitchTheWatchOnAtLoad()
    {
        Window w("[Wall]\nInactivity=1\nInactiviteSec=2\n");
        QVERIFY(w.form->FInactivity);
        QCOMPARE(w.form->FInactivityDelay, 2);
        QVERIFY(w.source.isActive());
        QCOMPARE(w.source.starts, 1);
        QVERIFY(w.timer()->isActive());
        QCOMPARE(w.timer()->interval(), 2000);
    }

    void countdownLength_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<int>("intervalMs");
        QTest::newRow("one second") << 1 << true << 1000;
        QTest::newRow("default minute") << 60 << true << 60000;
        QTest::newRow("longest from the options dialog") << 86399 << true << 86399000;
        QTest::newRow("longest that fits in 32 bits") << 2147483 << true << 2147483000;
        QTest::newRow("one more second is held at the limit") << 2147484 << true << 2147483647;
        QTest::newRow("largest delay is held at the limit") << 2147483647 << true << 2147483647;
        QTest::newRow("zero never runs out") << 0 << false << 0;
        QTest::newRow("negative never runs out") << -5 << false << 0;
        QTest::newRow("most negative never runs out") << int(-2147483647 - 1) << false << 0;
    }
    void countdownLength()
    {
        QFETCH(int, seconds);
        QFETCH(bool, runs);
        QFETCH(int, intervalMs);
        Window w;
        w.watch(seconds);
        QVERIFY(w.source.isActive());
        QCOMPARE(w.timer()->isActive(), runs);
        QCOMPARE(w.timer()->interval(), intervalMs);
        // Input re-arms it to the same length, and a countdown of 0 still never runs.
        w.timer()->stop();
        w.source.input();
        QCOMPARE(w.timer()->isActive(), runs);
        QCOMPARE(w.timer()->interval(), intervalMs);
    }

    void countingFiredAndCountingAgain()
    {
        Window w;
        w.watch(60);
        QVERIFY(w.timer()->isActive());
        QVERIFY(!w.viewer->isVisible());
        // The countdown runs out: the viewer opens and the countdown stops.
        QVERIFY(QMetaObject::invokeMethod(w.timer(), "timeout"));
        QVERIFY(w.viewer->isVisible());
        QVERIFY(!w.timer()->isActive());
        // The next input re-arms it, with the full delay.
        w.source.input();
        QVERIFY(w.timer()->isActive());
        QCOMPARE(w.timer()->interval(), 60000);
        // Running out again with the viewer open leaves it open.
        w.form->Timer2Timer();
        QVERIFY(w.viewer->isVisible());
        QVERIFY(!w.timer()->isActive());
    }

    void newDelayTakesEffectAtTheNextReArm()
    {
        Window w;
        w.watch(60);
        w.form->SetInactivityDelay(5);
        QCOMPARE(w.timer()->interval(), 60000);
        QVERIFY(w.timer()->isActive());
        w.source.input();
        QCOMPARE(w.timer()->interval(), 5000);
        QVERIFY(w.timer()->isActive());
    }

    void switchingOnAgainKeepsExactlyOneSource()
    {
        Window w;
        w.watch(60);
        // The options dialog's "Ok" with the watch left on and a new delay.
        w.form->SetInactivityDelay(30);
        w.form->SetInactivity(true);
        QCOMPARE(w.source.starts, 1);
        QVERIFY(w.source.isActive());
        QCOMPARE(w.source.listeners(), 1);
        QVERIFY(w.timer()->isActive());
        QCOMPARE(w.timer()->interval(), 30000);
    }

    void switchingOffStopsSourceAndCountdown()
    {
        Window w;
        w.watch(60);
        w.form->SetInactivity(false);
        QVERIFY(!w.form->FInactivity);
        QVERIFY(!w.source.isActive());
        QCOMPARE(w.source.stops, 1);
        QCOMPARE(w.source.listeners(), 0);
        QVERIFY(!w.timer()->isActive());
        w.source.inputEvenWhenStopped();
        QVERIFY(!w.timer()->isActive());
        // Off twice removes nothing more.
        w.form->SetInactivity(false);
        QCOMPARE(w.source.stops, 1);
        // And on again starts a source once more.
        w.form->SetInactivity(true);
        QCOMPARE(w.source.starts, 2);
        QVERIFY(w.timer()->isActive());
    }

    void switchingOffAfterFiring()
    {
        Window w;
        w.watch(60);
        w.form->Timer2Timer();
        w.form->SetInactivity(false);
        QVERIFY(!w.source.isActive());
        w.source.inputEvenWhenStopped();
        QVERIFY(!w.timer()->isActive());
    }

    void refusedSource_data()
    {
        QTest::addColumn<bool>("withSource");
        QTest::newRow("the source refuses") << true;
        QTest::newRow("no source at all") << false;
    }
    void refusedSource()
    {
        QFETCH(bool, withSource);
        Window w(QByteArray(), withSource);
        w.source.refuse = true;
        w.watch(60);
        // No message, the watch stays on, and no countdown is armed: nothing could see the user's input.
        QVERIFY(w.form->FInactivity);
        QVERIFY(!w.source.isActive());
        QCOMPARE(w.source.starts, withSource ? 1 : 0);
        QVERIFY(!w.timer()->isActive());
        QVERIFY(w.app.prompts.captions.isEmpty());
        w.source.inputEvenWhenStopped();
        QVERIFY(!w.timer()->isActive());
        QVERIFY(!w.viewer->isVisible());
        // The options dialog closing restarts the countdown only where a source watches.
        w.form->RestartInactivityTimer();
        QVERIFY(!w.timer()->isActive());
        // Switching the watch on again tries the source again; once it starts, the countdown runs.
        w.form->SetInactivity(true);
        QCOMPARE(w.source.starts, withSource ? 2 : 0);
        QVERIFY(!w.timer()->isActive());
        if (withSource) {
            w.source.refuse = false;
            w.form->SetInactivity(true);
            QVERIFY(w.source.isActive());
            QVERIFY(w.timer()->isActive());
            QCOMPARE(w.timer()->interval(), 60000);
            w.source.input();
            QVERIFY(w.timer()->isActive());
        }
        // Switching it off leaves nothing running.
        w.form->SetInactivity(false);
        QVERIFY(!w.form->FInactivity);
        QVERIFY(!w.timer()->isActive());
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

    void screenSaverRequestOpensTheViewer()
    {
        Window w;
        w.watch(60);
        w.form->ScreenSaverRequest();
        QVERIFY(w.viewer->isVisible());
        // A separate path: the countdown goes on.
        QVERIFY(w.timer()->isActive());
    }
};

QTEST_MAIN(tst_InactivityWatch)
#include "tst_InactivityWatch.moc"
