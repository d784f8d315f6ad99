#pragma once

#include "FakeClock.h"
#include "FakePrompts.h"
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

    void writeIni(const QByteArray& text) const
    {
        QFile file(iniPath());
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
    QByteArray readIni() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};
