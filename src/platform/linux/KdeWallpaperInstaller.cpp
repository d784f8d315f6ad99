#include "KdeWallpaperInstaller.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

KdeWallpaperInstaller::KdeWallpaperInstaller(const QDBusConnection& bus) : m_bus(bus)
{}

void KdeWallpaperInstaller::Install(const QString& bmpPath)
{
    QDBusConnection bus = m_bus ? *m_bus : QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                                       QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    call << Script(bmpPath);
    // Sent without waiting: the shell may be busy, and the user interface must not wait for it. The reply,
    // or the error of a missing shell, is dropped when it comes or when the time is up.
    bus.asyncCall(call, CallTimeoutMs);
}

QString KdeWallpaperInstaller::Script(const QString& bmpPath)
{
    const QString url = QUrl::fromLocalFile(bmpPath).toString(QUrl::FullyEncoded);
    // Plasma keeps the picture it loaded for a URL, and the file name never changes: writing an empty Image
    // first makes the second write a real change, so the picture is read again.
    return QStringLiteral("var url = %1;\n"
                          "var all = desktops();\n"
                          "for (var i = 0; i < all.length; ++i) {\n"
                          "    var d = all[i];\n"
                          "    d.wallpaperPlugin = \"org.kde.image\";\n"
                          "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
                          "    d.writeConfig(\"Image\", \"\");\n"
                          "    d.writeConfig(\"Image\", url);\n"
                          "}\n")
        .arg(JsStringLiteral(url));
}

QString KdeWallpaperInstaller::JsStringLiteral(const QString& text)
{
    // A JSON string is a JavaScript string literal: quotes, backslashes and control characters come out escaped.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    QString literal = QString::fromUtf8(array.mid(1, array.size() - 2)); // drop [ and ]
    // JSON leaves these raw; older script engines take U+2028 and U+2029 as line ends inside a literal, and
    // "</" is escaped so that the text is also harmless inside a <script> element.
    literal.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    literal.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    literal.replace(QStringLiteral("</"), QStringLiteral("<\\/"));
    return literal;
}
