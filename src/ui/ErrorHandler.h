#pragma once

#include <QString>

class UserPrompts;
class QWidget;

// The application's general error handler: the box captioned "Quorvelle" with a stop icon. Failures the program
// expects come back as values and their callers show them here; an exception that still escapes an event handler
// (memory exhausted) is shown the same way, the rest of that handler is skipped and the program goes on.
namespace ErrorHandler {

inline const QString Caption = QStringLiteral("Quorvelle");

void Install(UserPrompts* prompts);
UserPrompts* Prompts();
// The message as the box shows it: a "." is added when it does not end with one.
QString BoxText(const QString& message);
// Shows the error that is being handled (call from a catch block).
void ReportCurrentException(QWidget* parent = nullptr);

} // namespace ErrorHandler
