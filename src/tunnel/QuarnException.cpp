#include "tunnel/QuarnException.h"

using namespace Qt::StringLiterals;

QuarnException::QuarnException(const QString &message)
    : AppError(u"QuarnException: "_s + message), m_quarnMessage(message)
{
}

QuarnException QuarnException::unsupported()
{
    return QuarnException(u"unsupported platform: iOS/Android only"_s);
}
