/*
 * Writes a one-icon theme to disk, points QIcon at it and puts the former settings back on
 * destruction.
 */
#include "TestIconTheme.h"
#include "TestFiles.h"

#include <QDir>
#include <QIcon>
#include <QImage>

TestIconTheme::TestIconTheme(QRgb colour, QRgb corner)
{
    // The folder has to bear the name given to setThemeName, as QIcon looks for the theme in a
    // folder of that name.
    const QString theme = m_dir.filePath(QStringLiteral("testtheme"));
    if (!m_dir.isValid() || !QDir().mkpath(theme + QStringLiteral("/16x16/mimetypes")) ||
        !writeTestFile(theme + QStringLiteral("/index.theme"),
                       "[Icon Theme]\nName=testtheme\nDirectories=16x16/mimetypes\n\n"
                       "[16x16/mimetypes]\nSize=16\nType=Fixed\n"))
        return;
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(colour);
    icon.setPixel(0, 0, corner);
    if (!icon.save(theme + QStringLiteral("/16x16/mimetypes/image-jpeg.png")))
        return;
    // Global state is touched only once all files are written, so after an early return the
    // destructor has nothing to restore.
    m_oldSearchPaths = QIcon::themeSearchPaths();
    m_oldName = QIcon::themeName();
    QIcon::setThemeSearchPaths({m_dir.path()});
    QIcon::setThemeName(QStringLiteral("testtheme"));
    m_valid = true;
}

TestIconTheme::~TestIconTheme()
{
    if (m_valid) {
        QIcon::setThemeSearchPaths(m_oldSearchPaths);
        QIcon::setThemeName(m_oldName);
    }
}
