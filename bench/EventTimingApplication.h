#pragma once

#include <QApplication>
#include <QElapsedTimer>

// An application that times every event it delivers from the event loop (nested deliveries count towards
// the outer one), so a benchmark can report the longest time the window could not react.
class EventTimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer timer;
        timer.start();
        const bool result = QApplication::notify(receiver, event);
        const qint64 ns = timer.nsecsElapsed();
        --m_depth;
        if (ns > m_longestNs) {
            m_longestNs = ns;
            m_longestType = int(event->type());
            m_longestReceiver = receiver->metaObject()->className(); // static text, outlives the receiver
        }
        return result;
    }

    double LongestMs() const { return double(m_longestNs) / 1e6; }
    int LongestEventType() const { return m_longestType; }
    const char* LongestReceiver() const { return m_longestReceiver; }
    void Reset()
    {
        m_longestNs = 0;
        m_longestType = 0;
        m_longestReceiver = "";
    }

private:
    int m_depth = 0;
    qint64 m_longestNs = 0;
    int m_longestType = 0;
    const char* m_longestReceiver = "";
};
