#include "PictureKind.h"

#include <QFileInfo>

PictureKind PictureKindOf(const QString& fileName)
{
    // After the file name's last dot, a name starting with it included (".jpg" is a JPEG file's name).
    const QString ext = QFileInfo(fileName).suffix();
    if (ext.compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0)
        return PictureKind::Bmp;
    if (ext.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
        ext.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0)
        return PictureKind::Jpeg;
    return PictureKind::None;
}
