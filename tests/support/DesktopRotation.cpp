/*
 * Sets up one complete rotation run: a tray, an installed program, three pictures and the settings
 * that list them, then a recorder that watches the display. The order matters, because the program
 * reads the environment, the pictures and the settings once it is started. Failures during setup
 * return early with a problem in the result, so callers look in one place for everything that went
 * wrong.
 */
#include "DesktopRotation.h"

#include "DesktopSession.h"
#include "E2eProgram.h"
#include "TestFiles.h"
#include "TrayHost.h"

#include <QImage>

namespace DesktopRotation {

namespace {
// In whole seconds, used both for the settings and for the time the recording may take.
constexpr int PeriodSeconds = 2;
} // namespace

QList<QRgb> colours()
{
    return {qRgb(0xff, 0, 0), qRgb(0, 0xff, 0), qRgb(0, 0, 0xff)};
}

std::optional<QRgb> waitForDesktop(const QString& display, int timeoutMs)
{
    return RotationRecorder(display, QString()).waitForSteadyScreen(1000, timeoutMs);
}

RotationRecorder::Result run(DesktopSession& session, const QString& display, QSize screen, int changes)
{
    RotationRecorder::Result failed;
    // Started before the program so that a tray is there when it comes up. Being declared first,
    // it is also destroyed after the program.
    TrayHost tray(session.environment());
    if (!tray.start()) {
        failed.problems.append(QStringLiteral("no tray"));
        return failed;
    }
    E2eProgram program(session.environment());
    // The session's variables must be in place before the program starts, as a running process no
    // longer takes them over.
    session.enter(program);
    program.install(QStringLiteral("Wall"));
    // Ends with the heading of the file list, so the loop below can append its entries straight
    // after it.
    QByteArray ini = "[Wall]\nTop=0\nLeft=0\nWidth=240\nHeight=130\nTime=" + QByteArray::number(PeriodSeconds) +
                     "\nIndex=0\nActif=1\n[FileList]\n";
    const QList<QRgb> pictures = colours();
    for (int i = 0; i < pictures.size(); ++i) {
        QImage picture(screen, QImage::Format_RGB32);
        picture.fill(pictures.at(i));
        const QString path = program.path(QStringLiteral("colour %1.bmp").arg(i + 1));
        if (!picture.save(path, "BMP")) {
            failed.problems.append(QStringLiteral("cannot write ") + path);
            return failed;
        }
        // Entries are numbered from 1, in the order of colours(), against which the recording is
        // judged.
        ini += QByteArray::number(i + 1) + '=' + path.toUtf8() + '\n';
    }
    if (!writeTestFile(program.path(QStringLiteral("Wall.ini")), ini)) {
        failed.problems.append(QStringLiteral("cannot write the settings"));
        return failed;
    }

    RotationRecorder recorder(display, program.path(QStringLiteral("Wall.bmp")));
    program.start(QStringLiteral("Wall"));
    // Allows three periods more than asked for and 15 s for the start: 6 changes get 9 * 2 * 1000
    // + 15000 = 33000 ms.
    const bool complete = recorder.recordChanges(changes, (changes + 3) * PeriodSeconds * 1000 + 15000);
    // Fetched even when the recording fell short, so the message about missing changes joins the
    // problems already found.
    RotationRecorder::Result result = recorder.result(colours());
    if (!complete) {
        result.problems.append(
            QStringLiteral("the program made only %1 of %2 changes").arg(result.changes).arg(changes));
    }
    return result;
}

QString describe(const RotationRecorder::Result& result)
{
    return QStringLiteral("shown %1 of %2, %3 with a flash; %4")
        .arg(result.shown)
        .arg(result.changes)
        .arg(result.flashes)
        .arg(result.problems.join(QStringLiteral("; ")));
}

} // namespace DesktopRotation
