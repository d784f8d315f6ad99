#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>

// Follows a wallpaper rotation from outside, as a person watching the screen would: every 0.1 s it notes the
// colour at the middle of the screen and, whenever the program has replaced its wallpaper file, the colour at
// the middle of that file. Made for pictures of one solid colour each.
class RotationRecorder
{
public:
    RotationRecorder(const QString& display, const QString& wallpaperFile);

    // The colour at the middle of the screen now; 0 when the screen cannot be read.
    QRgb screenColour() const;
    // Waits until the middle of the screen has kept one colour for holdMs; that colour, or nothing in time.
    std::optional<QRgb> waitForSteadyScreen(int holdMs, int timeoutMs) const;

    // Records until the file has been replaced changes + 1 times (the last replacement closes the last period
    // watched), or until timeoutMs. True when it got there.
    bool recordChanges(int changes, int timeoutMs);

    struct Result
    {
        int changes = 0;      // replacements whose period was watched to its end
        int shown = 0;        // of those, the ones whose picture the screen showed during its period
        int flashes = 0;      // periods in which the screen showed what is neither a picture nor a fade between two
        QStringList problems; // one line for each period not shown or with a flash
    };
    // pictureColours: every picture's colour. The first period, which starts from whatever the desktop showed
    // before, counts for "shown" only.
    Result result(const QList<QRgb>& pictureColours) const;

    // A tolerance for the desktops' scaling and dithering.
    static bool sameColour(QRgb a, QRgb b);

private:
    struct Sample
    {
        qint64 ms;
        QRgb colour;
    };

    void noteFileChange();

    QString m_display;
    QString m_file;
    mutable QPoint m_middle; // found at the first look
    QElapsedTimer m_clock;
    QByteArray m_fileIdentity;
    QList<Sample> m_screen;
    QList<Sample> m_writes;
};
