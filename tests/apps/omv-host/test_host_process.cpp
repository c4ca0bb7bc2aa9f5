// omv-host as a process over fixture packages: its settings-file errors, a package that fails to
// load, and running off-screen by itself.
#include "HostProcess.h"
#include "support/ScratchDatabases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Goes first in each settings file that settingsWith writes. A case changes one of these values by
// giving the same key again, as DatabaseMissing does with database/path, and counts on the later
// value winning.
const QList<std::pair<QString, QVariant>> environment = {
    {u"environment/branch"_s, u"0001"_s}, {u"environment/branchName"_s, u"MATRIZ"_s},
    {u"environment/perBranch"_s, false},  {u"pictures/product"_s, u"9.99.999;0;_"_s},
    {u"database/path"_s, u"demo.db"_s}, // made by settingsWith: the host checks it at start
};

// Writes omv.ini in dir with the environment and the given packages, and a small SQLite database
// demo.db beside it; returns the settings file's path.
QString settingsWith(const QTemporaryDir &dir, const QList<std::pair<QString, QVariant>> &packages)
{
    TConnectionParams database;
    database.databaseName = dir.filePath(u"demo.db"_s);
    // An empty string from execute means success. The check is an EXPECT because ASSERT can't be
    // used in a function that returns a value. IF NOT EXISTS lets the function run again over the
    // same folder.
    EXPECT_EQ(scratch::execute(database, {u"CREATE TABLE IF NOT EXISTS T (A INTEGER)"_s}),
              QString());
    const QString file = dir.filePath(u"omv.ini"_s);
    // The order matters: the caller's entries follow the common ones so that they can replace
    // them.
    HostProcess::writeSettings(file, environment + packages);
    return file;
}

