/*
 * Measures how often the installed program's threads wake while it rests in several
 * configurations, and prints the result as a Markdown table. MeasureWakeups starts one X server
 * and tray host, then has MeasureState launch a fresh instance for each configuration and let it
 * settle. CountSwitches then samples the kernel's per-thread counters through the rest and returns
 * the sum of their increases. Each outcome becomes a WakeupRow, where -1 wake-ups and a note stand
 * for a state that could not be measured, so PrintWakeupTable can still show it.
 */
#include "WakeupFigure.h"

#include "E2eProgram.h"
#include "JpegTestFiles.h"
#include "TestFiles.h"
#include "TrayHost.h"
#include "XvfbServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

namespace {

// The voluntary context switches of each thread of the process, by thread id; empty when it is gone.
QMap<QString, qint64> VoluntarySwitches(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    QMap<QString, qint64> counts;
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        // A thread may end between the listing and this open; it is then left out of the map
        // rather than entered with a zero count.
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            // Matching from the start of the line keeps out the nonvoluntary_ctxt_switches line,
            // which contains this text but does not begin with it.
            static const QByteArray key("voluntary_ctxt_switches:");
            if (line.startsWith(key))
                counts.insert(tid, line.mid(key.size()).trimmed().toLongLong());
        }
    }
    return counts;
}

// Follows every thread through a rest, reading their counts from the outside every half second (which wakes
// none of them): a thread that ends during the rest keeps what it was last seen with, one that starts counts
// from zero.
struct SwitchCount
{
    qint64 wakeups = 0;
    int started = 0;
    int ended = 0;
    // Set when a reading finds no threads; wakeups then covers only the time up to the reading
    // before.
    bool gone = false;
};

SwitchCount CountSwitches(qint64 pid, int seconds)
{
    SwitchCount count;
    const QMap<QString, qint64> first = VoluntarySwitches(pid);
    QMap<QString, qint64> last = first;
    const QDeadlineTimer rest(qint64(seconds) * 1000);
    while (!rest.hasExpired()) {
        QThread::msleep(500);
        const QMap<QString, qint64> now = VoluntarySwitches(pid);
        if (now.isEmpty()) {
            count.gone = true;
            break;
        }
        // Merged into last rather than replacing it, so a thread missing from this reading keeps
        // its earlier count.
        for (auto it = now.begin(); it != now.end(); ++it)
            last.insert(it.key(), it.value());
    }
    for (auto it = last.begin(); it != last.end(); ++it) {
        const bool before = first.contains(it.key());
        // The counters run from each thread's birth, so the baseline is subtracted: a thread going
        // from 40 to 52 adds 12, while one first seen during the rest with 5 adds all 5 and counts
        // as started.
        count.wakeups += it.value() - (before ? first.value(it.key()) : 0);
        count.started += before ? 0 : 1;
    }
    // last never drops a thread, so the ended ones show only against a fresh reading.
    const QMap<QString, qint64> end = VoluntarySwitches(pid);
    for (auto it = last.begin(); it != last.end(); ++it)
        count.ended += end.contains(it.key()) ? 0 : 1;
    return count;
}

struct State
{
    const char* name;
    bool rotation;
    bool inactivity;
    bool windowShown;
    int targetPer30s;
};

