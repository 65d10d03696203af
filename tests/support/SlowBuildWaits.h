#pragma once

// Compiled into every test of the sanitizer build (see tests/CMakeLists.txt):
// the instrumented app runs several times slower, so a wait that the normal
// build meets in well under Qt's default 5 s may need three times as long.
// CTest's time-outs are stretched by the same factor.

#include <QtTest/qtestcase.h>

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 15000)
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 15000)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 15000)
