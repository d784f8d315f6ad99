#pragma once

#include "imaging/Bitmap.h"

#include <QAbstractListModel>
#include <QStringList>

#include <memory>
#include <vector>

// The user's pictures, in their order: each entry's path and, once the entry has been drawn, its thumbnail.
//
// The display text of an entry is its path; ThumbnailRole gives its thumbnail as a QImage (a null image for a
// file that could not be loaded) or nothing while none has been made. An entry keeps its thumbnail when it moves
// and frees it when it goes, exactly once. Every entry has an id given to no other entry of this run, which finds
// it again after it may have moved or gone (a thumbnail made on another thread comes back by it).
class PictureList : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        PathRole = Qt::DisplayRole,
        ThumbnailRole = Qt::UserRole + 1,
    };

    explicit PictureList(QObject* parent = nullptr);
    ~PictureList() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    int count() const { return int(m_entries.size()); }
    // The entry's path; empty for a row that does not exist.
    QString path(int row) const;
    QStringList paths() const;

    void append(const QString& path);
    void append(const QStringList& paths);
    void insert(int row, const QString& path);
    // Replaces every entry (the views forget their selection).
    void setPaths(const QStringList& paths);
    void clear() { setPaths({}); }
    // Removes the entry at row, if there is one, with its thumbnail.
    void remove(int row);
    // Moves the entry at from so that it stands at row to, its thumbnail with it; false when a row is outside.
    bool move(int from, int to);

    // The entry's id, 0 for a row that does not exist; the row of an id, -1 once it is gone.
    quint64 entryId(int row) const;
    int rowOf(quint64 id) const;

    // Null until a thumbnail has been made; a failed load counts as made (its empty bitmap marks it).
    const Bitmap* thumbnail(int row) const;
    bool hasThumbnail(int row) const { return thumbnail(row) != nullptr; }
    void setThumbnail(int row, std::unique_ptr<Bitmap> thumbnail);
    // Set once the entry has been drawn without a thumbnail: it asks for one to be made.
    bool thumbnailWanted(int row) const;
    void setThumbnailWanted(int row, bool wanted);
    // Frees every entry's thumbnail, first to last; the entries stay.
    void freeThumbnails();

    // Thumbnails held by all lists right now; lets their owners check that every one is freed.
    static int liveThumbnails();

private:
    struct Entry
    {
        explicit Entry(const QString& entryPath);
        ~Entry();
        Entry(Entry&&) noexcept;
        Entry& operator=(Entry&&) noexcept;
        void freeThumbnail();

        QString path;
        quint64 id;
        std::unique_ptr<Bitmap> thumbnail;
        bool thumbnailWanted = false;
    };

    bool validRow(int row) const { return row >= 0 && row < count(); }

    std::vector<Entry> m_entries;
};
