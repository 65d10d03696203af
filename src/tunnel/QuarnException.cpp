/*
 * Builds the tunnel's errors and recognises the unsupported-platform one by a private flag, not by
 * its text.
 */
#include "tunnel/QuarnException.h"

using namespace Qt::StringLiterals;

QuarnException::QuarnException(const QString &message)
    : AppError(u"QuarnException: "_s + message), m_quarnMessage(message)
{
}

QuarnException QuarnException::unsupported()
{
    QuarnException absent(u"unsupported platform: iOS/Android only"_s);
    absent.m_unsupported = true;
    return absent;
}

bool QuarnException::isUnsupported(const std::exception_ptr &failure)
{
    // Rethrowing gives access to the stored exception; a null pointer or another exception type
    // ends in false.
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const QuarnException &e) {
        return e.m_unsupported;
    } catch (...) {
    }
    return false;
}
