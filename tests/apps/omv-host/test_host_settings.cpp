// The host's command line and its part of the settings file: which file is read, which package
// file a relative path names, and the menu captions.
#include "HostOptions.h"
#include "HostProcess.h"
#include "HostSettings.h"
#include "KnownSettings.h"
#include "support/TempFiles.h"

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
    // A null `value` unsets the variable, while an empty but non-null one sets it to an empty
    // string.
    ScopedEnv(const char *name, const QString &value) : name_(name), old_(qgetenv(name))
    {
        // qgetenv returns an empty array both for an unset variable and for an empty one, so this
        // flag tells them apart for the destructor. It has to be read before the variable is
        // changed below.
        had_ = qEnvironmentVariableIsSet(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    // Objects in nested scopes are destroyed in reverse order, so each gives back the value that
    // the one outside it had set.
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after someone else had set it.
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    // Kept as a pointer, not copied: the name must outlive the object, as the string literals used
    // here do.
    const char *name_;
    QByteArray old_;
    bool had_ = false;
};

// Opening for writing creates an empty file, or empties an existing one, but doesn't create
// missing folders. The ASSERT leaves just this helper; the calling test goes on, marked as failed.
void touch(const QString &file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
}

} // namespace

// Goes from the weakest source to the strongest and leaves the earlier ones in force where it can,
// so each step shows that the new source wins over those below it.
TEST(HostOptions, TheSettingsFileComesFromTheCommandLineThenOmvConfigThenTheDefault)
{
    const ScopedEnv home("HOME", u"/home/usuario"_s);
    // A null QString means unset, which keeps the variables of the machine running the test out of
    // the result.
    const ScopedEnv xdg("XDG_CONFIG_HOME", QString());
    const ScopedEnv config("OMV_CONFIG", QString());
    HostOptions options;
    EXPECT_EQ(options.settingsFile(), u"/home/usuario/.config/omv/omv.ini"_s);
    {
        // The inner scope ends before OMV_CONFIG is tried, so XDG_CONFIG_HOME is unset again from
        // there on.
        const ScopedEnv xdgSet("XDG_CONFIG_HOME", u"/etc/xdg-user"_s);
        EXPECT_EQ(options.settingsFile(), u"/etc/xdg-user/omv/omv.ini"_s);
    }
    const ScopedEnv configSet("OMV_CONFIG", u"/srv/omv/host.ini"_s);
    EXPECT_EQ(options.settingsFile(), u"/srv/omv/host.ini"_s);
    // OMV_CONFIG is still set at this point, so the result shows the command line winning over it.
    options.configFile = u"/tmp/outro.ini"_s;
    EXPECT_EQ(options.settingsFile(), u"/tmp/outro.ini"_s);
}

// An installed host brings /etc/omv/omv.ini: it serves while the user has no file of their own.
TEST(HostOptions, TheMachinesSettingsServeUntilTheUserHasOwnFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Moves the user's settings into the temporary folder, so that a real omv.ini in the home of
    // whoever runs the test plays no part.
    const ScopedEnv xdg("XDG_CONFIG_HOME", dir.filePath(u"config"_s));
    const QString userFile = dir.filePath(u"config/omv/omv.ini"_s);
    const QString systemFile = dir.filePath(u"etc-omv.ini"_s);

    // The three calls take the files in order: with neither present the user's path is returned,
    // with the system file alone that one is, and with both the user's is again.
    EXPECT_EQ(HostOptions::defaultSettingsFile(systemFile), userFile) << "neither exists";
    touch(systemFile);
    EXPECT_EQ(HostOptions::defaultSettingsFile(systemFile), systemFile);
    // touch doesn't create folders, so the path has to exist before the user's file is made.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"config/omv"_s)));
    touch(userFile);
    EXPECT_EQ(HostOptions::defaultSettingsFile(systemFile), userFile);
    EXPECT_EQ(HostOptions::systemSettingsFile(), u"/etc/omv/omv.ini"_s);
}

