// The host's command line and its part of the settings file: which file is read, which package
// file a relative path names, and the menu captions.
#include "HostOptions.h"
#include "HostProcess.h"
#include "HostSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sets an environment variable for one scope, giving back the old value.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QString &value) : name_(name), old_(qgetenv(name))
    {
        had_ = qEnvironmentVariableIsSet(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *name_;
    QByteArray old_;
    bool had_ = false;
};

void touch(const QString &file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
}

} // namespace

TEST(HostOptions, TheSettingsFileComesFromTheCommandLineThenOmvConfigThenTheDefault)
{
    const ScopedEnv home("HOME", u"/home/usuario"_s);
    const ScopedEnv xdg("XDG_CONFIG_HOME", QString());
    const ScopedEnv config("OMV_CONFIG", QString());
    HostOptions options;
    EXPECT_EQ(options.settingsFile(), u"/home/usuario/.config/omv/omv.ini"_s);
    {
        const ScopedEnv xdgSet("XDG_CONFIG_HOME", u"/etc/xdg-user"_s);
        EXPECT_EQ(options.settingsFile(), u"/etc/xdg-user/omv/omv.ini"_s);
    }
    const ScopedEnv configSet("OMV_CONFIG", u"/srv/omv/host.ini"_s);
    EXPECT_EQ(options.settingsFile(), u"/srv/omv/host.ini"_s);
    options.configFile = u"/tmp/outro.ini"_s;
    EXPECT_EQ(options.settingsFile(), u"/tmp/outro.ini"_s);
}

TEST(HostOptions, ParsesTheOptionsAndRefusesWhatMakesNoSense)
{
    const HostCommandLine ok = HostCommandLine::parse(
        {u"omv-host"_s, u"--config"_s, u"a.ini"_s, u"--open"_s, u"OMV07230"_s, u"--dump-controls"_s,
         u"out.json"_s, u"--screenshot"_s, u"tela.png"_s, u"--quit-after-open"_s});
    ASSERT_EQ(ok.action, HostCommandLine::Action::Run) << ok.error.toStdString();
    EXPECT_EQ(ok.options.configFile, u"a.ini"_s);
    EXPECT_EQ(ok.options.openCode, u"OMV07230"_s);
    EXPECT_EQ(ok.options.dumpFile, u"out.json"_s);
    EXPECT_EQ(ok.options.screenshotFile, u"tela.png"_s);
    EXPECT_TRUE(ok.options.quitAfterOpen);

    for (const QStringList &bad : {QStringList{u"omv-host"_s, u"--open"_s},
                                   QStringList{u"omv-host"_s, u"--screenshot"_s, u"x.png"_s},
                                   QStringList{u"omv-host"_s, u"--open"_s, u"X"_s, u"sobra"_s},
                                   QStringList{u"omv-host"_s, u"--desconhecida"_s}}) {
        const HostCommandLine parsed = HostCommandLine::parse(bad);
        EXPECT_EQ(parsed.action, HostCommandLine::Action::Fail) << bad.join(u' ').toStdString();
        EXPECT_FALSE(parsed.error.isEmpty());
    }
}

TEST(HostSettings, ARelativePackagePathIsLookedForBesideTheSettingsThenInTheLibraryFolder)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(u"conf"_s);
    QDir(dir.path()).mkpath(u"lib"_s);
    const QString conf = dir.filePath(u"conf"_s);
    const QString lib = dir.filePath(u"lib"_s);
    touch(conf + u"/libambos.so"_s);
    touch(lib + u"/libambos.so"_s);
    touch(lib + u"/libsolib.so"_s);

    EXPECT_EQ(HostSettings::resolvePackagePath(u"libambos.so"_s, conf, lib),
              conf + u"/libambos.so"_s);
    EXPECT_EQ(HostSettings::resolvePackagePath(u"libsolib.so"_s, conf, lib),
              lib + u"/libsolib.so"_s);
    EXPECT_EQ(HostSettings::resolvePackagePath(u"../lib/libsolib.so"_s, conf, lib),
              lib + u"/libsolib.so"_s);
    EXPECT_EQ(HostSettings::resolvePackagePath(u"libnenhum.so"_s, conf, lib),
              conf + u"/libnenhum.so"_s)
        << "when neither holds it, the path beside the settings is what the error names";
    EXPECT_EQ(HostSettings::resolvePackagePath(u"/opt/omv/libx.so"_s, conf, lib),
              u"/opt/omv/libx.so"_s);
}

TEST(HostSettings, ReadsThePackagesWithTheirMenuCaptions)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"omv.ini"_s);
    HostProcess::writeSettings(file, {{u"packages/OMV07230"_s, u"/opt/omv/libomv07230.so"_s},
                                      {u"packages/OMV01000"_s, u"libomv01000.so"_s},
                                      {u"menu/OMV07230"_s, u"Movimentação de Pedidos"_s}});
    const HostSettingsResult result = HostSettings::read(file);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_EQ(result.packages.size(), 2);
    EXPECT_EQ(result.packages[0].code, u"OMV01000"_s);
    EXPECT_EQ(result.packages[0].caption, u"OMV01000"_s) << "no caption: the code";
    EXPECT_EQ(result.packages[0].path, dir.filePath(u"libomv01000.so"_s));
    EXPECT_EQ(result.packages[1].caption, u"Movimentação de Pedidos"_s);
    EXPECT_EQ(result.packages[1].path, u"/opt/omv/libomv07230.so"_s);

    const HostSettingsResult missing = HostSettings::read(dir.filePath(u"nada.ini"_s));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error.contains(dir.filePath(u"nada.ini"_s)));
}
