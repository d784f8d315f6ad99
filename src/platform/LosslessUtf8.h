#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// UTF-8 text that may hold bytes which are not UTF-8, turned into a QString and back without losing a byte.
//
// Linux file names are bytes, and the settings file keeps them as they are: a picture saved under a Windows code
// page has "é" as the single byte E9. QString::fromUtf8 would make that U+FFFD for good. Here every byte that is
// not part of a valid UTF-8 sequence becomes the lone surrogate U+DC00 + byte (U+DC80 to U+DCFF); valid UTF-8
// never decodes to a lone surrogate, so Encode gives back exactly the bytes Decode was given. Such characters
// show as a replacement mark on screen; they only matter when the text goes back to the system.
namespace LosslessUtf8 {

QString Decode(QByteArrayView bytes);
// The reverse of Decode. Other lone surrogates (which no decoding gives) are written as U+FFFD.
QByteArray Encode(QStringView text);
// Appends Encode(text) to out.
void AppendEncoded(QByteArray& out, QStringView text);

} // namespace LosslessUtf8
