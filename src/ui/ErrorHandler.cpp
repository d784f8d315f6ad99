/*
 * Keeps one program-wide pointer to the prompts and turns the exception in flight into an error
 * box. Install must come first, since without prompts a report is dropped silently.
 */
#include "ErrorHandler.h"

#include "platform/UserPrompts.h"

#include <exception>
#include <new>

namespace ErrorHandler {

namespace {
UserPrompts* g_prompts = nullptr;
}

void Install(UserPrompts* prompts)
{
    g_prompts = prompts;
}

UserPrompts* Prompts()
{
    return g_prompts;
}

QString BoxText(const QString& message)
{
    return message.endsWith(QLatin1Char('.')) ? message : message + QLatin1Char('.');
}

void ReportCurrentException(QWidget* parent)
{
    QString message;
    try {
        // Rethrows the exception being handled to sort it by type; with none active, this would
        // end the program.
        throw;
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("Mémoire insuffisante");
    } catch (const std::exception& error) {
        message = QString::fromLocal8Bit(error.what());
    } catch (...) {
        message = QStringLiteral("Erreur inconnue");
    }
    if (g_prompts)
        g_prompts->ShowError(parent, Caption, BoxText(message));
}

} // namespace ErrorHandler
