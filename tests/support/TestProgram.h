#pragma once

// Included first into the one source of every test program (tests/CMakeLists.txt).
// Several tests of one area share one program, compiled as one source so the
// Qt, QCoro and standard headers are parsed once for all of them; each test
// still runs in a process of its own. The program's main() (TestProgram.cpp)
// runs the one test named by the link it was started through, or by its first
// argument: QTEST_MAIN and its kin register the test here instead of defining
// main(), with the same body Qt's macro has.

#include <QTest>

namespace heyin::testprogram {

using TestMain = int (*)(int argc, char *argv[]);

// Registers a test under the base name of its source file (tst_foo.cpp ->
// "tst_foo"), the name of its CTest test and of the link that starts it.
bool add(const char *sourceFile, TestMain main);

// main() of every test program.
int run(int argc, char *argv[]);

// After the last test function, while the application object still stands:
// as the app does on quit, the steps that were left paused (a service's
// pause woken by its deletion in cleanupTestCase) end now, not in a turn of
// the event loop that never comes; left waiting, their frames and all they
// hold would be reported as leaks.
void finishSuspendedWork();

} // namespace heyin::testprogram

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...) \
    static int heyinTestMain_##TestObject(int argc, char *argv[]) \
    { \
        TESTLIB_SELFCOVERAGE_START(#TestObject) \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        __VA_ARGS__ \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        const int heyinTestResult = QTest::qExec(&tc, argc, argv); \
        heyin::testprogram::finishSuspendedWork(); \
        return heyinTestResult; \
    } \
    [[maybe_unused]] static const bool heyinTestAdded_##TestObject = \
        heyin::testprogram::add(__FILE__, heyinTestMain_##TestObject);

// For a test that needs a main() of its own (set-up before the application
// object): `static int fooMain(int argc, char *argv[]) { ... }` then
// HEYIN_TEST_OWN_MAIN(fooMain).
#define HEYIN_TEST_OWN_MAIN(function) \
    [[maybe_unused]] static const bool heyinTestAdded_##function = heyin::testprogram::add(__FILE__, function);