// Returns a row whose wakeups stays -1 unless the program was still running after the whole rest;
// every other way out explains itself in the note.
WakeupRow MeasureState(const QProcessEnvironment& display, const State& state, int restSeconds)
{
    WakeupRow row{QString::fromUtf8(state.name), -1, restSeconds, state.targetPer30s, {}};
    E2eProgram program(display);
    program.install(QStringLiteral("Wall"));
    const QString picture = program.path(QStringLiteral("picture.jpg"));
    writeTestFile(picture, JpegTestFiles::SyntheticJpeg(640, 480));
    // A ten-minute period, the inactivity watch at 60 s: nothing is due during the rest.
    const QString ini = QStringLiteral("[Wall]\nTime=600\nInactiviteSec=60\nInactivity=%1\nIndex=0\nActif=%2\n"
                                       "[FileList]\n1=%3\n")
                            .arg(state.inactivity ? 1 : 0)
                            .arg(state.rotation ? 1 : 0)
                            .arg(picture);
    writeTestFile(program.path(QStringLiteral("Wall.ini")), ini.toUtf8());
    QProcess* process = program.start(QStringLiteral("Wall"));
    const QDeadlineTimer listening(15000);
    while (!program.isListening(QStringLiteral("Wall")) && !listening.hasExpired())
        QThread::msleep(100);
    // The loop above also ends on its 15 s limit, so both conditions are tested again to tell
    // success from a timeout.
    if (process->state() != QProcess::Running || !program.isListening(QStringLiteral("Wall"))) {
        row.note = QStringLiteral("skipped: the program did not start");
        return row;
    }
    if (state.windowShown) {
        program.runToEnd(QStringLiteral("Wall"), 15000, {QStringLiteral("--show")});
        const QDeadlineTimer shown(15000);
        while (program.mainWindow().isEmpty() && !shown.hasExpired())
            QThread::msleep(100);
        // Without a window the figure would describe the tray state under the wrong label, so the
        // row is skipped.
        if (program.mainWindow().isEmpty()) {
            row.note = QStringLiteral("skipped: the main window did not show");
            return row;
        }
    }
    // Start-up work (the tray icon's embedding, the first thumbnails when shown) is left out.
    QThread::sleep(3);
    const SwitchCount count = CountSwitches(process->processId(), restSeconds);
    if (process->state() != QProcess::Running || count.gone) {
        row.note = QStringLiteral("the program ended during the rest");
    } else {
        row.wakeups = count.wakeups;
        // The count stands even when threads came or went; the note only tells the reader that the
        // set changed.
        if (count.started > 0 || count.ended > 0)
            row.note =
                QStringLiteral("threads started during the rest: %1, ended: %2").arg(count.started).arg(count.ended);
    }
    process->terminate();
    if (!process->waitForFinished(5000))
        process->kill();
    // Also waits after a kill, so that this instance has time to end before the next state starts.
    process->waitForFinished(2000);
    return row;
}

} // namespace

std::vector<WakeupRow> MeasureWakeups(int restSeconds)
{
    static const State states[] = {
        {"in the tray, rotation off, inactivity watch off", false, false, false, 10},
        {"in the tray, rotation on (10 min period)", true, false, false, 10},
        {"in the tray, inactivity watch on (60 s)", false, true, false, 10},
        {"main window shown, rotation on (10 min period)", true, false, true, -1},
    };
    std::vector<WakeupRow> rows;
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) {
        // A single row named "all" stands for every state, so the table still appears with the
        // reason below it.
        rows.push_back({QStringLiteral("all"), -1, restSeconds, -1, QStringLiteral("skipped: Xvfb or trayer missing")});
        return rows;
    }
    XvfbServer server(QStringLiteral("1920x1080x24"));
    if (!server.start()) {
        rows.push_back({QStringLiteral("all"), -1, restSeconds, -1, QStringLiteral("skipped: Xvfb did not start")});
        return rows;
    }
    // Declared after the server, so it is destroyed first, while its display still exists.
    TrayHost tray(server.environment());
    tray.start();
    for (const State& state : states) {
        // Progress goes to stderr, which keeps the Markdown on stdout clean.
        std::fprintf(stderr, "wake-ups: %s (%d s)...\n", state.name, restSeconds);
        rows.push_back(MeasureState(server.environment(), state, restSeconds));
    }
    return rows;
}

void PrintWakeupTable(const std::vector<WakeupRow>& rows)
{
    if (rows.empty())
        return;
    std::printf("\n| wake-ups at rest | seconds | wake-ups | per 30 s | target per 30 s | met |\n");
    std::printf("|---|---:|---:|---:|---:|---|\n");
    for (const WakeupRow& row : rows) {
        // The seconds test also guards the division below.
        const bool measured = row.wakeups >= 0 && row.seconds > 0;
        const double per30 = measured ? double(row.wakeups) * 30.0 / row.seconds : 0;
        const QString target = row.targetPer30s >= 0 ? QString::number(row.targetPer30s) : QStringLiteral("—");
        // Compares the unrounded rate: 601 wake-ups in 1800 s give 10.017, printed as 10.0 but
        // "no" against a target of 10.
        const QString met = !measured || row.targetPer30s < 0 ? QStringLiteral("—")
                            : per30 <= row.targetPer30s       ? QStringLiteral("yes")
                                                              : QStringLiteral("no");
        std::printf("| %s | %d | %s | %s | %s | %s |\n", qPrintable(row.state), row.seconds,
                    measured ? qPrintable(QString::number(row.wakeups)) : "—",
                    measured ? qPrintable(QString::number(per30, 'f', 1)) : "—", qPrintable(target), qPrintable(met));
    }
    // A second pass, because a note printed between rows would break the Markdown table.
    for (const WakeupRow& row : rows)
        if (!row.note.isEmpty())
            std::printf("- %s: %s\n", qPrintable(row.state), qPrintable(row.note));
    std::fflush(stdout);
}
