#pragma once

#include "platform/UserPrompts.h"

// The prompts as real message boxes and file dialogs.
class DialogPrompts : public UserPrompts
{
public:
    Answer Confirm(QWidget* parent, const QString& caption, const QString& text) override;
    QStringList OpenFiles(QWidget* parent, const QString& filter) override;
    void ShowError(QWidget* parent, const QString& caption, const QString& text) override;

    // The classic filter as Qt name filters: each description followed by its patterns in parentheses, which
    // the dialog hides, so the user reads the descriptions as they stand. Patterns match either letter case.
    static QStringList NameFilters(const QString& filter);
};
