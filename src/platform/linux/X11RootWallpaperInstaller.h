#pragma once

#include "platform/WallpaperInstaller.h"

#include <QImage>

// The bare X11 root window (no desktop program drawing the background): the picture goes into a pixmap that
// becomes the root window's background and is published in _XROOTPMAP_ID and ESETROOT_PMAP_ID, where
// compositors and pseudo-transparent programs look for it. Works on a connection of its own, so it does not
// depend on the application's own display connection, and keeps the pixmap alive after closing it.
//
// Root setters agree that the pixmap named by both properties belongs to a closed client kept alive for the
// background; the next setter frees it (KillClient), so installing again does not pile up pixmaps.
//
// The pixels go out in the server's own layout, a band of rows at a time: through a shared memory segment when
// the server offers MIT-SHM and can reach it (a local server), over the socket otherwise.
class X11RootWallpaperInstaller : public WallpaperInstaller
{
public:
    enum class Transfer
    {
        SharedMemoryWhenOffered,
        Socket // never shared memory
    };

    // display as in DISPLAY (":0", ":1.0"); an empty name installs nothing.
    explicit X11RootWallpaperInstaller(const QString& display, Transfer transfer = Transfer::SharedMemoryWhenOffered);

    // Reads the file (BMP); an unreadable file changes nothing.
    void Install(const QString& bmpPath) override;
    // Shows the canvas as it is (the whole screen's pixels, one picture per monitor): the file is not read.
    void InstallComposed(const QString& bmpPath, const QImage& canvas) override;
    bool UsesCanvas() const override { return true; }
    // The picture is centred on the screen, on black where it does not cover it. Root windows of 24 or 32
    // bits TrueColor are supported; other depths, or a display that cannot be opened, change nothing.
    void Install(const QImage& image);
    QString Name() const override { return QStringLiteral("x11-root"); }

private:
    QString m_display;
    Transfer m_transfer;
};
