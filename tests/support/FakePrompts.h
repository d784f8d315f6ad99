#pragma once

#include "platform/UserPrompts.h"

#include <QStringList>

// Answers the program's questions as the test decides and records what the user would have seen.
class FakePrompts : public UserPrompts
{
public:
    Answer answer = Answer::Cancel;
    QStringList questions;
    QStringList errors;
    QStringList captions;
    QStringList filesToChoose;
    QStringList filters;

    Answer Confirm(QWidget*, const QString& caption, const QString& text) override
    {
        captions.append(caption);
        questions.append(text);
        return answer;
    }
    QStringList OpenFiles(QWidget*, const QString& filter) override
    {
        filters.append(filter);
        return filesToChoose;
    }
    void ShowError(QWidget*, const QString& caption, const QString& text) override
    {
        captions.append(caption);
        errors.append(text);
    }
};
