#include "FilePanel.h"

#include "platform/TColor.h"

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
    painter.setBrush(ToQColor(clBtnFace));
    painter.fillRect(rect(), ToQColor(clBtnFace));
    if (OnDrawPanel)
        OnDrawPanel(painter, m_index, rect());
}
