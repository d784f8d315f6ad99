#include "PictureListDelegate.h"

#include "controls/PathElider.h"
#include "core/PictureList.h"
#include "imaging/MakeThumbnail.h"
#include "platform/Paths.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QTimer>

#include <memory>

namespace {

// Text drawn opaquely on the canvas's brush, its top-left corner at (x, y).
void TextOut(QPainter& canvas, int x, int y, const QString& text)
{
    const QFontMetrics metrics(canvas.font(), canvas.device());
    canvas.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), canvas.brush());
    canvas.drawText(QPoint(x, y + metrics.ascent()), text);
}

} // namespace

PictureListDelegate::PictureListDelegate(QAbstractItemView* view)
    : QAbstractItemDelegate(view), m_view(view), m_timer(new QTimer(this)), m_maker(MakeThumbnail)
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &PictureListDelegate::makeNextThumbnail);
    // Each scroll step puts the next thumbnail off, so that a decode never holds up a scroll in progress.
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_timer->start(m_scrollPause); });
    m_worker.setMaxThreadCount(1);
    // The worker thread ends soon after its last thumbnail rather than idling for the program's lifetime.
    m_worker.setExpiryTimeout(2000);
}

PictureListDelegate::~PictureListDelegate()
{
    m_inProgress = 0;
    m_worker.waitForDone();
}

void PictureListDelegate::cancelPending()
{
    m_inProgress = 0;
}

void PictureListDelegate::setThumbnailMaker(ThumbnailMaker maker)
{
    m_maker = std::move(maker);
}

QSize PictureListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The width is the list's: the entries span the viewport and are cut off at its right edge.
    return QSize(1, ItemHeight);
}

void PictureListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->save();
    painter->setFont(option.font);
    const QPalette& palette = QGuiApplication::palette();
    painter->setBrush(palette.color(QPalette::Active, selected ? QPalette::Highlight : QPalette::Button));
    painter->setPen(palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::WindowText));
    drawEntry(*painter, index, option.rect);
    if (option.state.testFlag(QStyle::State_HasFocus))
        drawFocusRect(*painter, option.rect);
    painter->restore();
}

void PictureListDelegate::drawEntry(QPainter& canvas, const QModelIndex& index, const QRect& rect) const
{
    canvas.fillRect(rect, canvas.brush());
    if (!index.isValid())
        return;
    const QString path = index.data(PictureList::PathRole).toString();
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.left() + rect.width();
    const int h = rect.height();

    const QVariant thumbnail = index.data(PictureList::ThumbnailRole);
    if (thumbnail.isValid()) {
        const QImage image = thumbnail.value<QImage>();
        if (!image.isNull())
            canvas.drawImage(QPoint(left + (h - image.width()) / 2, top + (h - image.height()) / 2), image);
    } else if (PictureList* pictures = shownList()) {
        pictures->setThumbnailWanted(index.row(), true);
        if (!m_timer->isActive())
            m_timer->start(0);
    }

    TextOut(canvas, left + h + 2, top + h / 2 + 2, Paths::ExtractFileName(path));
    const QFontMetrics metrics(canvas.font(), canvas.device());
    const QString folder = PathElider::elideFolders(Paths::ExtractFilePath(path), metrics, right - h - 2);
    TextOut(canvas, left + h + 2, top + h / 2 - 2 - metrics.height(), folder);
}

void PictureListDelegate::drawFocusRect(QPainter& canvas, const QRect& rect) const
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // Every other pixel of the border, inverted, walked once around so that no pixel is inverted twice.
    QPolygon border;
    const int l = rect.left();
    const int t = rect.top();
    const int r = rect.right();
    const int b = rect.bottom();
    for (int x = l; x <= r; ++x)
        border << QPoint(x, t);
    for (int y = t + 1; y <= b; ++y)
        border << QPoint(r, y);
    for (int x = r - 1; x >= l && b > t; --x)
        border << QPoint(x, b);
    for (int y = b - 1; y > t && r > l; --y)
        border << QPoint(l, y);
    QPolygon dots;
    for (int i = 0; i < border.size(); i += 2)
        dots << border.at(i);
    canvas.save();
    canvas.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    canvas.setPen(QPen(Qt::white, 0));
    canvas.drawPoints(dots);
    canvas.restore();
}

PictureList* PictureListDelegate::shownList() const
{
    return qobject_cast<PictureList*>(m_view->model());
}

int PictureListDelegate::nextWantedRow() const
{
    const PictureList* pictures = shownList();
    if (!pictures || !m_view->isVisible())
        return -1;
    const QRect area = m_view->viewport()->rect();
    QModelIndex index = m_view->indexAt(QPoint(0, 0));
    while (index.isValid()) {
        const QRect itemRect = m_view->visualRect(index);
        if (itemRect.top() > area.bottom())
            break;
        const int row = index.row();
        if (pictures->thumbnailWanted(row) && !pictures->hasThumbnail(row) && itemRect.intersects(area))
            return row;
        index = index.sibling(row + 1, 0);
    }
    return -1;
}

bool PictureListDelegate::hasPendingThumbnails() const
{
    return m_inProgress != 0 || nextWantedRow() >= 0;
}

void PictureListDelegate::makeNextThumbnail()
{
    if (m_inProgress != 0)
        return;
    const int row = nextWantedRow();
    if (row < 0)
        return;
    const PictureList* pictures = shownList();
    const int side = m_view->visualRect(pictures->index(row)).height() - 4;
    const quint64 entryId = pictures->entryId(row);
    const quint64 job = ++m_lastJob;
    m_inProgress = job;
    m_worker.start([this, job, entryId, path = pictures->path(row), side, maker = m_maker] {
        // The list gives the new thumbnail the size of the box: a file that cannot be loaded shows the broken
        // marker there instead of nothing.
        auto thumbnail = std::make_shared<Bitmap>();
        thumbnail->SetSize(side, side);
        maker(path, *thumbnail, side);
        QMetaObject::invokeMethod(
            this, [this, job, entryId, thumbnail] { thumbnailMade(job, entryId, *thumbnail); }, Qt::QueuedConnection);
    });
}

void PictureListDelegate::thumbnailMade(quint64 job, quint64 entryId, const Bitmap& thumbnail)
{
    // A result of a cancelled job is dropped; its entry, if still wanted, is sent again.
    PictureList* pictures = shownList();
    if (job == m_inProgress && pictures) {
        m_inProgress = 0;
        // The entry may have moved or gone while its thumbnail was being made.
        if (const int row = pictures->rowOf(entryId); row >= 0) {
            pictures->setThumbnail(row, std::make_unique<Bitmap>(thumbnail));
            pictures->setThumbnailWanted(row, false);
        }
    }
    if (m_inProgress == 0 && !m_timer->isActive() && nextWantedRow() >= 0)
        m_timer->start(0);
}
