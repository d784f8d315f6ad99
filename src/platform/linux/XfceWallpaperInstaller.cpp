#include "XfceWallpaperInstaller.h"

#include <QDir>
#include <QMap>

#include <utility>

namespace {
const QString Program = QStringLiteral("xfconf-query");
const QString Channel = QStringLiteral("xfce4-desktop");
const QString LastImage = QStringLiteral("/last-image");
const QString ImageStyle = QStringLiteral("/image-style");
// xfdesktop's image styles: 0 shows no picture, only the colour; 1 centres the picture at its size.
const QString StyleNone = QStringLiteral("0");
const QString StyleCentred = QStringLiteral("1");

// `xfconf-query -l -v` prints one property a line: its name, spaces up to a common column, then its value.
// Names hold no spaces; a value is taken as the rest of the line without the padding. A value that itself
// starts with spaces or spans lines is misread, which can only make it look different from ours and cost a
// write that changes nothing.
QMap<QString, QString> listedProperties(const QByteArray& output)
{
    QMap<QString, QString> properties;
    for (const QByteArray& line : output.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (!text.startsWith(u'/')) {
            continue;
        }
        const qsizetype end = text.indexOf(u' ');
        if (end < 0) {
            properties.insert(text, QString());
            continue;
        }
        qsizetype valueStart = end;
        while (valueStart < text.size() && text.at(valueStart) == u' ') {
            ++valueStart;
        }
        properties.insert(text.left(end), text.mid(valueStart));
    }
    return properties;
}

} // namespace

XfceWallpaperInstaller::XfceWallpaperInstaller(std::shared_ptr<CommandRunner> runner) : m_runner(std::move(runner))
{}

void XfceWallpaperInstaller::Install(const QString& bmpPath)
{
    const CommandRunner::Result list =
        m_runner->run(Program, {QStringLiteral("-c"), Channel, QStringLiteral("-l"), QStringLiteral("-v")});
    if (!list.ok()) {
        return;
    }
    // xfdesktop watches the picture's folder and reloads the picture when a file of exactly the name it shows
    // changes, comparing the name with the folder's path joined to the file's: the name must be in that plain
    // form (no "//", "./" or "..") for the watch to recognise it.
    const QString path = QDir::cleanPath(bmpPath);
    const QMap<QString, QString> properties = listedProperties(list.output);
    const auto set = [this](const QString& property, const QString& value) {
        m_runner->run(Program,
                      {QStringLiteral("-c"), Channel, QStringLiteral("-p"), property, QStringLiteral("-s"), value});
    };
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (!it.key().endsWith(LastImage)) {
            continue;
        }
        // A property that already names the file is left alone: writing it again changes nothing, and writing
        // another value first (to force a change) showed the plain colour in between.
        if (it.value() != path) {
            set(it.key(), path);
        }
        const QString style = it.key().chopped(LastImage.size()) + ImageStyle;
        if (properties.value(style) == StyleNone) {
            set(style, StyleCentred);
        }
    }
}
