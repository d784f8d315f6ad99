#pragma once

#include "UserPrompts.h"

// The prompts as real message boxes.
class MessageBoxPrompts : public UserPrompts
{
public:
    Answer Confirm(QWidget* parent, const QString& caption, const QString& text) override;
    void ShowError(QWidget* parent, const QString& caption, const QString& text) override;
};
