#pragma once

#include "FakeClock.h"
#include "FakePrompts.h"
#include "RecordingWallpaperInstaller.h"
#include "TestFiles.h"
#include "app/AppContext.h"

#include <QFile>
#include <QTemporaryDir>

// A program folder of its own for one test: the executable's path inside a temporary folder (the settings
// file sits beside it), a clock that stands still, prompts the test answers and, for the contexts that ask for
// it, a wallpaper installer that records what it was given.
struct AppFixture
{
    QTemporaryDir dir;
    FakeClock clock;
    FakePrompts prompts;
    RecordingWallpaperInstaller installer;

    AppContext context()
    {
        AppContext c;
        c.exePath = exePath();
        c.clock = &clock;
        c.prompts = &prompts;
        return c;
    }
    // The context with the recording installer in place of the desktop's.
    AppContext recordingContext()
    {
        AppContext c = context();
        c.wallpaper = &installer;
        return c;
    }
    QString exePath() const { return dir.filePath(QStringLiteral("Wall")); }
    QString iniPath() const { return dir.filePath(QStringLiteral("Wall.ini")); }
    QString path(const QString& name) const { return dir.filePath(name); }

    void writeIni(const QByteArray& text) const { writeTestFile(iniPath(), text); }
    QByteArray readIni() const { return readTestFile(iniPath()); }
};
