#pragma once

#include <QRgb>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// An icon theme of the test's own, made in a temporary folder and put in place of the current theme for the
// object's life. Its one icon, for JPEG pictures, is 16 x 16 pixels of colour but for its top-left pixel, corner.
// Theme icons are looked up lazily: check them while the object lives.
class TestIconTheme
{
public:
    TestIconTheme(QRgb colour, QRgb corner);
    ~TestIconTheme();
    TestIconTheme(const TestIconTheme&) = delete;
    TestIconTheme& operator=(const TestIconTheme&) = delete;

    // False when the theme could not be written; the current theme is then left as it was.
    bool isValid() const { return m_valid; }

private:
    QTemporaryDir m_dir;
    QStringList m_oldSearchPaths;
    QString m_oldName;
    bool m_valid = false;
};
