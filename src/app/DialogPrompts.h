#pragma once

#include "platform/UserPrompts.h"

// The prompts as real message boxes and file dialogs.
class DialogPrompts : public UserPrompts
{
public:
    Answer Confirm(QWidget* parent, const QString& caption, const QString& text) override;
    QStringList OpenFiles(QWidget* parent, const QStringList& nameFilters) override;
    void ShowError(QWidget* parent, const QString& caption, const QString& text) override;
};
