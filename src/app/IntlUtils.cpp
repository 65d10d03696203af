/*
 * Accepts the engine pointer but neither reads nor keeps it.
 */
#include "app/IntlUtils.h"

void IntlUtils::initializeFromContext(QQmlEngine *)
{
}
