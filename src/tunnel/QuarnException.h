#pragma once

#include "base/AppError.h"

#include <exception>

// An error of the tunnel library or of its binding. Its text form, the one
// every log line shows, is "QuarnException: " followed by the message.
class QuarnException : public AppError
{
public:
    explicit QuarnException(const QString &message);

    QString quarnMessage() const { return m_quarnMessage; }

    // Where the tunnel library does not exist for this platform.
    static QuarnException unsupported();
    // True when `failure` is the unsupported() error.
    static bool isUnsupported(const std::exception_ptr &failure);

private:
    QString m_quarnMessage;
    bool m_unsupported = false;
};
