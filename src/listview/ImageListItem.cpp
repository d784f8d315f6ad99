/*
 * Keeps a count of the thumbnails held by all entries in step with their slots: only SetThumbnail
 * raises it and only FreeThumbnail, which the destructor also runs, lowers it.
 */
#include "ImageListItem.h"

namespace {
int g_liveThumbnails = 0;
// Entries are only made on the user-interface thread.
quint64 g_lastSerial = 0;
} // namespace

ImageListItem::ImageListItem(const QString& path) : QListWidgetItem(path, nullptr, Type), m_serial(++g_lastSerial)
{}

ImageListItem::~ImageListItem()
{
    FreeThumbnail();
}

QListWidgetItem* ImageListItem::clone() const
{
    auto* copy = new ImageListItem(text());
    copy->setFlags(flags());
    return copy;
}

void ImageListItem::SetThumbnail(std::unique_ptr<Bitmap> thumbnail)
{
    // Freeing first gives back the old thumbnail's count, so a replacement leaves the total
    // unchanged.
    FreeThumbnail();
    if (!thumbnail)
        return;
    m_thumbnail = std::move(thumbnail);
    ++g_liveThumbnails;
}

void ImageListItem::FreeThumbnail()
{
    if (!m_thumbnail)
        return;
    m_thumbnail.reset();
    --g_liveThumbnails;
}

int ImageListItem::LiveThumbnails()
{
    return g_liveThumbnails;
}
