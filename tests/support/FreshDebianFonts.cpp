/*
 * Writes a fontconfig file that names no font folder, then registers a fixed list of font files
 * with Qt. Prepare() has to come first, because fontconfig looks at FONTCONFIG_FILE when it is
 * initialised.
 */
#include "FreshDebianFonts.h"

#include <QFile>
#include <QFontDatabase>

namespace FreshDebianFonts {

namespace {
// What fonts-dejavu-core installs.
const char* const Faces[] = {"DejaVuSans.ttf",          "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
                             "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf",     "DejaVuSerif-Bold.ttf"};
const char FontFolder[] = "/usr/share/fonts/truetype/dejavu/";
} // namespace

bool Prepare(const QString& folder)
{
    const QString path = folder + QStringLiteral("/fonts.conf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The system's rules (which family stands in for which) without its font folders: those are named in
    // /etc/fonts/fonts.conf, not in conf.d.
    const QByteArray config = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                              "<fontconfig>\n  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                              "  <cachedir>" +
                              QFile::encodeName(folder) + "/cache</cachedir>\n</fontconfig>\n";
    // A short write or failed flush returns before the variable is set, so fontconfig is not
    // pointed at a truncated file.
    if (file.write(config) != config.size() || !file.flush())
        return false;
    return qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
}

bool Load()
{
    for (const char* face : Faces) {
        // A negative id means the file could not be loaded; faces added before it stay registered.
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(FontFolder) + QString::fromLatin1(face)) < 0)
            return false;
    }
    return true;
}

} // namespace FreshDebianFonts
