/*
 * Checks three things without a display or a bus: which raw X events count as input, how keycodes
 * are found in a keymap, and when two idle readings mean activity. IsCounted judges one event from
 * facts handed to it, while Count works out the Alt and F10 facts itself and remembers the Alt
 * keys that are down. The sequences therefore need their events in order, and each starts from a
 * new classifier. KeycodesOf and IdleTimeShowsActivity depend on their arguments alone.
 */
#include "platform/linux/DBusIdleActivitySource.h"
#include "platform/linux/RawInputClassifier.h"

#include <QTest>

#include <vector>

// Which desktop input counts as the user's presence: XInput2 raw events, classified one by one and in
// sequences (Alt is followed from the events themselves), and the idle times read from a D-Bus idle monitor.
class tst_InputActivity : public QObject
{
    Q_OBJECT

private:
    using C = RawInputClassifier;
    // A keymap like the usual PC one: Alt_L on 64, Alt_R on 108, F10 on 76.
    static constexpr std::uint32_t AltL = 64;
    static constexpr std::uint32_t AltR = 108;
    static constexpr std::uint32_t F10 = 76;
    static constexpr std::uint32_t KeyA = 38;

    // Returned by value, so every caller begins with no Alt key down. SetKeys takes the Alt
    // keycodes first and the F10 keycodes second.
    static RawInputClassifier pcClassifier()
    {
        RawInputClassifier classifier;
        classifier.SetKeys({AltL, AltR}, {F10});
        return classifier;
    }

private Q_SLOTS:
    void singleEvent_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<uint>("detail");
        QTest::addColumn<bool>("altHeld");
        QTest::addColumn<bool>("isF10");
        QTest::addColumn<bool>("counted");
        QTest::newRow("pointer motion") << int(C::RawMotion) << 0u << false << false << true;
        QTest::newRow("pointer motion with Alt held") << int(C::RawMotion) << 0u << true << false << true;
        QTest::newRow("left button press") << int(C::RawButtonPress) << 1u << false << false << false;
        // A left click counts once, on the release: press 0, release 1. Ordinary keys follow the
        // same rule further down.
        QTest::newRow("left button release") << int(C::RawButtonRelease) << 1u << false << false << true;
        QTest::newRow("middle button press") << int(C::RawButtonPress) << 2u << false << false << false;
        QTest::newRow("middle button release") << int(C::RawButtonRelease) << 2u << false << false << false;
        QTest::newRow("right button press") << int(C::RawButtonPress) << 3u << false << false << false;
        QTest::newRow("right button release") << int(C::RawButtonRelease) << 3u << false << false << true;
        // X reports each wheel notch as a press and a release of one of the buttons 4 to 7. The
        // press is the half that counts, so one notch is not counted twice.
        QTest::newRow("wheel up notch (press)") << int(C::RawButtonPress) << 4u << false << false << true;
        QTest::newRow("wheel up notch (release)") << int(C::RawButtonRelease) << 4u << false << false << false;
        QTest::newRow("wheel down notch (press)") << int(C::RawButtonPress) << 5u << false << false << true;
        QTest::newRow("wheel left notch (press)") << int(C::RawButtonPress) << 6u << false << false << true;
        QTest::newRow("wheel right notch (press)") << int(C::RawButtonPress) << 7u << false << false << true;
        QTest::newRow("wheel right notch (release)") << int(C::RawButtonRelease) << 7u << false << false << false;
        QTest::newRow("back button release") << int(C::RawButtonRelease) << 8u << false << false << false;
        QTest::newRow("key press") << int(C::RawKeyPress) << KeyA << false << false << false;
        QTest::newRow("key release") << int(C::RawKeyRelease) << KeyA << false << false << true;
        QTest::newRow("key release with Alt held") << int(C::RawKeyRelease) << KeyA << true << false << false;
        QTest::newRow("key press with Alt held") << int(C::RawKeyPress) << KeyA << true << false << false;
        QTest::newRow("F10 release") << int(C::RawKeyRelease) << F10 << false << true << false;
        QTest::newRow("F10 press") << int(C::RawKeyPress) << F10 << false << true << false;
        QTest::newRow("device changed") << int(C::DeviceChanged) << 0u << false << false << false;
        // These last three types are written as numbers: XInput2 gives 6 to XI_Motion, 5 to
        // XI_ButtonRelease and 24 to XI_RawTouchEnd.
        QTest::newRow("pointer motion of a window (not raw)") << 6 << 0u << false << false << false;
        QTest::newRow("button release of a window (not raw)") << 5 << 1u << false << false << false;
        QTest::newRow("raw touch end") << 24 << 1u << false << false << false;
    }
    void singleEvent()
    {
        QFETCH(int, type);
        QFETCH(uint, detail);
        QFETCH(bool, altHeld);
        QFETCH(bool, isF10);
        QFETCH(bool, counted);
        QCOMPARE(RawInputClassifier::IsCounted(type, detail, altHeld, isF10), counted);
    }

    void sequence_data()
    {
        // Each event as "k+38" (key press), "k-38" (key release), "b+1", "b-1", "m": the expected decision
        // follows after "=".
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("counted");
        QTest::newRow("typing a") << QStringList{"k+38", "k-38"} << "01";
        QTest::newRow("auto-repeat then release") << QStringList{"k+38", "k+38", "k+38", "k-38"} << "0001";
        // Alt is down at the first k-38, so that release gives 0; k-64 is Alt's own release, also
        // 0; the last k-38 comes with Alt up and gives 1.
        QTest::newRow("Alt+a, Alt's own release too")
            << QStringList{"k+64", "k+38", "k-38", "k-64", "k+38", "k-38"} << "000001";
        // What matters is Alt at the moment of release: a was pressed under Alt, yet its release
        // after k-64 counts.
        QTest::newRow("a released after Alt") << QStringList{"k+64", "k+38", "k-64", "k-38"} << "0001";
        // The held keys must be known one by one. After k-64 key 108 is still down, so the first
        // k-38 gives 0; only after k-108 does a release count.
        QTest::newRow("both Alt keys, one released")
            << QStringList{"k+64", "k+108", "k-64", "k+38", "k-38", "k-108", "k-38"} << "0000001";
        QTest::newRow("Alt then Right Alt alone") << QStringList{"k+108", "k-108", "k+38", "k-38"} << "0001";
        // The second k-64 finds nothing held: it still gives 0 and must not upset the state, as
        // the later k-38 gives 1.
        QTest::newRow("Alt released twice") << QStringList{"k+64", "k-64", "k-64", "k+38", "k-38"} << "00001";
        QTest::newRow("Alt released, its press unseen") << QStringList{"k-108", "k+38", "k-38"} << "001";
        QTest::newRow("F10 alone") << QStringList{"k+76", "k-76"} << "00";
        QTest::newRow("mouse while Alt is held counts") << QStringList{"k+64", "m", "b+1", "b-1", "k-64"} << "01010";
        // The number means a button or a key depending on the event type. b+64 must not leave Alt
        // down, or the closing k-38 would give 0.
        QTest::newRow("button number equal to an Alt keycode") << QStringList{"b+64", "b-64", "k+38", "k-38"} << "0001";
    }
    void sequence()
    {
        QFETCH(QStringList, events);
        QFETCH(QString, counted);
        RawInputClassifier classifier = pcClassifier();
        QString decisions;
        for (const QString& event : events) {
            // "k+38" yields 38 from its third character on; "m" has no number and yields 0.
            const uint detail = event.size() > 2 ? event.mid(2).toUInt() : 0;
            int type = C::RawMotion;
            if (event.startsWith(QLatin1String("k+")))
                type = C::RawKeyPress;
            else if (event.startsWith(QLatin1String("k-")))
                type = C::RawKeyRelease;
            else if (event.startsWith(QLatin1String("b+")))
                type = C::RawButtonPress;
            else if (event.startsWith(QLatin1String("b-")))
                type = C::RawButtonRelease;
            // Count is called for uncounted events too, because the presses and releases of Alt
            // that give 0 are what move the state.
            decisions += classifier.Count(type, detail) ? QLatin1Char('1') : QLatin1Char('0');
        }
        QCOMPARE(decisions, counted);
    }

    // No Alt release is seen here, so ResetKeyState alone has to clear the state; otherwise the
    // release of a would stay uncounted.
    void altForgottenOnReset()
    {
        RawInputClassifier classifier = pcClassifier();
        classifier.Count(C::RawKeyPress, AltL);
        QVERIFY(classifier.AltHeld());
        classifier.ResetKeyState();
        QVERIFY(!classifier.AltHeld());
        QVERIFY(classifier.Count(C::RawKeyRelease, KeyA));
    }

    void altHeldAcrossAKeymapChange()
    {
        RawInputClassifier classifier = pcClassifier();
        classifier.Count(C::RawKeyPress, AltL);
        // Alt moves to another key while the old one is down: its release still ends the Alt state.
        classifier.SetKeys({AltR}, {F10});
        // Keycode 64 is no longer in the Alt list but is still held, so a gives 0. Its own release
        // gives 0 as well and ends the state, after which a gives 1.
        QVERIFY(!classifier.Count(C::RawKeyRelease, KeyA));
        QVERIFY(!classifier.Count(C::RawKeyRelease, AltL));
        QVERIFY(classifier.Count(C::RawKeyRelease, KeyA));
    }

    // The keymap is one flat list with perKeycode entries for each keycode, so the entry at index
    // i belongs to keycode minKeycode + i / perKeycode.
    void keycodesOfAKeysym_data()
    {
        QTest::addColumn<QList<std::uint32_t>>("keysyms");
        QTest::addColumn<int>("perKeycode");
        QTest::addColumn<int>("minKeycode");
        QTest::addColumn<std::uint32_t>("keysym");
        QTest::addColumn<QList<std::uint32_t>>("keycodes");
        // keycode 8: a A; 9: Alt_L Meta_L; 10: F10 F10; 11: NoSymbol Alt_L
        const QList<std::uint32_t> map{0x61, 0x41, 0xffe9, 0xffe7, 0xffc7, 0xffc7, 0, 0xffe9};
        // Alt_L stands at indexes 2 and 7: 8 + 2/2 = 9 and 8 + 7/2 = 11, the halves cut.
        QTest::newRow("Alt_L in two keycodes") << map << 2 << 8 << C::XK_Alt_L << QList<std::uint32_t>{9, 11};
        // Indexes 4 and 5 both lead to keycode 10, which may appear only once in the answer.
        QTest::newRow("F10 listed once") << map << 2 << 8 << C::XK_F10 << QList<std::uint32_t>{10};
        QTest::newRow("absent keysym") << map << 2 << 8 << C::XK_Alt_R << QList<std::uint32_t>{};
        QTest::newRow("one column per keycode") << map << 1 << 8 << C::XK_Alt_L << QList<std::uint32_t>{10, 15};
        // Working out a keycode with zero columns would mean dividing by zero; the answer must be
        // an empty list.
        QTest::newRow("no columns") << map << 0 << 8 << C::XK_Alt_L << QList<std::uint32_t>{};
        QTest::newRow("empty map") << QList<std::uint32_t>{} << 2 << 8 << C::XK_Alt_L << QList<std::uint32_t>{};
    }
    void keycodesOfAKeysym()
    {
        QFETCH(QList<std::uint32_t>, keysyms);
        QFETCH(int, perKeycode);
        QFETCH(int, minKeycode);
        QFETCH(std::uint32_t, keysym);
        QFETCH(QList<std::uint32_t>, keycodes);
        QCOMPARE(RawInputClassifier::KeycodesOf(keysyms, perKeycode, minKeycode, keysym), keycodes);
    }

    // Only the two readings are compared, so seconds and milliseconds work alike: a fall means
    // input, a rise means none.
    void idleTimePoll_data()
    {
        QTest::addColumn<quint64>("previous");
        QTest::addColumn<quint64>("current");
        QTest::addColumn<bool>("activity");
        QTest::newRow("idle grows") << quint64(3) << quint64(4) << false;
        QTest::newRow("idle starts growing") << quint64(0) << quint64(1) << false;
        // A reading that stays at 0 counts as input, since a counter in whole seconds cannot fall
        // below 0; 5 followed by 5 does not count.
        QTest::newRow("input during the last second") << quint64(0) << quint64(0) << true;
        QTest::newRow("idle fell") << quint64(12) << quint64(2) << true;
        QTest::newRow("milliseconds, input since") << quint64(1800) << quint64(240) << true;
        QTest::newRow("milliseconds, no input") << quint64(1800) << quint64(2801) << false;
        QTest::newRow("unchanged, not zero") << quint64(5) << quint64(5) << false;
    }
    void idleTimePoll()
    {
        QFETCH(quint64, previous);
        QFETCH(quint64, current);
        QFETCH(bool, activity);
        QCOMPARE(DBusIdleActivitySource::IdleTimeShowsActivity(previous, current), activity);
    }
};

QTEST_GUILESS_MAIN(tst_InputActivity)
#include "tst_InputActivity.moc"
