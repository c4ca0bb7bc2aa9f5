#pragma once
// For a test that needs a server (PostgreSQL, the application server) and could not get one:
// outside CI the test is skipped with the reason; under CI (the CI variable set) it fails, so a
// server that cannot start never passes unnoticed. Use it in the test body (it returns).
#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

inline bool runningUnderCi()
{
    return qEnvironmentVariableIsSet("CI");
}

#define OMV_SKIP_OR_FAIL(reason)                                                                   \
    do {                                                                                           \
        const std::string omvWhyNot = QString(reason).toStdString();                              \
        if (runningUnderCi()) {                                                                    \
            GTEST_FAIL() << "server not available under CI: " << omvWhyNot;                      \
        } else {                                                                                   \
            GTEST_SKIP() << omvWhyNot;                                                             \
        }                                                                                          \
    } while (false)
