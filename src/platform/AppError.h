#pragma once

#include <QString>
#include <exception>

// An error with a message for the user. Raised by an operation, caught by the application's general error
// handler, which shows the message in a box.
class AppError : public std::exception
{
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
