#include "DateTimeText.h"
#include "FileManager.h"
#include "FilePanel.h"
#include "MainWindow.h"
#include "controls/PreviewPanel.h"
#include "imaging/NearestStretch.h"
#include "platform/Paths.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>

namespace {
constexpr int StatusPanelCount = 5;
constexpr int StatusPanelWidth = 50;
// Room around a panel's text, and the icon square with its gaps in the first panel.
constexpr int TextPadding = 8;
constexpr int IconRoom = 16 + 4;
// The standard icon size: the 16 x 16 icon is drawn doubled before it is brought back to 16 x 16.
constexpr int StandardIconSize = 32;
constexpr int SmallIconSize = 16;
} // namespace

void MainWindow::createStatusPanels()
{
    // The panels are placed by hand from the bar's left edge, without the bar's own margins and spacing, so
    // that the first panel's drawing positions are those of the bar. What does not fit is clipped.
    for (int i = 0; i < StatusPanelCount; ++i) {
        QLabel* panel = nullptr;
        if (i == 0) {
            auto* filePanel = new FilePanel(0, fileStatusBar);
            filePanel->OnDrawPanel = [this](QPainter& canvas, int index, const QRect& rect) {
                drawStatusPanel(canvas, index, rect);
            };
            panel = filePanel;
        } else {
            panel = new QLabel(fileStatusBar);
            panel->setContentsMargins(TextPadding / 2, 0, TextPadding / 2, 0);
        }
        panel->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        panel->setFixedWidth(StatusPanelWidth);
        statusPanels.append(panel);
    }
    layoutStatusPanels();
}

void MainWindow::layoutStatusPanels()
{
    int x = 0;
    for (QLabel* panel : std::as_const(statusPanels)) {
        panel->setGeometry(x, 0, panel->width(), fileStatusBar->height());
        x += panel->width();
    }
}

void MainWindow::describePreviewedFile()
{
    const QFontMetrics metrics(font());
    const QString filename = previewPanel->Filename();
    const auto setPanel = [&](int index, const QString& text, int extra) {
        QLabel* panel = statusPanels.at(index);
        panel->setText(text);
        // The width the label needs to draw the text whole: the advance rounded up, not to the nearest pixel.
        panel->setFixedWidth(metrics.size(Qt::TextSingleLine, text).width() + extra);
    };
    setPanel(0, Paths::ExtractFileName(filename), TextPadding + IconRoom);
    setPanel(1, DateTimeText::Local(GetFileDate(filename)), TextPadding);
    setPanel(2, FormatFileSize(GetFileSize(filename)), TextPadding);
    setPanel(3,
             QStringLiteral("%1x%2x%3")
                 .arg(previewPanel->ImageWidth())
                 .arg(previewPanel->ImageHeight())
                 .arg(previewPanel->PixelFormat()),
             TextPadding);
    layoutStatusPanels();
}

void MainWindow::drawStatusPanel(QPainter& canvas, int panel, const QRect& rect)
{
    Q_UNUSED(panel)
    Q_UNUSED(rect)
    const QColor face = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);

    // The icon is looked up at every drawing; nothing is cached.
    QImage scratch(StandardIconSize, StandardIconSize, QImage::Format_RGB32);
    scratch.fill(face);
    const QIcon icon = SmallIconFor(previewPanel->Filename());
    if (!icon.isNull()) {
        const QImage small =
            icon.pixmap(QSize(SmallIconSize, SmallIconSize)).toImage().convertToFormat(QImage::Format_ARGB32);
        if (!small.isNull()) {
            // Doubled pixel for pixel, then laid over the button face.
            QImage doubled(StandardIconSize, StandardIconSize, QImage::Format_ARGB32);
            doubled.fill(Qt::transparent);
            NearestStretch::Draw(doubled, doubled.rect(), small);
            QPainter scratchPainter(&scratch);
            scratchPainter.drawImage(0, 0, doubled);
        }
    }
    QImage shown(SmallIconSize, SmallIconSize, QImage::Format_RGB32);
    NearestStretch::Draw(shown, shown.rect(), scratch);
    canvas.drawImage(2, 2, shown);

    // The name, opaque on the button face, in the bar's font.
    const QString text = statusPanels.value(0) ? statusPanels.at(0)->text() : QString();
    const QFontMetrics metrics = canvas.fontMetrics();
    const QRect textCell(22, 4, metrics.horizontalAdvance(text), metrics.height());
    canvas.fillRect(textCell, face);
    canvas.setPen(fileStatusBar->palette().color(QPalette::WindowText));
    canvas.drawText(QPoint(textCell.left(), textCell.top() + metrics.ascent()), text);
}