// One failing run of the host: how to start it, the exit code it must give and a piece of what it
// must write on standard error.
struct HostErrorCase
{
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char *name;
    // Builds the command line in dir.
    std::function<QStringList(const QTemporaryDir &dir)> arguments;
    // In the table, 1 goes with a module that can't be opened, 2 with a refused settings file, 4
    // with a database that fails the check at start, and 64 with a command line that is refused,
    // including outputs that would land on an input.
    int exitCode;
    // UTF-8 text looked for anywhere in standard error, so a case gives just the part that tells
    // its error from the others.
    const char *inMessage; // "%DIR%" stands for the temporary folder
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures, in
// place of the bytes of the struct. It has to stay in the same namespace as HostErrorCase.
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
    // The case's function makes its files while the arguments are evaluated, so they are in place
    // before the host starts. The folder lives until the end of the test, after the host has
    // finished.
    const HostRun run = HostProcess::run(c.arguments(dir));
    EXPECT_FALSE(run.crashed) << run.standardError.toStdString();
    EXPECT_EQ(run.exitCode, c.exitCode) << run.standardError.toStdString();
    // The temporary folder's name changes from run to run, so it is filled in here. With a folder
    // /tmp/abc, '%DIR%/nada.ini' becomes '/tmp/abc/nada.ini'.
    const QString expected = QString::fromUtf8(c.inMessage).replace(u"%DIR%"_s, dir.path());
    EXPECT_TRUE(run.standardError.contains(expected))
        << "expected: " << expected.toStdString() << "\ngot: " << run.standardError.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    OmvHost, HostErrors,
    ::testing::Values(
        HostErrorCase{"MissingSettingsFile",
                      [](const QTemporaryDir &d) {
                          // Nothing creates nada.ini. The rest of the command line is valid, so
                          // the missing file is the only error to report.
                          return QStringList{u"--config"_s, d.filePath(u"nada.ini"_s), u"--open"_s,
                                             u"OMV07230"_s, u"--quit-after-open"_s};
                      },
                      2, "'%DIR%/nada.ini' não encontrado"},
        HostErrorCase{"UnreadableSettingsFile",
                      [](const QTemporaryDir &d) {
                          // a folder where the file should be
                          QDir(d.path()).mkdir(u"pasta.ini"_s);
                          // Only the quoted path is expected in the message, not the reason given
                          // for the failure.
                          return QStringList{u"--config"_s, d.filePath(u"pasta.ini"_s)};
                      },
                      2, "'%DIR%/pasta.ini'"},
        HostErrorCase{"PasswordInTheSettingsFile",
                      [](const QTemporaryDir &d) {
                          // The settings are otherwise good: the presence of the password key is
                          // what ends the run, and the message must name that key.
                          return QStringList{
                              u"--config"_s,
                              settingsWith(d, {{u"database/password"_s, u"segredo"_s}}),
                              u"--open"_s, u"OMV07230"_s, u"--quit-after-open"_s};
                      },
                      2, "chave database/password"},
        HostErrorCase{"PackageFileMissing",
                      [](const QTemporaryDir &d) {
                          // The package is given by a bare file name, and the message expected has
                          // it under the temporary folder: a relative package path is taken from
                          // the folder of the settings file.
                          return QStringList{
                              u"--config"_s,
                              settingsWith(d, {{u"packages/OMV07230"_s, u"libnada.so"_s}}),
                              u"--open"_s, u"OMV07230"_s, u"--quit-after-open"_s};
                      },
                      1, "Pacote '%DIR%/libnada.so' não encontrado."},
        HostErrorCase{"PackageWithoutIniProc",
                      [](const QTemporaryDir &d) {
                          // Here the package path is absolute and the library exists, so the run
                          // gets past the file check and fails on the missing entry point.
                          return QStringList{
                              u"--config"_s,
                              settingsWith(d, {{u"packages/FIX"_s, fixture("fixture_no_iniproc")}}),
                              u"--open"_s, u"FIX"_s, u"--quit-after-open"_s};
                      },
                      1, "não exporta a entrada 'IniProc'"},
        HostErrorCase{"CodeNotConfigured",
                      [](const QTemporaryDir &d) {
                          // With an empty list the file holds only the common environment, so no
                          // package is configured under any code.
                          return QStringList{u"--config"_s, settingsWith(d, {}), u"--open"_s,
                                             u"OMV99999"_s, u"--quit-after-open"_s};
                      },
                      1, "O módulo 'OMV99999' não está configurado"},
        HostErrorCase{"PackageOpensNoScreen",
                      [](const QTemporaryDir &d) {
                          // The package loads and its IniProc returns normally, but no form comes
                          // of it. Under --open that counts as a failure, so a script can't take
                          // it for a screen that was shown.
                          return QStringList{
                              u"--config"_s,
                              settingsWith(d, {{u"packages/FIX"_s, fixture("fixture_whole")}}),
                              u"--open"_s, u"FIX"_s, u"--quit-after-open"_s};
                      },
                      1, "O módulo 'FIX' não abriu nenhuma tela."},
        HostErrorCase{"QuitWithoutOpen",
                      [](const QTemporaryDir &) { return QStringList{u"--quit-after-open"_s}; }, 64,
                      "--quit-after-open exige --open"},
        // The command line's own errors are in Portuguese like the rest.
        HostErrorCase{"UnknownOption",
                      [](const QTemporaryDir &) { return QStringList{u"--desconhecida"_s}; }, 64,
                      "Opção desconhecida: --desconhecida."},
        HostErrorCase{"MissingValue",
                      [](const QTemporaryDir &) { return QStringList{u"--config"_s}; }, 64,
                      "A opção --config precisa de um valor."},
        // Settings that would be silently wrong.
        HostErrorCase{"UnknownKey",
                      [](const QTemporaryDir &d) {
                          // The key differs from the real one only in the case of its first
                          // letter. It must be refused with a hint, not taken as 'driver' and not
                          // ignored.
                          return QStringList{u"--config"_s,
                                             settingsWith(d, {{u"database/Driver"_s, u"QPSQL"_s}}),
                                             u"--open"_s, u"OMV07230"_s, u"--quit-after-open"_s};
                      },
                      2, "chave desconhecida 'database/Driver' (quis dizer 'driver'?)"},
        HostErrorCase{"UnknownSection",
                      [](const QTemporaryDir &d) {
                          // The message names the section, not the key, since nothing under an
                          // unknown section can be valid.
                          return QStringList{u"--config"_s,
                                             settingsWith(d, {{u"servidor/url"_s, u"127.0.0.1"_s}}),
                                             u"--open"_s, u"OMV07230"_s, u"--quit-after-open"_s};
                      },
                      2, "seção desconhecida [servidor]"},
        HostErrorCase{"PictureThatDoesNotParse",
                      [](const QTemporaryDir &d) {
                          // Replaces the valid mask of the common environment, "9.99.999;0;_",
                          // changing only its middle field from 0 to x. That field alone must be
                          // enough for the mask to be refused.
                          return QStringList{
                              u"--config"_s,
                              settingsWith(d, {{u"pictures/product"_s, u"9.99.999;x;_"_s}}),
                              u"--open"_s, u"OMV07230"_s, u"--quit-after-open"_s};
                      },
                      2, "Máscara inválida em 'pictures/product'"},
        HostErrorCase{"SettingsNotUtf8",
                      [](const QTemporaryDir &d) {
                          // The file is first written whole and valid, then spoiled by the bytes
                          // added below, so the encoding is the only thing wrong with it.
                          const QString file = settingsWith(d, {});
                          QFile out(file);
                          EXPECT_TRUE(out.open(QIODevice::Append));
                          // E7 and E3 are "ç" and "ã" in Latin-1. In UTF-8, E7 opens a three-byte
                          // sequence and must be followed by a byte from 80 to BF; E3 is not one,
                          // so the text can't be decoded. The bytes reach the disk when the QFile
                          // is destroyed on return, before the host starts.
                          out.write("[menu]\nFIX=Movimenta\xE7\xE3o\n");
                          return QStringList{u"--config"_s, file};
                      },
                      2, "não está em UTF-8"},
        // The database is checked at start, naming the file or the server.
        HostErrorCase{"DatabaseMissing",
                      [](const QTemporaryDir &d) {
                          // The relative path is taken from the folder of the settings file.
                          // settingsWith still makes demo.db, but this later entry points away
                          // from it. No --open is given, because the database is checked even when
                          // no module is asked for.
                          return QStringList{u"--config"_s, settingsWith(d, {{u"database/path"_s,
                                                                              u"falta.db"_s}})};
                      },
                      4,
                      "Não foi possível conectar ao banco de dados QSQLITE %DIR%/falta.db: o "
                      "arquivo não existe."},
        HostErrorCase{"DatabaseIsAFolder",
                      [](const QTemporaryDir &d) {
                          // The folder is named without an extension, and the relative path leads
                          // to it. Something does exist at that path, so the message must differ
                          // from the one for a missing file.
                          QDir(d.path()).mkdir(u"banco"_s);
                          return QStringList{u"--config"_s,
                                             settingsWith(d, {{u"database/path"_s, u"banco"_s}})};
                      },
                      4, "QSQLITE %DIR%/banco: é uma pasta"},
        HostErrorCase{"DatabaseIsNotADatabase",
                      [](const QTemporaryDir &d) {
                          // Uses the settings file itself as the database: it surely exists and
                          // can be read, but its content is not SQLite's, which leaves the content
                          // as the only reason to refuse it.
                          return QStringList{u"--config"_s,
                                             settingsWith(d, {{u"database/path"_s, u"omv.ini"_s}})};
                      },
                      4, "QSQLITE %DIR%/omv.ini: o arquivo não é um banco de dados SQLite"},
        HostErrorCase{"DriverNotInstalled",
                      [](const QTemporaryDir &d) {
                          return QStringList{
                              u"--config"_s,
                              settingsWith(d, {{u"database/driver"_s, u"QIBASE"_s},
                                               {u"database/host"_s, u"127.0.0.1"_s},
                                               {u"database/name"_s, u"/dados/omv.fdb"_s}})};
                      },
                      4, "QIBASE 127.0.0.1//dados/omv.fdb: o driver QIBASE não está instalado."},
        // Outputs that would overwrite inputs.
        HostErrorCase{
            "DumpOverTheSettings",
            [](const QTemporaryDir &d) {
                // The same path is used as input and as output. No --open is given: the clash must
                // be refused from the command line and the settings alone.
                const QString file = settingsWith(d, {});
                return QStringList{u"--config"_s, file, u"--dump-controls"_s, file};
            },
            64,
            "--dump-controls: Não é possível gravar o arquivo de saída '%DIR%/omv.ini': é o "
            "arquivo de configuração em uso."},
        HostErrorCase{"ScreenshotOverTheDatabase",
                      [](const QTemporaryDir &d) {
                          // The "/./" makes the text of the path differ from the database's while
                          // both lead to the same file, so comparing strings would miss it. The
                          // message must still show the path as it was typed.
                          return QStringList{
                              u"--config"_s,
                              settingsWith(d, {{u"packages/FIX"_s, fixture("fixture_whole")}}),
                              u"--open"_s,
                              u"FIX"_s,
                              u"--screenshot"_s,
                              d.path() + u"/./demo.db"_s,
                              u"--quit-after-open"_s};
                      },
                      64,
                      "--screenshot: Não é possível gravar o arquivo de saída '%DIR%/./demo.db': é "
                      "o banco "
                      "de dados em uso."}),
    [](const ::testing::TestParamInfo<HostErrorCase> &info) {
        // GoogleTest wants a std::string from the name generator, so the const char pointer is
        // converted.
        return std::string(info.param.name);
    });

