#pragma once

#include <QtTest>

// Starts a test function that needs a process or an environment of its own, set before Qt
// starts: it runs in the CTest entry that pavona_qtest_alone() makes for it, which names it
// in PAVONA_TEST_ALONE, and skips itself in its suite's entry, saying _sWhy.
#define PAVONA_RUNS_ALONE(_sWhy)                                                                   \
    do {                                                                                           \
        if (qgetenv("PAVONA_TEST_ALONE") != QTest::currentTestFunction())                          \
            QSKIP("Runs in a CTest entry of its own: " _sWhy);                                     \
    } while (false)
