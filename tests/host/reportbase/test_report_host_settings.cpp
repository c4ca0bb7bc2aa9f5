// The report settings of the host, as the base screen hands them to the engine: the reports
// folder beside the settings file or where [reports] dir says. (The background-run limit is read
// where the runs use it, in test_background_runs.)
#include "support/TempFiles.h"

#include <components/Environment.h>
#include <reportbase/ReportHostSettings.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ReportHostSettings, ReportsDirComesFromTheSettingsBesideTheirFile)
{
    TempFiles files;
    const QString ini = files.write(u"omv.ini"_s, "[environment]\nbranch=0001\n");
    Environment &env = Environment::current();
    ASSERT_TRUE(Environment::load(ini).ok());
    EXPECT_EQ(configuredReportsDir(), files.dir.filePath(u"reports"_s))
        << "the default: the folder 'reports' beside the settings file";
    env.setValue(ReportsDirKey, u"defs"_s);
    EXPECT_EQ(configuredReportsDir(), files.dir.filePath(u"defs"_s));
    env.setValue(ReportsDirKey, u"/srv/relatorios"_s);
    EXPECT_EQ(configuredReportsDir(), u"/srv/relatorios"_s);
    env.clear();
}