TEST(OmvHost, ReadsTheSettingsFileNamedByOmvConfigAndRunsOffScreenByItself)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only the package is added to the common settings; the fixture loads without trouble, so what
    // the test sees comes from the platform and the dump.
    const QString settings = settingsWith(dir, {{u"packages/FIX"_s, fixture("fixture_whole")}});
    const QString dump = dir.filePath(u"controls.json"_s);
    QProcessEnvironment extra;
    // There is no --config on the command line below, so this variable is the only thing that
    // leads the host to the settings.
    extra.insert(u"OMV_CONFIG"_s, settings);
    // No display and no platform chosen: the host must go off-screen rather than fail to start.
    const HostRun run = HostProcess::run(
        {u"--open"_s, u"FIX"_s, u"--dump-controls"_s, dump, u"--quit-after-open"_s}, true, extra);
    EXPECT_FALSE(run.crashed) << run.standardError.toStdString();
    // The fixture's IniProc opens no screen: the host says so, and its last dump shows none.
    EXPECT_EQ(run.exitCode, 1) << run.standardError.toStdString();
    // Words from Qt's own X11 platform plugin. Finding them would mean that the host had tried a
    // display before going off-screen.
    EXPECT_FALSE(run.standardError.contains(u"could not connect to display"_s))
        << run.standardError.toStdString();
    QFile file(dump);
    // The run ends with an error, and still the dump has to be there, so a script can read what
    // state the host was in.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no dump written before quitting";
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    // The key must be present with an explicit null: QJsonObject gives an undefined value for a
    // missing key, and isNull() is false for that.
    EXPECT_TRUE(json.value(u"screen"_s).isNull());
    EXPECT_TRUE(json.value(u"controls"_s).isArray());
}

