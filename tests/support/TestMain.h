#pragma once

// Several test files share one program per test folder. Each file still ends with QTEST_MAIN or
// QTEST_GUILESS_MAIN; both expand through QTEST_MAIN_WRAPPER, which is redefined here to register the
// file's test instead of defining main(). The folder's program (TestMain.cpp) runs the test named by its
// first argument, the file's name without extension, so that each test keeps a process of its own.
//
// This header is part of every test's precompiled header: it comes before the test file's own
// #include of QtTest, whose include guard then keeps the redefinition below in force.

#include "support/TestMetaTypes.h"

#include <QtTest/qtest.h>

namespace QuorvelTestMain {

using Entry = int (*)(int argc, char *argv[]);

/// Registers the test of the source file @p sourceFile (its __FILE__); returns true.
bool add(const char *sourceFile, Entry entry);

/// Delivers the calls Qt queued for itself during the last test function, and the deletions they
/// ask for, before the program ends (the session bus's connection, made on first use, finishes its
/// start in one and would otherwise end as a leak); returns @p result.
int settle(int result);

} // namespace QuorvelTestMain

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                 \
    static const bool quorvelTestRegistered_##TestObject                                                    \
        = ::QuorvelTestMain::add(__FILE__, [](int argc, char *argv[]) -> int {                              \
              QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                            \
              __VA_ARGS__                                                                                   \
              TestObject tc;                                                                                \
              QTEST_SET_MAIN_SOURCE_PATH                                                                    \
              return ::QuorvelTestMain::settle(QTest::qExec(&tc, argc, argv));                              \
          });
