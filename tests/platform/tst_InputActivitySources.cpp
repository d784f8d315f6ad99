/*
 * Checks how input watches are chosen, chained and run. The factory is asked for a source under
 * made-up environments, and the result is only named, not started. The chain is driven with fake
 * sources that refuse or report on command, so the attempts can be counted. The Wayland watch
 * talks to a fake compositor over a socket, which makes its effects arrive later: the tests wait
 * with QTRY macros for what must happen, and with fixed pauses for what must not.
 */
#include "FakeIdleCompositor.h"
#include "FakeInputActivitySource.h"
#include "platform/FallbackActivitySource.h"
#include "platform/InputActivitySources.h"
#include "platform/SessionBus.h"
#include "platform/linux/DBusIdleActivitySource.h"
#include "platform/linux/WaylandIdleActivitySource.h"
#include "platform/linux/XInputActivitySource.h"

#include <QSignalSpy>
#include <QTest>

#include <typeinfo>

// Which input watch a session gets, how a watch that refuses hands over to the next, and the Wayland watch
// against a stand-in compositor offering the idle protocols a test chooses.
class tst_InputActivitySources : public QObject
{
    Q_OBJECT

private:
    using Globals = FakeIdleCompositor::Globals;
    using Protocol = WaylandIdleActivitySource::Protocol;

    // Names a source by its real type. A chain is opened up and its members are named in the order
    // they are held, joined by ", then "; a null pointer or another type gives "?".
    static QString kindOf(const InputActivitySource* source)
    {
        if (qobject_cast<const WaylandIdleActivitySource*>(source))
            return QStringLiteral("Wayland");
        if (qobject_cast<const DBusIdleActivitySource*>(source))
            return QStringLiteral("D-Bus");
        if (qobject_cast<const XInputActivitySource*>(source))
            return QStringLiteral("XInput2");
        if (auto* chain = qobject_cast<const FallbackActivitySource*>(source)) {
            QStringList kinds;
            for (const auto& s : chain->sources())
                kinds.append(kindOf(s.get()));
            return kinds.join(QLatin1String(", then "));
        }
        return QStringLiteral("?");
    }

    // The chain takes these over, so a test reaches them again through fake() instead of keeping
    // its own pointers.
    static std::vector<std::unique_ptr<InputActivitySource>> fakes(int count)
    {
        std::vector<std::unique_ptr<InputActivitySource>> sources;
        for (int i = 0; i < count; ++i)
            sources.push_back(std::make_unique<FakeInputActivitySource>());
        return sources;
    }
    // The cast is unchecked, so use it only on a chain built from fakes(). The chain is const, but
    // the objects its pointers lead to are not, which lets a test set refuse.
    static FakeInputActivitySource& fake(const FallbackActivitySource& chain, int index)
    {
        return static_cast<FakeInputActivitySource&>(*chain.sources().at(size_t(index)));
    }

private Q_SLOTS:
    // Qt Test calls this once before the other slots, so the setting is in place before a source
    // is made.
    void initTestCase()
    {
        // The D-Bus watch made by the factory reaches for the session bus: it must not start one.
        qputenv("DBUS_SESSION_BUS_ADDRESS", SessionBus::DisabledAddress);
    }