TEST(OmvHost, AnOutputRefusedForBeingAnInputLeavesTheInputAsItWas)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = settingsWith(dir, {});
    QFile before(settings);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // Read before the host runs, so the comparison at the end is with the bytes as they were, not
    // with what the run left.
    const QByteArray original = before.readAll();
    // Through a link of its own name, too.
    const QString link = dir.filePath(u"saida.json"_s);
    // On Unix this makes a symbolic link. The output's own name, saida.json, has nothing in common
    // with omv.ini, so the host can see the clash only by following the link.
    ASSERT_TRUE(QFile::link(settings, link));
    const HostRun run = HostProcess::run({u"--config"_s, settings, u"--dump-controls"_s, link});
    EXPECT_EQ(run.exitCode, 64) << run.standardError.toStdString();
    QFile after(settings);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // Comparing all the bytes also catches a file that was opened for writing and cut to nothing
    // before the refusal.
    EXPECT_EQ(after.readAll(), original);
}

namespace {

// An output target that must be refused, with the option that names it and the reason to be told.
// Unlike HostErrorCase, each one shares the exit code 64 and the same settings, which the test
// itself writes.
struct SessionOutputCase
{
    const char *name;
    const char *option;
    // Makes the target in dir and returns it.
    std::function<QString(const QTemporaryDir &dir)> make;
    // UTF-16 and ended by a zero, as QString::fromUtf16 needs when it is given no length.
    const char16_t *why;
};

void PrintTo(const SessionOutputCase &c, std::ostream *os)
{
    *os << c.name;
}

class OmvHostSessionOutput : public ::testing::TestWithParam<SessionOutputCase>
{
};

} // namespace