TEST(HostOptions, ParsesTheOptionsAndRefusesWhatMakesNoSense)
{
    // The list begins with the program name, as argv does; parse expects it there, and so do the
    // other lists in these tests.
    const HostCommandLine ok = HostCommandLine::parse(
        {u"omv-host"_s, u"--config"_s, u"a.ini"_s, u"--open"_s, u"OMV07230"_s, u"--dump-controls"_s,
         u"out.json"_s, u"--screenshot"_s, u"tela.png"_s, u"--quit-after-open"_s});
    ASSERT_EQ(ok.action, HostCommandLine::Action::Run) << ok.error.toStdString();
    EXPECT_EQ(ok.options.configFile, u"a.ini"_s);
    EXPECT_EQ(ok.options.openCode, u"OMV07230"_s);
    EXPECT_EQ(ok.options.dumpFile, u"out.json"_s);
    EXPECT_EQ(ok.options.screenshotFile, u"tela.png"_s);
    EXPECT_TRUE(ok.options.quitAfterOpen);

    // In order: an option without its value, a screenshot without a screen to open, a leftover
    // argument and an unknown option. The wording of the messages is left to
    // HostCommandLineErrors.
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
    // The expected path has no "..", so the result must come back normalised:
    // conf/../lib/libsolib.so becomes lib/libsolib.so.
    EXPECT_EQ(HostSettings::resolvePackagePath(u"../lib/libsolib.so"_s, conf, lib),
              lib + u"/libsolib.so"_s);
    EXPECT_EQ(HostSettings::resolvePackagePath(u"libnenhum.so"_s, conf, lib),
              conf + u"/libnenhum.so"_s)
        << "when neither holds it, the path beside the settings is what the error names";
    // An absolute path comes back unchanged and is not looked for in either folder.
    EXPECT_EQ(HostSettings::resolvePackagePath(u"/opt/omv/libx.so"_s, conf, lib),
              u"/opt/omv/libx.so"_s);
}

TEST(HostSettings, ReadsThePackagesWithTheirMenuCaptions)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"omv.ini"_s);
    // OMV07230 is written first but is expected second below: the packages come back ordered by
    // code, not in the order given here.
    HostProcess::writeSettings(file, {{u"packages/OMV07230"_s, u"/opt/omv/libomv07230.so"_s},
                                      {u"packages/OMV01000"_s, u"libomv01000.so"_s},
                                      {u"menu/OMV07230"_s, u"Movimentação de Pedidos"_s}});
    const HostSettingsResult result = HostSettings::read(file);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_EQ(result.packages.size(), 2);
    EXPECT_EQ(result.packages[0].code, u"OMV01000"_s);
    EXPECT_EQ(result.packages[0].caption, u"OMV01000"_s) << "no caption: the code";
    // No such library is created, so the path is the fallback beside the settings file; reading
    // the settings doesn't require the package to exist.
    EXPECT_EQ(result.packages[0].path, dir.filePath(u"libomv01000.so"_s));
    EXPECT_EQ(result.packages[1].caption, u"Movimentação de Pedidos"_s);
    EXPECT_EQ(result.packages[1].path, u"/opt/omv/libomv07230.so"_s);

    // A missing file is an error that names the path, rather than an empty list of packages.
    const HostSettingsResult missing = HostSettings::read(dir.filePath(u"nada.ini"_s));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error.contains(dir.filePath(u"nada.ini"_s)));
}

// Shared by two suites: HostCommandLineErrors puts just the program name before `arguments`, while
// BatchCommandLineErrors puts a partial batch line there.
struct CommandLineErrorCase
{
    const char *name;
    QStringList arguments; // after the program name
    // A UTF-16 literal, so the accented letters don't depend on the narrow character set;
    // fromUtf16 reads it up to its terminating zero.
    const char16_t *error;
};

void PrintTo(const CommandLineErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class HostCommandLineErrors : public ::testing::TestWithParam<CommandLineErrorCase>
{
};

TEST_P(HostCommandLineErrors, AreToldInPortuguese)
{
    const CommandLineErrorCase &c = GetParam();
    const HostCommandLine parsed = HostCommandLine::parse(QStringList{u"omv-host"_s} + c.arguments);
    EXPECT_EQ(parsed.action, HostCommandLine::Action::Fail);
    // The whole sentence is compared, so any change to the wording, even to its final full stop,
    // has to be made here too.
    EXPECT_EQ(parsed.error, QString::fromUtf16(c.error));
    EXPECT_TRUE(parsed.helpText.startsWith(u"Uso: omv-host"_s));
}

// Two rows fix how values are told from options. In --open X --dump-controls --quit-after-open,
// the last word is not swallowed as the dump file, so --dump-controls is reported as lacking a
// value. An empty value after the equals sign, as in --config=, counts as missing too. A flag
// refuses a value even when it is 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostCommandLineErrors,
    ::testing::Values(
        CommandLineErrorCase{
            "UnknownOption", {u"--desconhecida"_s}, u"Opção desconhecida: --desconhecida."},
        CommandLineErrorCase{"MissingValue", {u"--open"_s}, u"A opção --open precisa de um valor."},
        CommandLineErrorCase{"OptionWhereAValueIsExpected",
                             {u"--open"_s, u"X"_s, u"--dump-controls"_s, u"--quit-after-open"_s},
                             u"A opção --dump-controls precisa de um valor."},
        CommandLineErrorCase{
            "EmptyValue", {u"--config="_s}, u"A opção --config precisa de um valor."},
        CommandLineErrorCase{"Repeated",
                             {u"--open"_s, u"A"_s, u"--open"_s, u"B"_s},
                             u"A opção --open foi dada mais de uma vez."},
        CommandLineErrorCase{"FlagWithAValue",
                             {u"--quit-after-open=1"_s},
                             u"A opção --quit-after-open não leva valor."},
        CommandLineErrorCase{
            "Positional", {u"--open"_s, u"X"_s, u"sobra"_s}, u"Argumento inesperado: 'sobra'."}),
    [](const ::testing::TestParamInfo<CommandLineErrorCase> &info) { return info.param.name; });

