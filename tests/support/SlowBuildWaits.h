#pragma once

// Compiled into every test of the sanitizer build (see tests/CMakeLists.txt):
// the instrumented app runs several times slower, so a wait that the normal
// build meets in well under Qt's default 5 s may need three times as long,
// and twice that again while the whole suite runs beside it on a busy
// machine. CTest's time-outs and Qt Test's own limit for one test function
// are stretched alike where the tests are declared (tests/CMakeLists.txt).

#include "SlowBuild.h"

#include <QtTest/qtestcase.h>

namespace heyin::slowbuild {
inline constexpr int kDefaultWaitMs = slowBuildMs(5000) * 2;
} // namespace heyin::slowbuild

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, heyin::slowbuild::kDefaultWaitMs)
#define QTRY_VERIFY2(expr, messageExpression) \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, heyin::slowbuild::kDefaultWaitMs)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, heyin::slowbuild::kDefaultWaitMs)
