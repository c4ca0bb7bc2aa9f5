// omv-host as a process over fixture packages: its settings-file errors, a package that fails to
// load, and running off-screen by itself.
#include "HostProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QString fixture(const char *name)
{
    return QDir(QString::fromUtf8(OMV_FIXTURE_DIR))
        .absoluteFilePath(u"lib%1.so"_s.arg(QString::fromLatin1(name)));
}

const QList<std::pair<QString, QVariant>> environment = {
    {u"environment/branch"_s, u"0001"_s}, {u"environment/branchName"_s, u"MATRIZ"_s},
    {u"environment/perBranch"_s, false},  {u"pictures/product"_s, u"9.99.999;0;_"_s},
    {u"database/path"_s, u"demo.db"_s}, // opened only when a query needs it
};

// Writes omv.ini in dir with the environment and the given packages; returns its path.
QString settingsWith(const QTemporaryDir &dir, const QList<std::pair<QString, QVariant>> &packages)
{
    const QString file = dir.filePath(u"omv.ini"_s);
    HostProcess::writeSettings(file, environment + packages);
    return file;
}

struct HostErrorCase
{
    const char *name;
    // Builds the command line in dir.
    std::function<QStringList(const QTemporaryDir &dir)> arguments;
    int exitCode;
    const char *inMessage; // "%DIR%" stands for the temporary folder
};

void PrintTo(const HostErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class HostErrors : public ::testing::TestWithParam<HostErrorCase>
{
};

} // namespace

TEST_P(HostErrors, AreToldClearlyAndEndTheRun)
{
    const HostErrorCase &c = GetParam();
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const HostRun run = HostProcess::run(c.arguments(dir));
    EXPECT_FALSE(run.crashed) << run.standardError.toStdString();
    EXPECT_EQ(run.exitCode, c.exitCode) << run.standardError.toStdString();
    const QString expected = QString::fromUtf8(c.inMessage).replace(u"%DIR%"_s, dir.path());
    EXPECT_TRUE(run.standardError.contains(expected))
        << "expected: " << expected.toStdString() << "\ngot: " << run.standardError.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    OmvHost, HostErrors,
    ::testing::Values(
        HostErrorCase{"MissingSettingsFile",
                      [](const QTemporaryDir &d) {
                          return QStringList{u"--config"_s, d.filePath(u"nada.ini"_s), u"--open"_s,
                                             u"OMV07230"_s, u"--quit-after-open"_s};
                      },
                      2, "'%DIR%/nada.ini' não encontrado"},
        HostErrorCase{"UnreadableSettingsFile",
                      [](const QTemporaryDir &d) {
                          // a folder where the file should be
                          QDir(d.path()).mkdir(u"pasta.ini"_s);
                          return QStringList{u"--config"_s, d.filePath(u"pasta.ini"_s)};
                      },
                      2, "'%DIR%/pasta.ini'"},
        HostErrorCase{"PasswordInTheSettingsFile",
                      [](const QTemporaryDir &d) {
                          return QStringList{
                              u"--config"_s,
                              settingsWith(d, {{u"database/password"_s, u"segredo"_s}}),
                              u"--open"_s, u"OMV07230"_s, u"--quit-after-open"_s};
                      },
                      2, "chave database/password"},
        HostErrorCase{"PackageFileMissing",
                      [](const QTemporaryDir &d) {
                          return QStringList{
                              u"--config"_s,
                              settingsWith(d, {{u"packages/OMV07230"_s, u"libnada.so"_s}}),
                              u"--open"_s, u"OMV07230"_s, u"--quit-after-open"_s};
                      },
                      1, "Pacote '%DIR%/libnada.so' não encontrado."},
        HostErrorCase{"PackageWithoutIniProc",
                      [](const QTemporaryDir &d) {
                          return QStringList{
                              u"--config"_s,
                              settingsWith(d, {{u"packages/FIX"_s, fixture("fixture_no_iniproc")}}),
                              u"--open"_s, u"FIX"_s, u"--quit-after-open"_s};
                      },
                      1, "não exporta a entrada 'IniProc'"},
        HostErrorCase{"CodeNotConfigured",
                      [](const QTemporaryDir &d) {
                          return QStringList{u"--config"_s, settingsWith(d, {}), u"--open"_s,
                                             u"OMV99999"_s, u"--quit-after-open"_s};
                      },
                      1, "O módulo 'OMV99999' não está configurado"},
        HostErrorCase{"PackageOpensNoScreen",
                      [](const QTemporaryDir &d) {
                          return QStringList{
                              u"--config"_s,
                              settingsWith(d, {{u"packages/FIX"_s, fixture("fixture_whole")}}),
                              u"--open"_s, u"FIX"_s, u"--quit-after-open"_s};
                      },
                      1, "O módulo 'FIX' não abriu nenhuma tela."},
        HostErrorCase{"QuitWithoutOpen",
                      [](const QTemporaryDir &) { return QStringList{u"--quit-after-open"_s}; }, 64,
                      "--quit-after-open exige --open"}),
    [](const ::testing::TestParamInfo<HostErrorCase> &info) {
        return std::string(info.param.name);
    });

TEST(OmvHost, ReadsTheSettingsFileNamedByOmvConfigAndRunsOffScreenByItself)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = settingsWith(dir, {{u"packages/FIX"_s, fixture("fixture_whole")}});
    const QString dump = dir.filePath(u"controls.json"_s);
    QProcessEnvironment extra;
    extra.insert(u"OMV_CONFIG"_s, settings);
    // No display and no platform chosen: the host must go off-screen rather than fail to start.
    const HostRun run = HostProcess::run(
        {u"--open"_s, u"FIX"_s, u"--dump-controls"_s, dump, u"--quit-after-open"_s}, true, extra);
    EXPECT_FALSE(run.crashed) << run.standardError.toStdString();
    // The fixture's IniProc opens no screen: the host says so, and its last dump shows none.
    EXPECT_EQ(run.exitCode, 1) << run.standardError.toStdString();
    EXPECT_FALSE(run.standardError.contains(u"could not connect to display"_s))
        << run.standardError.toStdString();
    QFile file(dump);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no dump written before quitting";
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_TRUE(json.value(u"screen"_s).isNull());
    EXPECT_TRUE(json.value(u"controls"_s).isArray());
}
