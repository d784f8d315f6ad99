#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The questions and messages the program puts to the user, behind an interface so that tests can answer them.
class UserPrompts
{
public:
    enum class Answer
    {
        Yes,
        No,
        Cancel
    };

    virtual ~UserPrompts() = default;
    // A confirmation box with "&Oui", "&Non" and "Annuler"; "Oui" is the default, Escape answers "Annuler".
    virtual Answer Confirm(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A file-open dialog for several files, with Qt's name filters ("Description (patterns)"); the dialog shows
    // each description without its patterns. Returns the chosen files in the order the dialog reports them, none
    // when cancelled.
    virtual QStringList OpenFiles(QWidget* parent, const QStringList& nameFilters) = 0;
    // The application's error box: a stop icon and the given caption.
    virtual void ShowError(QWidget* parent, const QString& caption, const QString& text) = 0;
};