    void choiceForTheSession_data()
    {
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("kind");
        QTest::newRow("Wayland session, Qt on Wayland") << "wayland-1"
                                                        << "wayland"
                                                        << "Wayland, then D-Bus";
        // WAYLAND_DISPLAY decides ahead of the Qt platform: even under xcb the Wayland watch comes
        // first.
        QTest::newRow("Wayland session, Qt on Xwayland") << "wayland-1"
                                                         << "xcb"
                                                         << "Wayland, then D-Bus";
        QTest::newRow("Wayland display by its path") << "/run/user/1000/wayland-0"
                                                     << "xcb"
                                                     << "Wayland, then D-Bus";
        QTest::newRow("X11 session") << ""
                                     << "xcb"
                                     << "XInput2";
        // DISPLAY is set for this row too, yet XInput2 is not chosen: the platform name decides
        // here, not the variable.
        QTest::newRow("neither (offscreen)") << ""
                                             << "offscreen"
                                             << "D-Bus";
    }
    void choiceForTheSession()
    {
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, platform);
        QFETCH(QString, kind);
        QProcessEnvironment env;
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":5"));
        if (!waylandDisplay.isEmpty())
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
        const std::unique_ptr<InputActivitySource> source = CreateInputActivitySource(env, platform);
        QCOMPARE(kindOf(source.get()), kind);
        // The factory only builds; starting the source is left to the caller.
        QVERIFY(!source->isActive());
    }

    void fallbackUsesTheFirstThatStarts()
    {
        FallbackActivitySource chain(fakes(3));
        fake(chain, 0).refuse = true;
        QSignalSpy activity(&chain, &InputActivitySource::activity);
        QVERIFY(chain.start());
        QVERIFY(chain.isActive());
        QCOMPARE(chain.current(), &fake(chain, 1));
        // The third is never tried; the first's reports (it is not watching) are not ours.
        QCOMPARE(fake(chain, 2).starts, 0);
        fake(chain, 0).inputEvenWhenStopped();
        fake(chain, 1).input();
        QCOMPARE(activity.size(), 1);
        // Starting again changes nothing.
        QVERIFY(chain.start());
        QCOMPARE(fake(chain, 1).starts, 1);
        fake(chain, 1).input();
        QCOMPARE(activity.size(), 2);

        // Stopping must reach the source in use, clear current() and cut the link, so the late
        // report below leaves the count at 2.
        chain.stop();
        QVERIFY(!chain.isActive());
        QCOMPARE(fake(chain, 1).stops, 1);
        QCOMPARE(chain.current(), nullptr);
        fake(chain, 1).inputEvenWhenStopped();
        QCOMPARE(activity.size(), 2);
    }

    // Each source is tried once before the chain gives up, and a chain with no sources refuses as
    // well.
    void fallbackRefusesWhenNoneStarts()
    {
        FallbackActivitySource chain(fakes(2));
        fake(chain, 0).refuse = true;
        fake(chain, 1).refuse = true;
        QVERIFY(!chain.start());
        QVERIFY(!chain.isActive());
        QCOMPARE(fake(chain, 0).starts, 1);
        QCOMPARE(fake(chain, 1).starts, 1);
        FallbackActivitySource empty({});
        QVERIFY(!empty.start());
    }

    void fallbackSearchesAgainAfterItsSourceStopped()
    {
        FallbackActivitySource chain(fakes(2));
        QSignalSpy activity(&chain, &InputActivitySource::activity);
        QVERIFY(chain.start());
        QCOMPARE(chain.current(), &fake(chain, 0));
        // The first source lost its service by itself, and now refuses.
        fake(chain, 0).stop();
        fake(chain, 0).refuse = true;
        // The chain itself was not told to stop: isActive() has to follow the source in use, or
        // the next start() could be taken for a repeat and change nothing.
        QVERIFY(!chain.isActive());
        QVERIFY(chain.start());
        QCOMPARE(chain.current(), &fake(chain, 1));
        // Only the source in use is listened to.
        fake(chain, 0).inputEvenWhenStopped();
        fake(chain, 1).input();
        QCOMPARE(activity.size(), 1);
    }

    // The three flags are what the compositor offers. Idle notifications are asked for per seat,
    // so without a seat both protocols are of no use and start() refuses.
    void waylandProtocolChoice_data()
    {
        QTest::addColumn<bool>("seat");
        QTest::addColumn<bool>("ext");
        QTest::addColumn<bool>("kde");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("notification");
        QTest::newRow("ext-idle-notify-v1")
            << true << true << false << int(Protocol::ExtIdleNotify) << "ext_idle_notification_v1";
        QTest::newRow("org_kde_kwin_idle (sway 1.7)")
            << true << false << true << int(Protocol::KdeIdle) << "org_kde_kwin_idle_timeout";
        QTest::newRow("both: the standard one")
            << true << true << true << int(Protocol::ExtIdleNotify) << "ext_idle_notification_v1";
        QTest::newRow("no idle protocol") << true << false << false << int(Protocol::None) << "";
        QTest::newRow("no seat") << false << true << true << int(Protocol::None) << "";
    }
    void waylandProtocolChoice()
    {
        QFETCH(bool, seat);
        QFETCH(bool, ext);
        QFETCH(bool, kde);
        QFETCH(int, protocol);
        QFETCH(QString, notification);
        FakeIdleCompositor compositor(Globals{seat, ext, kde});
        QVERIFY(compositor.start());
        WaylandIdleActivitySource source(compositor.socketPath());
        QCOMPARE(source.start(), protocol != int(Protocol::None));
        QCOMPARE(int(source.protocol()), protocol);
        QCOMPARE(source.isActive(), protocol != int(Protocol::None));
        if (notification.isEmpty()) {
            // A stray request would need a moment to cross the socket; checking at once would
            // prove nothing.
            QTest::qWait(50);
            QVERIFY(compositor.notifications().isEmpty());
            return;
        }
        // Exactly one notification, for the protocol chosen, with our timeout.
        QTRY_COMPARE(compositor.notifications().size(), 1);
        QCOMPARE(compositor.notifications().at(0).protocol, notification);
        QCOMPARE(compositor.notifications().at(0).timeoutMs, uint(WaylandIdleActivitySource::IdleTimeoutMs));
        // Starting again makes no second one.
        QVERIFY(source.start());
        QTest::qWait(50);
        QCOMPARE(compositor.notifications().size(), 1);
    }

    void waylandReportsWhileTheSeatIsActive_data()
    {
        QTest::addColumn<bool>("ext");
        QTest::newRow("ext-idle-notify-v1") << true;
        QTest::newRow("org_kde_kwin_idle") << false;
    }
    void waylandReportsWhileTheSeatIsActive()
    {
        QFETCH(bool, ext);
        FakeIdleCompositor compositor(Globals{true, ext, !ext});
        QVERIFY(compositor.start());
        WaylandIdleActivitySource source(compositor.socketPath());
        // With 10 ms between reports, the short waits below are long enough for several.
        source.setReportInterval(10);
        QSignalSpy activity(&source, &InputActivitySource::activity);
        QVERIFY(source.start());
        // Idle and resumed events need a notification to go to, so the compositor must have it
        // before sendIdle().
        QTRY_COMPARE(compositor.notifications().size(), 1);
        // A new notification is active until the compositor says otherwise: reports go on.
        QTRY_VERIFY(activity.size() >= 2);

        // Idle: the reports stop.
        compositor.sendIdle();
        QTest::qWait(50);
        // The first pause lets the idle event arrive; reports sent before that are thrown away
        // here, and the next 60 ms, six intervals, must be silent.
        activity.clear();
        QTest::qWait(60);
        QCOMPARE(activity.size(), 0);

        // Input resumes: reported at once, then again while the seat stays active.
        source.setReportInterval(60000);
        // With a minute between repeats, the one report seen can only be the immediate one.
        compositor.sendResumed();
        QTRY_COMPARE(activity.size(), 1);
        source.setReportInterval(10);
        // The active spell restarts under the short interval. One report is counted already and
        // resuming adds one, so reaching 4 takes at least two timed repeats.
        compositor.sendIdle();
        compositor.sendResumed();
        QTRY_VERIFY(activity.size() >= 4);
    }

    void waylandStopReleasesTheNotification()
    {
        FakeIdleCompositor compositor(Globals{true, true, false});
        QVERIFY(compositor.start());
        WaylandIdleActivitySource source(compositor.socketPath());
        source.setReportInterval(10);
        QSignalSpy activity(&source, &InputActivitySource::activity);
        QVERIFY(source.start());
        QTRY_COMPARE(compositor.notifications().size(), 1);
        source.stop();
        QVERIFY(!source.isActive());
        QCOMPARE(int(source.protocol()), int(Protocol::None));
        // The release is checked on the compositor's side: the notification has to be gone there,
        // not just forgotten by the source.
        QTRY_VERIFY(compositor.notifications().isEmpty());
        activity.clear();
        compositor.sendResumed();
        QTest::qWait(50);
        QCOMPARE(activity.size(), 0);
        // Stopping twice does nothing; starting again asks anew.
        source.stop();
        QVERIFY(source.start());
        QTRY_COMPARE(compositor.notifications().size(), 1);
    }

    void waylandCompositorGoesAway()
    {
        FakeIdleCompositor compositor(Globals{true, false, true});
        QVERIFY(compositor.start());
        WaylandIdleActivitySource source(compositor.socketPath());
        source.setReportInterval(10);
        QSignalSpy activity(&source, &InputActivitySource::activity);
        QVERIFY(source.start());
        compositor.stop();
        // The end of the session: the watch lets go of the connection and reports nothing more.
        QTRY_VERIFY(!source.isActive());
        // Reports from before the loss may be in the spy; only later ones matter. At 10 ms a timer
        // left running would give about five during the pause.
        activity.clear();
        QTest::qWait(50);
        QCOMPARE(activity.size(), 0);
        // Nobody listens on the socket any more, so starting again has to refuse.
        QVERIFY(!source.start());
    }

    void waylandWithoutCompositorRefuses_data()
    {
        QTest::addColumn<QString>("display");
        QTest::newRow("no display named") << "";
        QTest::newRow("no socket there") << "/nonexistent/wayland-9";
    }
    void waylandWithoutCompositorRefuses()
    {
        QFETCH(QString, display);
        WaylandIdleActivitySource source(display);
        QVERIFY(!source.start());
        QVERIFY(!source.isActive());
        // stop() must also be harmless on a source that did not start.
        source.stop();
    }
};

QTEST_GUILESS_MAIN(tst_InputActivitySources)
#include "tst_InputActivitySources.moc"
