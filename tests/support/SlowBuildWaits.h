#pragma once

// Compiled into every test of the sanitizer build (see tests/CMakeLists.txt):
// the instrumented app runs several times slower, so a wait that the normal
// build meets in well under Qt's default 5 s may need three times as long.
// CTest's time-outs are stretched by the same factor, and so is Qt Test's
// own limit for one test function (5 minutes unless set).

#include <QtCore/qglobal.h>
#include <QtTest/qtestcase.h>

namespace heyin::slowbuild {
// Set before main(): Qt Test reads it once, when the first function starts.
inline const bool functionTimeoutStretched = [] {
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "900000");
    return true;
}();
} // namespace heyin::slowbuild

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 15000)
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 15000)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 15000)
