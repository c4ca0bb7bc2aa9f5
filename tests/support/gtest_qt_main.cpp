// GoogleTest entry for tests that need a QApplication (widgets, events, timers).
#include "SkipLog.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Where the tests find the build, the sources and the shared demo database, unless the caller
// says otherwise.
void setDefault(const char *name, const char *value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}
} // namespace

int main(int argc, char **argv)
{
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("OMV_BUILD_DIR", OMV_DEFAULT_BUILD_DIR);
    setDefault("OMV_SOURCE_DIR", OMV_DEFAULT_SOURCE_DIR);
    setDefault("OMV_TEST_DB", OMV_DEFAULT_TEST_DB);
    // Saved options of a private folder: the user's own never reach a test.
    QTemporaryDir dataDir;
    setDefault("OMV_DATA_DIR", QFile::encodeName(dataDir.path()).constData());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SkipLog);
    return RUN_ALL_TESTS();
}