// The dump and the screenshot go through the same rule as every output of the host.
TEST_P(OmvHostSessionOutput, ARefusedOutputExits64NamingWhyAndIsLeftAsItWas)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = settingsWith(dir, {{u"packages/FIX"_s, fixture("fixture_whole")}});
    // A second write to the file made above, adding the reports folder. The package and database
    // keys written before must still be there: the run opens FIX, and one of the cases relies on
    // demo.db being the database in use.
    HostProcess::writeSettings(settings, {{u"reports/dir"_s, dir.filePath(u"relatorios"_s)}});
    // Has to come after the settings are written, because a case may name a file that settingsWith
    // made, such as demo.db.
    const QString target = GetParam().make(dir);
    QFile before(target);
    // A folder can't be opened as a file, so its content counts as empty here; the checks at the
    // end go by wasFolder and don't use it.
    const QByteArray original = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();
    const bool wasFolder = QFileInfo(target).isDir();
    const HostRun run =
        HostProcess::run({u"--config"_s, settings, u"--open"_s, u"FIX"_s,
                          QString::fromLatin1(GetParam().option), target, u"--quit-after-open"_s});
    EXPECT_EQ(run.exitCode, 64) << run.standardError.toStdString();
    // The message must show the path exactly as it was given on the command line.
    EXPECT_TRUE(run.standardError.contains(target)) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QString::fromUtf16(GetParam().why)))
        << run.standardError.toStdString();
    EXPECT_EQ(QFileInfo(target).isDir(), wasFolder);
    // Only a file has bytes to compare. Opening it again also fails the test if the run removed
    // it.
    if (!wasFolder) {
        QFile after(target);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), original);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, OmvHostSessionOutput,
    ::testing::Values(SessionOutputCase{"DumpOverTheDatabase", "--dump-controls",
                                        [](const QTemporaryDir &d) -> QString {
                                            // Already made by settingsWith, so there is nothing to
                                            // create.
                                            return d.filePath(u"demo.db"_s);
                                        },
                                        u"é o banco de dados em uso"},
                      SessionOutputCase{"DumpIntoTheReportsFolder", "--dump-controls",
                                        [](const QTemporaryDir &d) -> QString {
                                            // The name "relatorios" must be the same as the
                                            // reports/dir the test writes. The target sits one
                                            // folder further down, so the rule has to cover the
                                            // whole tree and not just the files directly in it.
                                            QDir().mkpath(d.filePath(u"relatorios/Omv072"_s));
                                            QFile definition(
                                                d.filePath(u"relatorios/Omv072/a.json"_s));
                                            EXPECT_TRUE(definition.open(QIODevice::WriteOnly));
                                            // Gives the file some content, so that an overwritten
                                            // one would show in the comparison.
                                            definition.write("{}");
                                            return definition.fileName();
                                        },
                                        u"fica na pasta dos relatórios"},
                      SessionOutputCase{"ScreenshotOverAFolder", "--screenshot",
                                        [](const QTemporaryDir &d) -> QString {
                                            QDir().mkpath(d.filePath(u"imagens"_s));
                                            // The folder itself is the target; the test then
                                            // checks that it is still a folder.
                                            return d.filePath(u"imagens"_s);
                                        },
                                        u"é uma pasta"},
                      SessionOutputCase{"ScreenshotOverAReadOnlyFile", "--screenshot",
                                        [](const QTemporaryDir &d) -> QString {
                                            QFile file(d.filePath(u"tela.png"_s));
                                            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                                            file.write("antiga");
                                            file.close();
                                            // Set after the content is written and the file
                                            // closed. Read permission stays, since the test reads
                                            // the file before and after the run.
                                            file.setPermissions(QFileDevice::ReadOwner |
                                                                QFileDevice::ReadGroup |
                                                                QFileDevice::ReadOther);
                                            return file.fileName();
                                        },
                                        u"o arquivo é somente leitura"}),
    [](const ::testing::TestParamInfo<SessionOutputCase> &info) {
        return std::string(info.param.name);
    });

