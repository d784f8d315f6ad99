#include "platform/linux/X11ScreenSaverWatcher.h"

#include <QTest>

// The decisions on the X server's screen-saver notices: the saver that starts while one of our windows is
// active is reset and turned into a request, once; everything else is left alone.
class tst_ScreenSaverWatcher : public QObject
{
    Q_OBJECT

private:
    using W = X11ScreenSaverWatcher;

private Q_SLOTS:
    void notices_data()
    {
        // Each notice as "<state><a or o>": state 0 off, 1 on, 2 cycle, 3 disabled; a = our window active,
        // o = another program in front. The expected answers (1 = reset and request) follow.
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<bool>("saverOnAtEnd");
        QTest::newRow("on while ours is active, then our reset's off") << QStringList{"1a", "0a"} << "10" << false;
        QTest::newRow("on while another program is in front") << QStringList{"1o"} << "0" << true;
        QTest::newRow("left alone, then ours gets the focus") << QStringList{"1o", "2a", "1a"} << "000" << true;
        QTest::newRow("one on per screen counts once") << QStringList{"1a", "1a", "0a", "0a"} << "1000" << false;
        QTest::newRow("the saver starts again later") << QStringList{"1a", "0a", "1a", "0a"} << "1010" << false;
        QTest::newRow("ended by the user, then again") << QStringList{"1o", "0o", "1a"} << "001" << true;
        QTest::newRow("disabled ends it") << QStringList{"1o", "3o", "1a"} << "001" << true;
        QTest::newRow("cycling is no new start") << QStringList{"1a", "2a", "2a"} << "100" << true;
        QTest::newRow("off alone") << QStringList{"0a"} << "0" << false;
    }
    void notices()
    {
        QFETCH(QStringList, notices);
        QFETCH(QString, answers);
        QFETCH(bool, saverOnAtEnd);
        X11ScreenSaverWatcher watcher;
        QString got;
        for (const QString& notice : notices) {
            const int state = notice.left(1).toInt();
            const bool ours = notice.endsWith(QLatin1Char('a'));
            got += watcher.HandleNotify(state, ours) ? QLatin1Char('1') : QLatin1Char('0');
        }
        QCOMPARE(got, answers);
        QCOMPARE(watcher.SaverOn(), saverOnAtEnd);
    }

    void resetPendingUntilItsOff()
    {
        X11ScreenSaverWatcher watcher;
        QVERIFY(watcher.HandleNotify(W::On, true));
        QVERIFY(watcher.ResetPending());
        QVERIFY(!watcher.HandleNotify(W::Off, true));
        QVERIFY(!watcher.ResetPending());
        QVERIFY(!watcher.SaverOn());
    }

    void withoutX11ItDoesNotStart()
    {
        // The test runs on the offscreen platform.
        X11ScreenSaverWatcher watcher;
        QVERIFY(!watcher.start());
        QVERIFY(!watcher.isActive());
    }
};

QTEST_MAIN(tst_ScreenSaverWatcher)
#include "tst_ScreenSaverWatcher.moc"
