#include "PictureKind.h"

#include "platform/Paths.h"

PictureKind PictureKindOf(const QString& fileName)
{
    const QString ext = Paths::ExtractFileExt(fileName);
    if (ext.compare(QLatin1String(".bmp"), Qt::CaseInsensitive) == 0)
        return PictureKind::Bmp;
    if (ext.compare(QLatin1String(".jpg"), Qt::CaseInsensitive) == 0 ||
        ext.compare(QLatin1String(".jpeg"), Qt::CaseInsensitive) == 0)
        return PictureKind::Jpeg;
    return PictureKind::None;
}
