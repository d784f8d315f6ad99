/*
 * Samples the screen and the wallpaper file side by side, then judges the samples afterwards.
 * recordChanges polls both about every 100 ms and appends to two lists, m_writes and m_screen,
 * stamped from the one clock the constructor starts, so their times can be compared. result only
 * reads those lists: it cuts the screen samples into periods between neighbouring writes and
 * checks each period against the picture that opened it. Record first, then ask for the result; a
 * further recording adds to the same lists.
 */
#include "RotationRecorder.h"

#include "X11Grab.h"
#include "imaging/BmpReader.h"

#include <QFile>
#include <QThread>

#include <sys/stat.h>

#include <cmath>

namespace {

constexpr int SampleMs = 100;
// A picture counts as shown once two samples in a row have it.
constexpr int ShownSamples = 2;
// A desktop's fade may end a little after the next replacement.
constexpr int LateMs = 500;

double distance(double r, double g, double b)
{
    return std::sqrt(r * r + g * g + b * b);
}

// Whether colour lies on the way from a to b, as a cross-fade passes.
bool onFade(QRgb colour, QRgb a, QRgb b)
{
    const double dr = qRed(b) - qRed(a), dg = qGreen(b) - qGreen(a), db = qBlue(b) - qBlue(a);
    const double length = dr * dr + dg * dg + db * db;
    double t =
        length > 0
            ? ((qRed(colour) - qRed(a)) * dr + (qGreen(colour) - qGreen(a)) * dg + (qBlue(colour) - qBlue(a)) * db) /
                  length
            : 0.0;
    t = qBound(0.0, t, 1.0);
    return distance(qRed(a) + t * dr - qRed(colour), qGreen(a) + t * dg - qGreen(colour),
                    qBlue(a) + t * db - qBlue(colour)) <= 16.0;
}

QString hex(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour & 0xffffff, 6, 16, QLatin1Char('0'));
}

} // namespace

RotationRecorder::RotationRecorder(const QString& display, const QString& wallpaperFile)
    : m_display(display), m_file(wallpaperFile)
{
    m_clock.start();
}

QRgb RotationRecorder::screenColour() const
{
    // A failed grab leaves m_middle null, so the next call looks for the size again. The 0
    // returned then is the same value as black, and the recording keeps it as a sample like any
    // other.
    if (m_middle.isNull()) {
        // The screen's size, once: its middle is what a person looks at.
        const QImage screen = X11Grab::rootWindow(m_display);
        if (screen.isNull()) {
            return 0;
        }
        m_middle = QPoint(screen.width() / 2, screen.height() / 2);
    }
    const QImage pixel = X11Grab::rootArea(m_display, QRect(m_middle, QSize(1, 1)));
    return pixel.isNull() ? 0 : pixel.pixel(0, 0) & 0xffffff;
}

std::optional<QRgb> RotationRecorder::waitForSteadyScreen(int holdMs, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    QRgb steady = screenColour();
    qint64 since = 0;
    while (clock.elapsed() < timeoutMs) {
        QThread::msleep(SampleMs);
        const QRgb colour = screenColour();
        // Compared exactly, without sameColour's tolerance, so even one step of a slow fade
        // restarts the hold.
        if (colour != steady) {
            steady = colour;
            since = clock.elapsed();
        } else if (clock.elapsed() - since >= holdMs) {
            return steady;
        }
    }
    return std::nullopt;
}

void RotationRecorder::noteFileChange()
{
    struct stat status = {};
    if (::stat(QFile::encodeName(m_file).constData(), &status) != 0) {
        return;
    }
    // The inode tells a file renamed into place from the old one, the modification time a file
    // rewritten in place.
    const QByteArray identity = QByteArray::number(qulonglong(status.st_ino)) + '/' +
                                QByteArray::number(qlonglong(status.st_mtim.tv_sec)) + '.' +
                                QByteArray::number(qlonglong(status.st_mtim.tv_nsec));
    if (identity == m_fileIdentity) {
        return;
    }
    Bitmap written;
    if (!BmpReader::LoadFromFile(m_file, written) || written.IsEmpty()) {
        return; // being replaced: next time
    }
    // Stored only after the picture has loaded: a file caught half written keeps the old identity
    // and is tried again at the next sample. The identity starts empty, so the first file that
    // loads is noted as a write too.
    m_fileIdentity = identity;
    m_writes.append({m_clock.elapsed(), written.Image().pixel(written.Width() / 2, written.Height() / 2) & 0xffffff});
}

