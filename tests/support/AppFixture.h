#pragma once

#include "FakeClock.h"
#include "FakePrompts.h"
#include "TestFiles.h"
#include "app/AppContext.h"

#include <QFile>
#include <QTemporaryDir>

// A program folder of its own for one test: the executable's path inside a temporary folder (the settings
// file sits beside it), a clock that stands still and prompts the test answers.
struct AppFixture
{
    QTemporaryDir dir;
    FakeClock clock;
    FakePrompts prompts;

    AppContext context()
    {
        AppContext c;
        c.exePath = exePath();
        c.clock = &clock;
        c.prompts = &prompts;
        return c;
    }
    QString exePath() const { return dir.filePath(QStringLiteral("Wall")); }
    QString iniPath() const { return dir.filePath(QStringLiteral("Wall.ini")); }
    QString path(const QString& name) const { return dir.filePath(name); }

    void writeIni(const QByteArray& text) const { writeTestFile(iniPath(), text); }
    QByteArray readIni() const { return readTestFile(iniPath()); }
};
