/*
 * Keeps the pictures in a vector of entries and shows them to Qt's views as a flat list model.
 * Changes to the rows are bracketed by the model's begin and end calls, so views follow inserts,
 * moves and resets. Each entry owns its thumbnail, and the gain or loss of one is matched in a
 * counter shared by all lists; code that drops a thumbnail must therefore go through
 * freeThumbnail(). Ids come from a second shared counter and travel with the entry when the vector
 * shifts its elements.
 */
#include "PictureList.h"

#include <algorithm>

namespace {
// Entries and thumbnails are only touched on the user-interface thread.
int g_liveThumbnails = 0;
// Raised before use, so the first id is 1 and 0 stays free to mean no entry.
quint64 g_lastId = 0;
} // namespace

PictureList::Entry::Entry(const QString& entryPath) : path(entryPath), id(++g_lastId)
{}

PictureList::Entry::~Entry()
{
    freeThumbnail();
}

// The moved-from entry is left with a null thumbnail, so its destructor does not lower the live
// count: a move changes the owner, not the number.
PictureList::Entry::Entry(Entry&& other) noexcept
    : path(std::move(other.path)), id(other.id), thumbnail(std::move(other.thumbnail)),
      thumbnailWanted(other.thumbnailWanted)
{}

PictureList::Entry& PictureList::Entry::operator=(Entry&& other) noexcept
{
    if (this != &other) {
        // The vector assigns over live entries when it closes a gap. Assigning the pointer alone
        // would free the old bitmap but leave it in the count.
        freeThumbnail();
        path = std::move(other.path);
        id = other.id;
        thumbnail = std::move(other.thumbnail);
        thumbnailWanted = other.thumbnailWanted;
    }
    return *this;
}

void PictureList::Entry::freeThumbnail()
{
    if (!thumbnail)
        return;
    thumbnail.reset();
    --g_liveThumbnails;
}

PictureList::PictureList(QObject* parent) : QAbstractListModel(parent)
{}

PictureList::~PictureList() = default;

int PictureList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant PictureList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !validRow(index.row()))
        return {};
    const Entry& entry = m_entries[size_t(index.row())];
    switch (role) {
    case PathRole:
        return entry.path;
    case ThumbnailRole:
        return entry.thumbnail ? QVariant(entry.thumbnail->Image()) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags PictureList::flags(const QModelIndex& index) const
{
    // Entries can be dragged (onto another entry, to move them); drops land on the list itself.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

Qt::DropActions PictureList::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

bool PictureList::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count <= 0 || row < 0 || row + count > this->count())
        return false;
    // Qt takes the last row inclusively: removing 3 rows from row 2 announces rows 2 to 4.
    beginRemoveRows({}, row, row + count - 1);
    m_entries.erase(m_entries.begin() + row, m_entries.begin() + row + count);
    endRemoveRows();
    return true;
}

QString PictureList::path(int row) const
{
    return validRow(row) ? m_entries[size_t(row)].path : QString();
}

QStringList PictureList::paths() const
{
    QStringList result;
    result.reserve(count());
    for (const Entry& entry : m_entries)
        result.append(entry.path);
    return result;
}

void PictureList::append(const QString& path)
{
    insert(count(), path);
}

void PictureList::append(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    // With 5 entries and 2 new paths this announces rows 5 to 6. An empty list has returned
    // already, as its last row would come before its first.
    beginInsertRows({}, count(), count() + int(paths.size()) - 1);
    m_entries.reserve(m_entries.size() + size_t(paths.size()));
    for (const QString& path : paths)
        m_entries.emplace_back(path);
    endInsertRows();
}

void PictureList::insert(int row, const QString& path)
{
    // A row outside the list is drawn to the nearest end: -3 inserts at the front, 99 in a list of
    // 4 at the end.
    row = std::clamp(row, 0, count());
    beginInsertRows({}, row, row);
    m_entries.emplace(m_entries.begin() + row, path);
    endInsertRows();
}

void PictureList::setPaths(const QStringList& paths)
{
    beginResetModel();
    // Destroying the entries frees their thumbnails and lowers the count; the new entries get new
    // ids even for the same paths, so an old id no longer finds a row.
    m_entries.clear();
    m_entries.reserve(size_t(paths.size()));
    for (const QString& path : paths)
        m_entries.emplace_back(path);
    endResetModel();
}

void PictureList::remove(int row)
{
    removeRows(row, 1);
}

bool PictureList::move(int from, int to)
{
    if (!validRow(from) || !validRow(to))
        return false;
    if (from == to)
        return true;
    // Qt names the row the entry goes before, counted before the move.
    if (!beginMoveRows({}, from, from, {}, to > from ? to + 1 : to))
        return false;
    // Once the entry is taken out, to is its final row in either direction. Moving row 0 of A B C
    // D to 2 tells Qt 3, leaves B C D, then inserts at 2 for B C A D.
    Entry moved = std::move(m_entries[size_t(from)]);
    m_entries.erase(m_entries.begin() + from);
    m_entries.insert(m_entries.begin() + to, std::move(moved));
    endMoveRows();
    return true;
}

quint64 PictureList::entryId(int row) const
{
    return validRow(row) ? m_entries[size_t(row)].id : 0;
}

int PictureList::rowOf(quint64 id) const
{
    // Moves and inserts leave the ids unsorted, so the search goes through the list from the
    // start.
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(), [id](const Entry& e) { return e.id == id; });
    return found == m_entries.cend() ? -1 : int(found - m_entries.cbegin());
}

const Bitmap* PictureList::thumbnail(int row) const
{
    // The list keeps ownership: the pointer holds only until this thumbnail is replaced or freed.
    return validRow(row) ? m_entries[size_t(row)].thumbnail.get() : nullptr;
}

void PictureList::setThumbnail(int row, std::unique_ptr<Bitmap> thumbnail)
{
    if (!validRow(row))
        return;
    Entry& entry = m_entries[size_t(row)];
    // The old thumbnail leaves the count before the new one enters it; a null argument just clears
    // the entry.
    entry.freeThumbnail();
    if (thumbnail) {
        entry.thumbnail = std::move(thumbnail);
        ++g_liveThumbnails;
    }
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {ThumbnailRole});
}

bool PictureList::thumbnailWanted(int row) const
{
    return validRow(row) && m_entries[size_t(row)].thumbnailWanted;
}

void PictureList::setThumbnailWanted(int row, bool wanted)
{
    // No role exposes this flag, so the views are not notified.
    if (validRow(row))
        m_entries[size_t(row)].thumbnailWanted = wanted;
}

void PictureList::freeThumbnails()
{
    bool freed = false;
    for (Entry& entry : m_entries) {
        freed = freed || entry.thumbnail;
        entry.freeThumbnail();
    }
    // freed can be true only if there is at least one entry, so the last row here is never -1.
    if (freed)
        Q_EMIT dataChanged(index(0), index(count() - 1), {ThumbnailRole});
}

int PictureList::liveThumbnails()
{
    return g_liveThumbnails;
}