TEST(HostOptions, ABatchOptionMakesItOneBatchRunInTheOrderGiven)
{
    // The --pick stands between two --set options, and --report uses the equals form, so the line
    // mixes the kinds and the spellings on purpose.
    const HostCommandLine parsed = HostCommandLine::parse(
        {u"omv-host"_s, u"--config"_s, u"a.ini"_s, u"--set"_s, u"medProdIni=101001"_s,
         u"--open"_s, u"OMV07230"_s, u"--pick"_s, u"sbtCliente=000002,000001"_s, u"--set"_s,
         u"rbtLCliente=true"_s, u"--report=Resumo"_s, u"--save-as"_s, u"r.csv"_s});
    // A batch line has its own action, and its values are read from parsed.batch, including
    // --config and --open, which a screen run puts in parsed.options.
    ASSERT_EQ(parsed.action, HostCommandLine::Action::RunBatch) << parsed.error.toStdString();
    EXPECT_TRUE(parsed.batchMode);
    const BatchCommandLine &batch = parsed.batch;
    EXPECT_EQ(batch.config, u"a.ini"_s);
    EXPECT_EQ(batch.open, u"OMV07230"_s);
    ASSERT_EQ(batch.sets.size(), 2);
    // The text is split at the equals sign into control and value. The extra parentheses are
    // needed because the preprocessor would otherwise take the commas inside the template
    // arguments and the braces as separators of macro arguments.
    EXPECT_EQ(batch.sets[0], (QPair<QString, QString>{u"medProdIni"_s, u"101001"_s}));
    EXPECT_EQ(batch.sets[1], (QPair<QString, QString>{u"rbtLCliente"_s, u"true"_s}));
    ASSERT_EQ(batch.picks.size(), 1);
    EXPECT_EQ(batch.picks[0].button, u"sbtCliente"_s);
    // The keys are split at the comma and stay in the order typed, 000002 before 000001, not
    // sorted.
    EXPECT_EQ(batch.picks[0].keys, (QStringList{u"000002"_s, u"000001"_s}));
    EXPECT_EQ(batch.report, u"Resumo"_s);
    // No format was given: r.csv alone selects Csv.
    EXPECT_EQ(batch.format, ReportFileFormat::Csv) << "from the extension";
}

// A batch line that fails is the batch run's failure (exit 2, without the usage), whatever failed.
class BatchCommandLineErrors : public ::testing::TestWithParam<CommandLineErrorCase>
{
};

TEST_P(BatchCommandLineErrors, AreTheBatchRunsAndToldInPortuguese)
{
    const CommandLineErrorCase &c = GetParam();
    // --open and --save-as are present in each case, so the line is already a batch line before
    // the case's own arguments are added; what fails is then one of those, or the missing report.
    const HostCommandLine parsed = HostCommandLine::parse(
        QStringList{u"omv-host"_s, u"--open"_s, u"OMV07230"_s, u"--save-as"_s, u"r.pdf"_s} +
        c.arguments);
    EXPECT_EQ(parsed.action, HostCommandLine::Action::Fail);
    EXPECT_TRUE(parsed.batchMode);
    EXPECT_EQ(parsed.error, QString::fromUtf16(c.error));
}

// --screenshot is a known option outside batch mode, so it gets its own message rather than the
// one for unknown options. In --report --set a=1 the word --set is not taken as the report's
// title. NoReport already has --open and --save-as from the test body, yet its message names all
// three required options.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchCommandLineErrors,
    ::testing::Values(
        CommandLineErrorCase{"ScreenOnlyOption",
                             {u"--report"_s, u"R"_s, u"--screenshot"_s, u"t.png"_s},
                             u"A opção --screenshot não vale no modo em lote."},
        CommandLineErrorCase{"RepeatedReport",
                             {u"--report"_s, u"R"_s, u"--report"_s, u"S"_s},
                             u"A opção --report foi dada mais de uma vez."},
        CommandLineErrorCase{"UnknownOption",
                             {u"--report"_s, u"R"_s, u"--relatorio"_s, u"S"_s},
                             u"Opção desconhecida: --relatorio."},
        CommandLineErrorCase{"OptionWhereAValueIsExpected",
                             {u"--report"_s, u"--set"_s, u"a=1"_s},
                             u"A opção --report precisa de um valor."},
        CommandLineErrorCase{"NoReport",
                             {u"--set"_s, u"a=1"_s},
                             u"O modo em lote exige --open CÓDIGO, --report TÍTULO e --save-as "
                             u"ARQUIVO."}),
    [](const ::testing::TestParamInfo<CommandLineErrorCase> &info) { return info.param.name; });

