#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Small picture files whose headers claim far more than their data holds, one of each kind the readers take.
// Believed, each would cost hundreds of MiB, allocated and filled, for a file of a few hundred bytes.
namespace PictureBombs {

struct Bomb
{
    const char* name;
    QString fileName;
    QByteArray bytes;
};

// A progressive JPEG claiming 11000 x 11000 pixels (363 MB of coefficients), another claiming 8000 x 8000 (within
// the full decode's pixel limit: 384 MB of coefficients and a 256 MB picture), and an RLE8 bitmap of 1 KB claiming
// 8192 x 8192 (256 MiB).
QList<Bomb> All();

// Adds the columns "fileName" (QString) and "bytes" (QByteArray) and one row per bomb.
void AddRows();

} // namespace PictureBombs
