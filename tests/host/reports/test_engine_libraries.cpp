// The report engine runs without a display: its library loads the data classes of host/vcl
// (vcldata) and Qt Core, Gui and Sql, and no widget library, as a server-side run would need.
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ReportEngineLibrary, LinksNoWidgetLibrary)
{
    QProcess ldd;
    ldd.start(u"ldd"_s, {QString::fromUtf8(OMV_REPORTS_LIBRARY_FILE)});
    ASSERT_TRUE(ldd.waitForFinished(20000));
    ASSERT_EQ(ldd.exitCode(), 0) << ldd.readAllStandardError().toStdString();
    const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
    for (const QString &needed : {u"libvcldata.so"_s, u"libQt6Core"_s, u"libQt6Sql"_s})
        EXPECT_TRUE(libraries.contains(needed)) << needed.toStdString() << "\n"
                                                << libraries.toStdString();
    for (const QString &forbidden :
         {u"libQt6Widgets"_s, u"libQt6PrintSupport"_s, u"libvcl.so"_s, u"libcomponents"_s,
          u"libpickers"_s, u"libreportui"_s, u"libreportbase"_s, u"libomv07230"_s})
        EXPECT_FALSE(libraries.contains(forbidden)) << forbidden.toStdString() << "\n"
                                                    << libraries.toStdString();
}
