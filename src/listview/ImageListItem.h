#pragma once

#include "imaging/Bitmap.h"

#include <QListWidgetItem>

#include <memory>

// One entry of the picture list: its path as the text, and the thumbnail it owns once the entry has been
// drawn. The thumbnail lives inside the item, so moving the item (take and insert) carries it along and
// deleting the item frees it exactly once.
class ImageListItem : public QListWidgetItem
{
public:
    static constexpr int Type = QListWidgetItem::UserType + 1;

    explicit ImageListItem(const QString& path);
    ~ImageListItem() override;
    ImageListItem(const ImageListItem&) = delete;
    ImageListItem& operator=(const ImageListItem&) = delete;

    // A copy of the entry's text and flags; the thumbnail stays with this entry alone.
    QListWidgetItem* clone() const override;

    // Null until a thumbnail has been made; a failed load counts as made (its bitmap marks it).
    const Bitmap* Thumbnail() const { return m_thumbnail.get(); }
    bool HasThumbnail() const { return m_thumbnail != nullptr; }
    void SetThumbnail(std::unique_ptr<Bitmap> thumbnail);
    // Frees the thumbnail, if any, and empties the slot.
    void FreeThumbnail();

    // Set once the entry has been drawn without a thumbnail: it asks for one to be made.
    bool ThumbnailWanted() const { return m_thumbnailWanted; }
    void SetThumbnailWanted(bool wanted) { m_thumbnailWanted = wanted; }

    // Thumbnails held by all entries right now; lets the owners check that every one is freed.
    static int LiveThumbnails();

    // A number given to no other entry of this run: finds the entry again after it may have moved or gone.
    quint64 Serial() const { return m_serial; }

private:
    quint64 m_serial;
    std::unique_ptr<Bitmap> m_thumbnail;
    bool m_thumbnailWanted = false;
};
