/*
 * Walks through all widgets below a window and compares the room each text needs with the room its
 * control leaves for it. CutTexts picks one check by the widget's class, and each check returns an
 * empty string when the text fits or a line from describe when it does not. Sizes come from the
 * widgets as they are now, so the window must have its final size, font and layout before the
 * call.
 */
#include "CutTexts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

namespace {

// A line edit's text starts this far from its contents' edges (QLineEdit's horizontal margin).
constexpr int LineEditMargin = 2;

// Gives both sizes in full, so that a failure shows whether the width or the height fell short.
QString describe(const QWidget* widget, const QString& text, const QSize& needed, const QSize& room)
{
    return QStringLiteral("%1 %2 \"%3\": needs %4 x %5, has %6 x %7")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

// Both directions must fit, and an exact match counts as fitting.
bool fits(const QSize& needed, const QSize& room)
{
    return needed.width() <= room.width() && needed.height() <= room.height();
}

// The room a check box, radio button or push button gives its label, from its style.
QRect buttonContents(const QAbstractButton* button, QStyle::SubElement element)
{
    // initFrom copies only what all widgets share, such as the rectangle, state and font metrics.
    // Text and icon are filled in by hand, since a style may use them to place the contents.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        // A style may draw a frame around default buttons, which leaves less room inside, so these
        // flags must be set before the rectangle is asked for.
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
    }
    return button->style()->subElementRect(element, &option, button);
}

// Serves check boxes and radio buttons alike; the caller passes the style element that fits the
// class.
QString checkButton(const QAbstractButton* button, QStyle::SubElement element)
{
    const QString text = button->text();
    // With this flag the ampersand of a shortcut takes no room: "&Open" is measured as "Open".
    const QSize needed = button->fontMetrics().size(Qt::TextShowMnemonic, text);
    QSize room = buttonContents(button, element).size();
    // A check box's text may use the whole height of the control.
    room.setHeight(qMax(room.height(), button->height()));
    return fits(needed, room) ? QString() : describe(button, text, needed, room);
}

QString checkPushButton(const QPushButton* button)
{
    const QString text = button->text();
    QSize needed = button->fontMetrics().size(Qt::TextShowMnemonic, text);
    // The icon shares the contents with the text, so its width and a gap of 4 pixels are added: a
    // 16-pixel icon asks for 20 more.
    if (!button->icon().isNull())
        needed.rwidth() += button->iconSize().width() + 4;
    const QSize room = buttonContents(button, QStyle::SE_PushButtonContents).size();
    return fits(needed, room) ? QString() : describe(button, text, needed, room);
}

QString checkToolButton(const QToolButton* button)
{
    // In this style the text is not painted, so it cannot be cut.
    if (button->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return {};
    // A tool button's size hint is its icon, its text and its style's margins, nothing more; its text needs the
    // height of a line.
    const QSize needed(button->sizeHint().width(), button->fontMetrics().height());
    return fits(needed, button->size()) ? QString() : describe(button, button->text(), needed, button->size());
}

QString checkLabel(const QLabel* label)
{
    const QString text = label->text();
    if (label->wordWrap()) {
        // Wrapped text adapts to the width it gets, so the label's own width is taken as needed
        // and only the height can fall short.
        const int height = label->heightForWidth(label->width());
        const QSize needed(label->width(), height);
        return fits(needed, label->size()) ? QString() : describe(label, text, needed, label->size());
    }
    // The text's own size with the label's margins, indent and frame.
    const QSize needed = label->sizeHint();
    return fits(needed, label->size()) ? QString() : describe(label, text, needed, label->size());
}

// Asks the style where it puts the title and tests that place against the box. A title of a
// fitting size still fails if it sticks out at an edge.
QString checkGroupBox(const QGroupBox* box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // The check box stands beside the title and shifts it, so leaving it out would give the wrong
    // place.
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    return box->rect().contains(title) ? QString() : describe(box, box->title(), title.size(), box->size());
}

QString checkLineEdit(const QLineEdit* edit)
{
    // The text as shown, which for a password field is the row of mask characters and not what was
    // typed.
    const QString text = edit->displayText();
    const QMargins margins = edit->textMargins();
    // A text 40 pixels wide needs 44 with the margin on both sides, and more if the field has text
    // margins of its own.
    const QSize needed(edit->fontMetrics().horizontalAdvance(text) + 2 * LineEditMargin + margins.left() +
                           margins.right(),
                       edit->fontMetrics().height());
    QStyleOptionFrame option;
    option.initFrom(edit);
    // A field without a frame gets width 0; otherwise the style would take off a border that is
    // not painted.
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QSize room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).size();
    return fits(needed, room) ? QString() : describe(edit, text, needed, room);
}

} // namespace

QStringList CutTexts(const QWidget* window)
{
    QStringList cut;
    const auto add = [&cut](const QString& problem) {
        if (!problem.isEmpty())
            cut.append(problem);
    };
    // The search goes down through all levels, so the line edit inside a spin box is reached like
    // any other. The window itself is not among the results.
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        // Asks whether the widget would show if the window did, so a window that has not been
        // shown yet can be checked, while hidden controls and pages are passed over.
        if (!widget->isVisibleTo(window))
            continue;
        // Each widget gets at most one check, and one without text is skipped because there is
        // nothing to cut. Classes not named in this chain are ignored.
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (!label->text().isEmpty())
                add(checkLabel(label));
        } else if (const auto* check = qobject_cast<const QCheckBox*>(widget)) {
            if (!check->text().isEmpty())
                add(checkButton(check, QStyle::SE_CheckBoxContents));
        } else if (const auto* radio = qobject_cast<const QRadioButton*>(widget)) {
            if (!radio->text().isEmpty())
                add(checkButton(radio, QStyle::SE_RadioButtonContents));
        } else if (const auto* push = qobject_cast<const QPushButton*>(widget)) {
            if (!push->text().isEmpty())
                add(checkPushButton(push));
        } else if (const auto* tool = qobject_cast<const QToolButton*>(widget)) {
            if (!tool->text().isEmpty())
                add(checkToolButton(tool));
        } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
            if (!box->title().isEmpty())
                add(checkGroupBox(box));
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            if (!edit->displayText().isEmpty())
                add(checkLineEdit(edit));
        }
    }
    return cut;
}