// Neither option here belongs to batch mode, so the action stays Run; --open alone doesn't make a
// batch line.
TEST(HostOptions, TakesValuesAfterAnEqualsSign)
{
    const HostCommandLine parsed =
        HostCommandLine::parse({u"omv-host"_s, u"--config=a.ini"_s, u"--open=OMV07230"_s});
    ASSERT_EQ(parsed.action, HostCommandLine::Action::Run) << parsed.error.toStdString();
    EXPECT_EQ(parsed.options.configFile, u"a.ini"_s);
    EXPECT_EQ(parsed.options.openCode, u"OMV07230"_s);
}

// The content of one settings file and a part of the message expected for it.
struct KnownSettingsCase
{
    const char *name;
    // Written to the file as it stands, so a case can hold keys outside any section or in the
    // wrong case.
    QByteArray content;
    const char16_t *problem; // empty: the file passes
};

void PrintTo(const KnownSettingsCase &c, std::ostream *os)
{
    *os << c.name;
}

class KnownSettingsCheck : public ::testing::TestWithParam<KnownSettingsCase>
{
};

TEST_P(KnownSettingsCheck, ReportsWhatTheSystemDoesNotRead)
{
    const KnownSettingsCase &c = GetParam();
    TempFiles files;
    const QString file = files.write(u"omv.ini"_s, c.content);
    const QString message = KnownSettings::check(file);
    const QString problem = QString::fromUtf16(c.problem);
    // The passing case has to be handled apart: any string contains the empty one, so the check at
    // the end would hold whatever the message said.
    if (problem.isEmpty()) {
        EXPECT_EQ(message, QString());
        return;
    }
    EXPECT_TRUE(message.startsWith(u"O arquivo de configurações '%1'"_s.arg(file)))
        << message.toStdString();
    // Looks for a part of the message, since the text around it carries the file's path; a case
    // with two problems spells out both, joined by "; ".
    EXPECT_TRUE(message.contains(problem)) << message.toStdString();
}

// Names are matched with their case: Driver, branchname and [Database] are unknown, and the
// message suggests the known spelling that differs in case alone. Keys are checked per section, so
// path passes in [database] but not in [replica]. In [packages] the keys are package codes, which
// is why OUTRA passes beside OMV07230. A key above the first section header gets a message of its
// own, though driver is a known name elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Cases, KnownSettingsCheck,
    ::testing::Values(
        KnownSettingsCase{"EveryKnownKey",
                          "[environment]\nbranch=0001\nbranchName=X\nperBranch=false\n"
                          "[server]\nurl=127.0.0.1\nport=8211\n"
                          "[pictures]\nproduct=\"9.99.999;0;_\"\ncpf=\"0;0;_\"\ncnpj=\"0;0;_\"\n"
                          "[database]\ndriver=QPSQL\npath=a\nhost=h\nport=1\nname=n\nuser=u\n"
                          "passwordFile=p\nconnectTimeout=5\nstatementTimeout=60\n"
                          "[replica]\ndriver=QPSQL\nhost=h\nport=1\nname=n\nuser=u\n"
                          "passwordFile=p\nconnectTimeout=5\nstatementTimeout=60\n"
                          "maxLagSeconds=30\n"
                          "[packages]\nOMV07230=lib.so\nOUTRA=lib2.so\n[menu]\nOMV07230=Tela\n",
                          u""},
        KnownSettingsCase{"KeyInTheWrongCase", "[database]\nDriver=QPSQL\n",
                          u"chave desconhecida 'database/Driver' (quis dizer 'driver'?)"},
        KnownSettingsCase{"ReplicaHasNoSqlitePath", "[replica]\nname=n\npath=a\n",
                          u"chave desconhecida 'replica/path'"},
        KnownSettingsCase{
            "MisspeltKey", "[environment]\nbranchname=X\nfilial=1\n",
            u"chave desconhecida 'environment/branchname' (quis dizer 'branchName'?); "
            u"chave desconhecida 'environment/filial'"},
        KnownSettingsCase{"UnknownSection", "[Database]\npath=a\n",
                          u"seção desconhecida [Database] (quis dizer 'database'?)"},
        KnownSettingsCase{"KeyOutsideAnySection", "driver=QPSQL\n[database]\npath=a\n",
                          u"a chave 'driver' está fora de qualquer seção"}),
    [](const ::testing::TestParamInfo<KnownSettingsCase> &info) { return info.param.name; });