TEST(OmvHost, ADisplayThatCannotBeOpenedIsToldWithHowToRunWithoutOne)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // X737 is the socket a local X server would open for display :737. If there were one, the host
    // could connect and the test would prove nothing, so it stops here.
    ASSERT_FALSE(QFile::exists(u"/tmp/.X11-unix/X737"_s)) << "display :737 exists here";
    QProcessEnvironment stale;
    stale.insert(u"DISPLAY"_s, u":737"_s);
    // The run starts from an environment with no display and no platform, and the stale DISPLAY is
    // added to that. A display named but dead must be reported; it must not lead to the quiet
    // off-screen run that an absent one gets.
    const HostRun run = HostProcess::run({u"--config"_s, settingsWith(dir, {})}, true, stale);
    EXPECT_FALSE(run.crashed) << "no abort: " << run.standardError.toStdString();
    // A code of its own, apart from the 1, 2, 4 and 64 of the other errors, so a script can tell a
    // missing display from a wrong setting.
    EXPECT_EQ(run.exitCode, 69) << run.standardError.toStdString();
    EXPECT_TRUE(
        run.standardError.contains(u"não foi possível abrir a tela gráfica (DISPLAY=:737)"_s))
        << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(u"QT_QPA_PLATFORM=offscreen"_s));
    // Part of the general advice Qt prints when no platform plugin starts. The host must tell the
    // problem in its own words before Qt gets that far.
    EXPECT_FALSE(run.standardError.contains(u"Reinstalling the application"_s));
}

TEST(OmvHost, HelpListsTheBatchOptionsAlsoAmongThem)
{
    // --help alone, and among batch options (which would otherwise start a batch run).
    const QList<QStringList> commandLines{
        {u"--help"_s}, {u"--report"_s, u"Resumo por vendedor"_s, u"-h"_s, u"--save-as"_s, u"x.pdf"_s}};
    for (const QStringList &arguments : commandLines) {
        // Names the command line in each failure, since both go through the same checks.
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const HostRun run = HostProcess::run(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
        for (const QString &option : {u"--config"_s, u"--open"_s, u"--options"_s, u"--set"_s,
                                      u"--pick"_s, u"--report"_s, u"--save-as"_s, u"--format"_s})
            EXPECT_TRUE(run.standardOutput.contains(option)) << option.toStdString();
        // The second command line asks for x.pdf by a relative name, so it is looked for in the
        // test's working folder. Help must win over the report even when it stands between the
        // batch options.
        EXPECT_FALSE(QFile::exists(u"x.pdf"_s));
    }
}
