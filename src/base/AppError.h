#pragma once

#include <QString>
#include <stdexcept>

// The exception type of the app: carries a user-facing or log text.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Text of any exception, for log lines.
QString describeException(std::exception_ptr error);
