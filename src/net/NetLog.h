#pragma once

#include <QLoggingCategory>

// The REST client's own lines, one per request among them: debug messages,
// off unless turned on (QT_LOGGING_RULES="heyin.net.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcNet)
