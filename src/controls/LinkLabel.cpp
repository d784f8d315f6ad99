#include "LinkLabel.h"

#include <QDesktopServices>
#include <QMouseEvent>

LinkLabel::LinkLabel(QWidget* owner) : QLabel(owner), m_savedFont(font())
{
    // A fresh label has no click handler of its own, so the link handler has nothing to chain to.
    m_onClick = [this] { LinkClick(); };
    m_opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

void LinkLabel::SetFocusFont(const QFont& font)
{
    m_focusFont = font;
}

void LinkLabel::SetOnClick(std::function<void()> handler)
{
    m_onClick = std::move(handler);
}

void LinkLabel::SetOpener(Opener opener)
{
    m_opener = std::move(opener);
}

void LinkLabel::Click()
{
    if (m_onClick)
        m_onClick();
}

void LinkLabel::LinkClick()
{
    // The desktop's answer is not examined: a link that cannot be opened is not reported.
    if (!m_link.isEmpty() && m_opener)
        m_opener(QUrl::fromUserInput(m_link));
}

void LinkLabel::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    // Whatever font the label has now is the one to come back to, even if the program changed it meanwhile.
    m_savedFont = font();
    setFont(m_focusFont);
    Q_EMIT OnMouseEnter(this);
}

void LinkLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    setFont(m_savedFont);
    Q_EMIT OnMouseLeave(this);
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A click is a left press and release over the label.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    if (click)
        Click();
}