bool RotationRecorder::recordChanges(int changes, int timeoutMs)
{
    const qint64 end = m_clock.elapsed() + timeoutMs;
    // Counted from the writes already noted, with one more to close the last period: with 3 writes
    // in the list and changes = 2, the loop runs until there are 6.
    const qsizetype wanted = m_writes.size() + changes + 1;
    while (m_writes.size() < wanted && m_clock.elapsed() < end) {
        // The file goes first, so that the screen sample taken in the same round is never stamped
        // earlier than the write it may belong to.
        noteFileChange();
        m_screen.append({m_clock.elapsed(), screenColour()});
        QThread::msleep(SampleMs);
    }
    return m_writes.size() >= wanted;
}

RotationRecorder::Result RotationRecorder::result(const QList<QRgb>& pictureColours) const
{
    const auto isPicture = [&pictureColours](QRgb colour) {
        for (const QRgb picture : pictureColours) {
            if (sameColour(colour, picture)) {
                return true;
            }
        }
        return false;
    };
    const auto isFade = [&pictureColours](QRgb colour) {
        for (const QRgb a : pictureColours) {
            for (const QRgb b : pictureColours) {
                if (onFade(colour, a, b)) {
                    return true;
                }
            }
        }
        return false;
    };

    Result result;
    // The last write only marks the end of the period before it and is not judged itself.
    for (qsizetype i = 0; i + 1 < m_writes.size(); ++i) {
        const Sample& write = m_writes.at(i);
        const qint64 next = m_writes.at(i + 1).ms;
        ++result.changes;
        int run = 0;
        bool shown = false;
        QList<QRgb> odd;
        QStringList seen; // the period's colours in order, each with its count of samples
        QRgb last = 0;
        int count = 0;
        for (const Sample& sample : m_screen) {
            // With writes at 1000 and 3000 ms, samples from 1000 up to 3499 can prove the picture
            // shown, but only those before 3000 can count as a flash.
            if (sample.ms < write.ms || sample.ms >= next + LateMs) {
                continue;
            }
            if (count > 0 && sample.colour != last) {
                seen.append(QStringLiteral("%1x%2").arg(hex(last)).arg(count));
                count = 0;
            }
            last = sample.colour;
            ++count;
            // One sample of another colour sets the run back to 0.
            run = sameColour(sample.colour, write.colour) ? run + 1 : 0;
            shown = shown || run >= ShownSamples;
            if (i > 0 && sample.ms < next && !isPicture(sample.colour) && !isFade(sample.colour) &&
                !odd.contains(sample.colour)) {
                odd.append(sample.colour);
            }
        }
        result.shown += shown ? 1 : 0;
        result.flashes += odd.isEmpty() ? 0 : 1;
        if (count > 0) {
            seen.append(QStringLiteral("%1x%2").arg(hex(last)).arg(count));
        }
        if (!shown || !odd.isEmpty()) {
            QStringList flashed;
            for (const QRgb colour : odd) {
                flashed.append(hex(colour));
            }
            result.problems.append(
                QStringLiteral("change %1 to %2 at %3 ms:%4%5 (seen %6)")
                    .arg(i + 1)
                    .arg(hex(write.colour))
                    .arg(write.ms)
                    .arg(shown ? QString() : QStringLiteral(" not shown"))
                    .arg(odd.isEmpty() ? QString() : QStringLiteral(" flashed ") + flashed.join(u' '))
                    .arg(seen.join(u' ')));
        }
    }
    return result;
}

bool RotationRecorder::sameColour(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 10 && qAbs(qGreen(a) - qGreen(b)) <= 10 && qAbs(qBlue(a) - qBlue(b)) <= 10;
}
