#include "platform/SessionEnd.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <csignal>

namespace {

// A window that counts the close requests it gets (a main window's close would ask the quit question).
class CountingWindow : public QWidget
{
public:
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeRequests;
        QWidget::closeEvent(event);
    }
};

// Runs the event loop until something ends it; a loop nobody ends gives up after a while with code 99.
int runLoop()
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    return QCoreApplication::exec();
}

} // namespace

// What tells the program that the session ends: the stop signals and the session manager's quit, told apart
// from the program's own quit.
class tst_SessionEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stopSignalEndsTheLoopWithoutClosingWindows_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addRow("SIGTERM") << SIGTERM;
        QTest::addRow("SIGHUP") << SIGHUP;
    }
    void stopSignalEndsTheLoopWithoutClosingWindows()
    {
        QFETCH(int, signalNumber);
        struct sigaction before
        {
        };
        QCOMPARE(::sigaction(signalNumber, nullptr, &before), 0);
        CountingWindow window;
        window.show();
        {
            SessionEnd sessionEnd(qApp);
            QVERIFY(sessionEnd.watchSignals());
            QSignalSpy ended(&sessionEnd, &SessionEnd::endRequested);
            // Raised before the loop runs, as during the start: it waits for the loop.
            QCOMPARE(::raise(signalNumber), 0);
            QCOMPARE(ended.count(), 0);
            QCOMPARE(runLoop(), 0);
            QCOMPARE(ended.count(), 1);
            QCOMPARE(window.closeRequests, 0);
        }
        // Once the object is gone the signal's previous handling is back.
        struct sigaction after
        {
        };
        QCOMPARE(::sigaction(signalNumber, nullptr, &after), 0);
        QVERIFY(after.sa_handler == before.sa_handler);
    }

    void severalSignalsEndOnce()
    {
        SessionEnd sessionEnd(qApp);
        QVERIFY(sessionEnd.watchSignals());
        QSignalSpy ended(&sessionEnd, &SessionEnd::endRequested);
        QCOMPARE(::raise(SIGHUP), 0);
        QCOMPARE(::raise(SIGTERM), 0);
        QCOMPARE(runLoop(), 0);
        QCOMPARE(ended.count(), 1);
    }

    void sessionManagersQuitIsTheEnd()
    {
        // The session manager's "die" reaches the program as a quit event it did not ask for.
        CountingWindow window;
        window.show();
        SessionEnd sessionEnd(qApp);
        QSignalSpy ended(&sessionEnd, &SessionEnd::endRequested);
        QTimer::singleShot(0, [] {
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(qApp, &quit);
        });
        QCOMPARE(runLoop(), 0);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(window.closeRequests, 0);
    }

    void ownQuitIsNotTheEnd()
    {
        CountingWindow window;
        window.show();
        SessionEnd sessionEnd(qApp);
        QSignalSpy ended(&sessionEnd, &SessionEnd::endRequested);
        QTimer::singleShot(0, &sessionEnd, &SessionEnd::quit);
        QCOMPARE(runLoop(), 0);
        QCOMPARE(ended.count(), 0);
        // Windows still open are closed as Qt closes them at a quit.
        QCOMPARE(window.closeRequests, 1);
        // A quit event after the program's own quit is the session's end again.
        QTimer::singleShot(0, [] {
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(qApp, &quit);
        });
        QCOMPARE(runLoop(), 0);
        QCOMPARE(ended.count(), 1);
    }
};

QTEST_MAIN(tst_SessionEnd)
#include "tst_SessionEnd.moc"
