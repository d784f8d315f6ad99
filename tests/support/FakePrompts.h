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
    QList<QStringList> filters;

    Answer Confirm(QWidget*, const QString& caption, const QString& text) override
    {
        captions.append(caption);
        questions.append(text);
        return answer;
    }
    QStringList OpenFiles(QWidget*, const QStringList& nameFilters) override
    {
        filters.append(nameFilters);
        return filesToChoose;
    }
    void ShowError(QWidget*, const QString& caption, const QString& text) override
    {
        captions.append(caption);
        errors.append(text);
    }
};
