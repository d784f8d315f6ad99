#include "FilePanel.h"

#include <QGuiApplication>
#include <QPainter>

FilePanel::FilePanel(int index, QWidget* parent) : QLabel(parent), m_index(index)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FilePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The canvas as the owner gets it: the panel's font and a button-face background.
    painter.setFont(font());
    const QColor face = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
    painter.setBrush(face);
    painter.fillRect(rect(), face);
    if (OnDrawPanel)
        OnDrawPanel(painter, m_index, rect());
}
