#pragma once

#include <QFont>
#include <QLabel>
#include <QUrl>

#include <functional>

// A label that behaves as a hyperlink: while the pointer is over it, it shows FocusFont; a click opens Link with
// the desktop's handler for it. A click handler set later with SetOnClick replaces the link handler.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    using Opener = std::function<void(const QUrl&)>;

    explicit LinkLabel(QWidget* owner = nullptr);

    QFont FocusFont() const { return m_focusFont; }
    // Copies the font's attributes; the label never shares a font with its caller.
    void SetFocusFont(const QFont& font);
    QString Link() const { return m_link; }
    void SetLink(const QString& link) { m_link = link; }

    // The one click handler; the link handler until replaced.
    void SetOnClick(std::function<void()> handler);
    // How links reach the desktop (QDesktopServices by default); tests replace it.
    void SetOpener(Opener opener);
    // What a click does.
    void Click();

Q_SIGNALS:
    // Sent after the focus font is shown.
    void OnMouseEnter(QObject* sender);
    // Sent after the normal font is back.
    void OnMouseLeave(QObject* sender);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void LinkClick();

    QFont m_focusFont;
    QFont m_savedFont;
    QString m_link;
    std::function<void()> m_onClick;
    Opener m_opener;
    bool m_pressed = false;
};
