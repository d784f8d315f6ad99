#pragma once

#include <QString>
#include <functional>

class UserPrompts;
class QWidget;

// The application's general error handler: an error that escapes an event handler is shown in a box captioned
// "Quorvelle" with a stop icon, the rest of that handler is skipped and the program goes on.
namespace ErrorHandler {

inline const QString Caption = QStringLiteral("Quorvelle");

void Install(UserPrompts* prompts);
UserPrompts* Prompts();
// The message as the box shows it: a "." is added when it does not end with one.
QString BoxText(const QString& message);
// Shows the error that is being handled (call from a catch block).
void ReportCurrentException(QWidget* parent = nullptr);
// Runs a handler's body; an error it raises is reported and the body is left.
void Guard(QWidget* parent, const std::function<void()>& body);

} // namespace ErrorHandler
