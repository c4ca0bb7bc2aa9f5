// What the package exports, as the system's loader sees it (nm -D): the plain entries and the
// package unit's own names of the start, end and unit-table entries.
#include "TestSettingsFile.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(PackageExports, TheEntriesAreExportedUnderTheirNames)
{
    QProcess nm;
    nm.start(u"nm"_s, {u"-D"_s, u"--defined-only"_s, TestSettingsFile::screenPackage()});
    ASSERT_TRUE(nm.waitForFinished(30000)) << nm.errorString().toStdString();
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    const QString symbols = QString::fromUtf8(nm.readAllStandardOutput());
    for (const QString &name :
         {u"IniProc"_s, u"Initialize"_s, u"Finalize"_s, u"GetPackageInfoTable"_s,
          u"_ZN12Pkg_omv0723011PackageLoadEv"_s,   // Pkg_omv07230::PackageLoad
          u"_ZN12Pkg_omv0723013PackageUnloadEv"_s, // ...::PackageUnload
          u"_ZN12Pkg_omv0723019GetPackageInfoTableEv"_s, u"_ZN12Cli_omv0723010CriaMovPedEv"_s}) {
        const QRegularExpression line(u"^[0-9a-f]+ T %1$"_s.arg(QRegularExpression::escape(name)),
                                      QRegularExpression::MultilineOption);
        EXPECT_TRUE(line.match(symbols).hasMatch()) << name.toStdString() << " is not exported";
    }
}
