/*
 * Writes an INI file into a temporary folder that lives as long as the object, and finds the built
 * package through the environment. The constructor fills in the demo values through set(), which
 * can be called again later to add or replace keys.
 */
#include "TestSettingsFile.h"

#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Overrides are appended after the defaults and written in list order, so an override of
// server/port with 9000 replaces 8211.
TestSettingsFile::TestSettingsFile(bool perBranch, const Values &overrides)
{
    EXPECT_TRUE(dir_.isValid());
    path_ = dir_.filePath(u"omv.ini"_s);
    const QString testDb = qEnvironmentVariable("OMV_TEST_DB");
    Values values = {
        {u"environment/branch"_s, u"0001"_s},
        {u"environment/branchName"_s, u"MATRIZ SÃO PAULO"_s},
        {u"environment/perBranch"_s, perBranch},
        {u"server/url"_s, u"127.0.0.1"_s},
        {u"server/port"_s, 8211},
        {u"pictures/product"_s, u"9.99.999;0;_"_s},
        // opened only when a query needs it
        {u"database/path"_s, testDb.isEmpty() ? dir_.filePath(u"demo.db"_s) : testDb},
    };
    set(values + overrides);
}

void TestSettingsFile::set(const Values &values)
{
    QSettings settings(path_, QSettings::IniFormat);
    for (const auto &[key, value] : values)
        settings.setValue(key, value);
    // Forces the write to disk now, so that status() covers it.
    settings.sync();
    EXPECT_EQ(settings.status(), QSettings::NoError) << path_.toStdString();
}

QString TestSettingsFile::buildDir()
{
    return qEnvironmentVariable("OMV_BUILD_DIR");
}

QString TestSettingsFile::screenPackage()
{
    return QDir(buildDir()).absoluteFilePath(u"lib/libomv07230.so"_s);
}
