// What the batch mode's --save-as may write over, run as cron would run it: the host's own files
// (database and companions, settings, definitions, saved options) and anything but a regular file
// the user may write are refused with exit 1 and left as they were; a full disk is told in
// Portuguese naming the chosen file; a run cancelled by SIGTERM or SIGINT, or killed, leaves no
// file at all.
#include "HostProcess.h"
#include "packages/omv07230/module/TestSettingsFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The system calls below (lstat, chmod, mkfifo, link, mknod, mount) take bytes in the file
// system's encoding, not a QString. Callers use constData() on the returned temporary, which lives
// until the end of that statement.
QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Every entry of a folder, hidden ones too.
QStringList everything(const QString &folder)
{
    // System adds fifos, device nodes and links that lead nowhere, which the cases below create.
    // entryList sorts by name, so two listings can be compared directly.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// What a path is, to see it untouched: its type, inode and mode, and a regular file's bytes.
QString stateOf(const QString &path)
{
    struct stat st = {};
    // lstat looks at a link itself and does not follow it, so a link replaced by a regular file
    // shows as a change. A path that does not exist gets a state of its own, which lets a target
    // that is absent before the run be checked for staying absent.
    if (::lstat(encoded(path).constData(), &st) != 0)
        return u"(nada)"_s;
    // The mode is written in octal with its type bits, so a regular 0644 file starts with 100644.
    // The inode shows a file that was replaced by another with the same bytes and mode.
    QString state = u"%1 %2 %3"_s.arg(st.st_mode, 0, 8).arg(st.st_ino).arg(st.st_rdev);
    // Nothing but a regular file is opened: reading a fifo that has no writer would block the
    // test.
    if (S_ISREG(st.st_mode)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            state += u' ' + QString::fromLatin1(file.readAll().toBase64());
    }
    return state;
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failed copy
// therefore ends the copying and marks the test as failed, but the caller goes on.
void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The part after the root keeps its leading slash: from /a/reports, the file
        // /a/reports/Omv072/x.json becomes to + /Omv072/x.json.
        const QString copy = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(copy).absolutePath());
        ASSERT_TRUE(QFile::copy(file, copy)) << copy.toStdString();
    }
}

// A host settings file with its own copies of the database, the definitions and the saved
// options, so that a test that fails cannot damage the shared ones.
class OwnHostFiles
{
public:
    // EXPECT is used throughout, as the return inside ASSERT does not compile in a constructor. A
    // failed step is recorded and the rest still runs.
    explicit OwnHostFiles(const QString &database = qEnvironmentVariable("OMV_TEST_DB"))
    {
        QDir().mkpath(out());
        QDir().mkpath(data() + u"/opcoes"_s);
        EXPECT_TRUE(QFile::copy(database, databaseFile())) << database.toStdString();
        copyTree(qEnvironmentVariable("OMV_SOURCE_DIR") + u"/demo/reports"_s, reports());
        QFile options(optionsFile());
        EXPECT_TRUE(options.open(QIODevice::WriteOnly));
        options.write("# Opções salvas da tela OMV07230\n[Mensal]\nctl:rbtLiquidacao=1\n");
        options.close();
        // The settings name the copies made above, so a host that did write over its own files
        // would spoil nothing outside this temporary folder.
        settings.set({{u"packages/OMV07230"_s, TestSettingsFile::screenPackage()},
                      {u"reports/dir"_s, reports()},
                      {u"database/path"_s, databaseFile()}});
    }

    QString folder() const { return settings.folder(); }
    QString out() const { return folder() + u"/saida"_s; }
    QString data() const { return folder() + u"/dados"_s; }
    QString reports() const { return folder() + u"/relatorios"_s; }
    QString databaseFile() const { return folder() + u"/banco.db"_s; }
    QString optionsFile() const { return data() + u"/opcoes/OMV07230.opc"_s; }
    QString definitionFile() const { return reports() + u"/Omv072/resumo-por-vendedor.json"_s; }

    // The format is passed apart from the target, because targets such as saida/fila or
    // banco.db-wal have no extension that names one.
    QStringList arguments(const QString &report, const QString &target, const QString &format) const
    {
        return {u"--config"_s,  settings.path(),
                u"--open"_s,    u"OMV07230"_s,
                u"--set"_s,     u"rbtLiquidacao=true"_s,
                u"--set"_s,     u"medProdIni=101001"_s,
                u"--set"_s,     u"medProdFinal=903012"_s,
                u"--report"_s,  report,
                u"--save-as"_s, target,
                u"--format"_s,  format};
    }
    // Points the host's data folder at data(), where the constructor put opcoes/OMV07230.opc, so
    // that file counts as the saved options in use.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env;
        env.insert(u"OMV_DATA_DIR"_s, data());
        return env;
    }
    HostRun batch(const QString &report, const QString &target, const QString &format) const
    {
        return HostProcess::run(arguments(report, target, format), true, environment());
    }

    TestSettingsFile settings{false};
};

// One refused target. The name becomes part of the test's name, so it must be unique and hold
// letters and digits alone; an empty path from make means the target cannot be created here and
// the test is skipped.
struct TargetCase
{
    const char *name;
    // Makes the target (when it is something to make) and returns its path.
    std::function<QString(const OwnHostFiles &)> make;
    // A piece of the Portuguese message expected on standard error, in UTF-16 for its accents.
    const char16_t *why;
};

// Without this, googletest would describe a failing parameter by its raw bytes.
void PrintTo(const TargetCase &c, std::ostream *os)
{
    *os << c.name;
}

// The mode is set after writing and closing, so that 0444 does not get in the way of the content
// and the umask does not alter the result.
QString writeFile(const QString &path, const QByteArray &content, mode_t mode = 0644)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
    file.close();
    EXPECT_EQ(::chmod(encoded(path).constData(), mode), 0);
    return path;
}

// The lambdas capture nothing and run inside the test, each on that test's own OwnHostFiles. The
// table itself creates no files when it is initialised.
const TargetCase targetCases[] = {
    {"TheDatabase", [](const OwnHostFiles &h) -> QString { return h.databaseFile(); },
     u"é o banco de dados em uso"},
    {"ItsWriteAheadLog",
     [](const OwnHostFiles &h) -> QString {
         return writeFile(h.databaseFile() + u"-wal"_s, "wal");
     },
     u"é um arquivo do banco de dados em uso"},
    {"ItsJournalNotThereYet",
     [](const OwnHostFiles &h) -> QString { return h.databaseFile() + u"-journal"_s; },
     u"é um arquivo do banco de dados em uso"},
    {"ItsSharedMemory",
     [](const OwnHostFiles &h) -> QString {
         return writeFile(h.databaseFile() + u"-shm"_s, "shm");
     },
     u"é um arquivo do banco de dados em uso"},
    {"TheDatabaseThroughALink",
     [](const OwnHostFiles &h) -> QString {
         const QString link = h.out() + u"/atalho.csv"_s;
         // The message must name the link, as that is the path the user gave, while the reason
         // speaks of the database behind it.
         EXPECT_TRUE(QFile::link(h.databaseFile(), link));
         return link;
     },
     u"é o banco de dados em uso"},
    {"TheSettingsFile", [](const OwnHostFiles &h) -> QString { return h.settings.path(); },
     u"é o arquivo de configuração em uso"},
    {"TheSettingsFileByAHardLink",
     [](const OwnHostFiles &h) -> QString {
         const QString link = h.out() + u"/config.csv"_s;
         // A hard link is a second name for the same inode, so resolving symbolic links does not
         // lead back to the settings path. The host has to recognise the file by its identity.
         EXPECT_EQ(::link(encoded(h.settings.path()).constData(), encoded(link).constData()), 0);
         return link;
     },
     u"é o arquivo de configuração em uso"},
    {"ThePasswordFileTheSettingsName",
     [](const OwnHostFiles &h) -> QString {
         const QString file = writeFile(h.folder() + u"/banco.senha"_s, "segredo\n", 0600);
         // The setting holds a bare file name while the target is a full path, so the two have to
         // be matched. The temporary QSettings writes its change to disk when destroyed at the end
         // of the statement, before the host starts.
         QSettings(h.settings.path(), QSettings::IniFormat)
             .setValue(u"database/passwordFile"_s, u"banco.senha"_s);
         return file;
     },
     u"é um arquivo de senha ou de token que a configuração em uso lê"},
    {"TheServerTokenFile",
     [](const OwnHostFiles &h) -> QString {
         // This file lies in the output folder, where writing is otherwise fine, so the setting
         // alone is what makes it forbidden.
         const QString file = writeFile(h.out() + u"/servidor.token"_s, "t0k3n\n", 0600);
         QSettings(h.settings.path(), QSettings::IniFormat)
             .setValue(u"server/tokenFile"_s, file);
         return file;
     },
     u"é um arquivo de senha ou de token que a configuração em uso lê"},
    {"ADefinition", [](const OwnHostFiles &h) -> QString { return h.definitionFile(); },
     u"fica na pasta dos relatórios"},
    {"ANewFileInTheReportsFolder",
     [](const OwnHostFiles &h) -> QString { return h.reports() + u"/Omv072/novo.csv"_s; },
     u"fica na pasta dos relatórios"},
    {"TheOptionsFile", [](const OwnHostFiles &h) -> QString { return h.optionsFile(); },
     u"fica na pasta das opções salvas"},
    {"AFifo",
     [](const OwnHostFiles &h) -> QString {
         const QString fifo = h.out() + u"/fila"_s;
         // Nobody reads this fifo, so a plain blocking open for writing would hang. The refusal
         // has to come from the file's type.
         EXPECT_EQ(::mkfifo(encoded(fifo).constData(), 0644), 0);
         return fifo;
     },
     u"é um pipe nomeado (fifo)"},
    {"ADeviceNode",
     [](const OwnHostFiles &h) -> QString {
         // The same device as /dev/full, made here: the real one is never a target of a test.
         const QString node = h.out() + u"/cheio"_s;
         if (::mknod(encoded(node).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
             return QString();
         return node;
     },
     u"é um dispositivo"},
    {"AFolder",
     [](const OwnHostFiles &h) -> QString {
         const QString folder = h.out() + u"/pasta"_s;
         EXPECT_TRUE(QDir().mkdir(folder));
         return folder;
     },
     u"é uma pasta"},
    {"AReadOnlyFile",
     [](const OwnHostFiles &h) -> QString {
         // Root can write to a 0444 file, so when the tests run as root this case passes only if
         // the host looks at the mode and does not wait for an open to fail.
         return writeFile(h.out() + u"/fixo.csv"_s, "fixo", 0444);
     },
     u"o arquivo é somente leitura"},
    {"AFileInAReadOnlyFolder",
     [](const OwnHostFiles &h) -> QString {
         const QString folder = h.out() + u"/trancada"_s;
         EXPECT_TRUE(QDir().mkdir(folder));
         // The file is made before its folder loses write permission. It is itself writable
         // (0644), so the folder is the one reason to refuse it.
         const QString file = writeFile(folder + u"/a.csv"_s, "a");
         EXPECT_EQ(::chmod(encoded(folder).constData(), 0555), 0);
         return file;
     },
     u"não permite gravar"},
    {"ADanglingLink",
     [](const OwnHostFiles &h) -> QString {
         const QString link = h.out() + u"/perdido.csv"_s;
         // The folder in the link's destination does not exist either, so the path cannot be
         // resolved, yet the link itself is there and must survive.
         EXPECT_TRUE(QFile::link(h.out() + u"/nao-existe/x.csv"_s, link));
         return link;
     },
     u"é um link simbólico para um caminho que não existe"},
};

class BatchRefusedTarget : public ::testing::TestWithParam<TargetCase>
{
};

} // namespace

TEST_P(BatchRefusedTarget, ExitsWith1NamingThePathAndWhyAndTouchesNothing)
{
    const OwnHostFiles host;
    const QString target = GetParam().make(host);
    if (target.isEmpty())
        GTEST_SKIP() << "a device node cannot be made here (needs root)";
    // Declared after host, so it runs before host is destroyed. In the other cases the folder does
    // not exist and the failed chmod is ignored.
    const auto unlock = qScopeGuard([&] {
        // The read-only folder, so that the temporary folder can go.
        ::chmod(encoded(host.out() + u"/trancada"_s).constData(), 0755);
    });
    // Both snapshots come after make, which creates the target, and before the run. The folder
    // listing would show a temporary file left beside the target.
    const QString before = stateOf(target);
    const QStringList folderBefore = everything(QFileInfo(target).absolutePath());
    const QString database = stateOf(host.databaseFile());

    const HostRun run = host.batch(u"Resumo por vendedor"_s, target, u"csv"_s);
    EXPECT_FALSE(run.crashed) << run.standardError.toStdString();
    EXPECT_EQ(run.exitCode, 1) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(target)) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QString::fromUtf16(GetParam().why)))
        << run.standardError.toStdString();
    EXPECT_EQ(stateOf(target), before);
    EXPECT_EQ(everything(QFileInfo(target).absolutePath()), folderBefore);
    // The database is compared whatever the target was; for the link case this is what shows the
    // file behind the link unchanged.
    EXPECT_EQ(stateOf(host.databaseFile()), database);
}

INSTANTIATE_TEST_SUITE_P(Targets, BatchRefusedTarget, ::testing::ValuesIn(targetCases),
                         [](const ::testing::TestParamInfo<TargetCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(BatchOutput, ReplacingAFileKeepsItsPermissions)
{
    const OwnHostFiles host;
    // 0600 is narrower than a new file usually gets: under umask 022 a freshly created replacement
    // would end up as 0644 and fail the check below.
    const QString target = writeFile(host.out() + u"/vendedores.csv"_s, "antigo", 0600);
    const HostRun run = host.batch(u"Resumo por vendedor"_s, target, u"csv"_s);
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    struct stat st = {};
    ASSERT_EQ(::stat(encoded(target).constData(), &st), 0);
    // The mask drops the file type bits: 0100600 becomes 0600.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file opens with the UTF-8 byte order mark, followed by the header row. The last escape
    // ends at V, which is not a hexadecimal digit.
    EXPECT_TRUE(file.readAll().startsWith("\xEF\xBB\xBFVendedor;"));
    EXPECT_EQ(everything(host.out()), QStringList{u"vendedores.csv"_s});
}

namespace {

struct FullCase
{
    const char *name;
    // Serves both as the --format value and as the target's extension.
    const char16_t *format;
};

void PrintTo(const FullCase &c, std::ostream *os)
{
    *os << c.name;
}

class BatchFullDisk : public ::testing::TestWithParam<FullCase>
{
};

} // namespace

TEST_P(BatchFullDisk, SaysTheDiskIsFullNamingTheChosenFileAndLeavesNothing)
{
    const OwnHostFiles host;
    const QString small = host.out() + u"/pequeno"_s;
    ASSERT_TRUE(QDir().mkdir(small));
    // A private tmpfs gives a disk that can be filled without touching the real one.
    if (::mount("tmpfs", encoded(small).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
    // Runs before host is destroyed, so the folder is no longer a mount point when the temporary
    // tree is removed.
    const auto unmount = qScopeGuard([&] { ::umount(encoded(small).constData()); });
    // Filled to the last block, as a disk that is full.
    {
        QFile filler(small + u"/enchimento"_s);
        // Unbuffered, so that each write reports what the disk accepted. With a buffer, writes
        // would seem to succeed after the space had run out.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        // Ends at the first short or failed write. 64 KiB holds at most 16 blocks of 4096 bytes.
        while (filler.write(block) == block.size()) {
        }
    }
    const QString format = QString::fromUtf16(GetParam().format);
    const QString target = small + u"/relatorio."_s + format;
    const HostRun run = host.batch(u"Pedidos por data de entrega"_s, target, format);
    EXPECT_EQ(run.exitCode, 1) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(
        u"Não foi possível gravar '%1': o disco está cheio."_s.arg(target)))
        << run.standardError.toStdString();
    // Internal wording and the names of intermediate files must not reach the user, who knows just
    // the chosen path.
    for (const QString &raw : {u"[ERROR]"_s, u"Unknown error"_s, u"/proc/self/fd"_s, u".part"_s})
        EXPECT_FALSE(run.standardError.contains(raw)) << run.standardError.toStdString();
    EXPECT_EQ(everything(small), QStringList{u"enchimento"_s});
}

INSTANTIATE_TEST_SUITE_P(Formats, BatchFullDisk,
                         ::testing::Values(FullCase{"Pdf", u"pdf"}, FullCase{"Xlsx", u"xlsx"},
                                           FullCase{"Csv", u"csv"}, FullCase{"Html", u"html"}),
                         [](const ::testing::TestParamInfo<FullCase> &info) {
                             return std::string(info.param.name);
                         });

namespace {

// A demo database large enough for a run to be caught in the middle of writing.
class LargeDemoDatabase
{
public:
    // Built on first use and shared by the interrupted runs, as building it is slow. Each test
    // works on its own copy through OwnHostFiles.
    static const LargeDemoDatabase &get()
    {
        static const LargeDemoDatabase built;
        return built;
    }
    QString path() const { return dir.filePath(u"grande.db"_s); }
    // Empty when the build succeeded. A constructor cannot use ASSERT, so each test checks this
    // before using path().
    QString error;

private:
    LargeDemoDatabase()
    {
        QProcess builder;
        builder.start(
            HostProcess::executable(u"omv-demo-db"_s),
            {u"--sqlite"_s, path(), u"--orders"_s, u"100000"_s, u"--seed"_s, u"3"_s, u"--quiet"_s});
        // Allows three minutes. A builder that cannot start also makes waitForFinished return
        // false, so it ends up in error too.
        if (!builder.waitForFinished(180'000) || builder.exitCode() != 0)
            error = u"omv-demo-db falhou: "_s + QString::fromUtf8(builder.readAllStandardError());
    }
    QTemporaryDir dir;
};

struct InterruptCase
{
    const char *name;
    int signalNumber;
    const char16_t *format;
};

void PrintTo(const InterruptCase &c, std::ostream *os)
{
    *os << c.name;
}

// Whether the process has a file open in the folder (the output being written).
bool writingInto(qint64 pid, const QString &folder)
{
    // Linux lists a process's open files here as links to their paths. Those paths are already
    // resolved, so folder must not itself go through a symbolic link.
    const QString fds = u"/proc/%1/fd"_s.arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
        // A match on the folder, not on the target, also catches output written under a temporary
        // name. The added slash keeps a sibling such as saida2 from matching saida.
        if (QFile::symLinkTarget(fds + u'/' + fd).startsWith(folder + u'/'))
            return true;
    }
    return false;
}

class BatchInterrupted : public ::testing::TestWithParam<InterruptCase>
{
};

} // namespace

TEST_P(BatchInterrupted, LeavesNoFileAtAllInTheFolder)
{
    const LargeDemoDatabase &large = LargeDemoDatabase::get();
    ASSERT_TRUE(large.error.isEmpty()) << large.error.toStdString();
    const OwnHostFiles host(large.path());
    const QString format = QString::fromUtf16(GetParam().format);
    const QString target = host.out() + u"/entregas."_s + format;

    // Started directly and not through host.batch, which returns once the run is over; here the
    // process id is needed while it is still working.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"OMV_CONFIG"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"OMV_DATA_DIR"_s, host.data());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(HostProcess::executable(),
                  host.arguments(u"Pedidos por data de entrega"_s, target, format));
    ASSERT_TRUE(process.waitForStarted());
    const qint64 pid = process.processId();
    bool caught = false;
    // Polls for about 30 seconds at most, 6000 rounds of 5 ms. waitForFinished also lets QProcess
    // notice that the host has ended, as no event loop runs here. Once caught, the wait is skipped
    // so that the signal arrives during the writing.
    for (int i = 0; i < 6000 && !caught && process.state() == QProcess::Running; ++i) {
        caught = writingInto(pid, host.out());
        if (!caught)
            process.waitForFinished(5);
    }
    // A run that finished first would have left its report in place and shown nothing about
    // interruption.
    ASSERT_TRUE(caught) << "the run ended before it could be interrupted: "
                        << process.readAllStandardError().toStdString();
    ::kill(pid_t(pid), GetParam().signalNumber);
    ASSERT_TRUE(process.waitForFinished(60'000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // SIGKILL cannot be handled, so the host gets no chance to clean up, and the folder can be
    // empty afterwards only if the unfinished output had no name in it.
    if (GetParam().signalNumber == SIGKILL) {
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    } else {
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        // The shell's convention for a run ended by a signal: SIGTERM (15) gives 143 and SIGINT
        // (2) gives 130. NormalExit shows that the host handled the signal and left by itself.
        EXPECT_EQ(process.exitCode(), 128 + GetParam().signalNumber) << errors.toStdString();
        EXPECT_TRUE(errors.contains(u"execução cancelada"_s)) << errors.toStdString();
    }
    EXPECT_EQ(everything(host.out()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Signals, BatchInterrupted,
                         ::testing::Values(InterruptCase{"TermWritingXlsx", SIGTERM, u"xlsx"},
                                           InterruptCase{"IntWritingPdf", SIGINT, u"pdf"},
                                           InterruptCase{"KillWritingXlsx", SIGKILL, u"xlsx"},
                                           InterruptCase{"KillWritingCsv", SIGKILL, u"csv"}),
                         [](const ::testing::TestParamInfo<InterruptCase> &info) {
                             return std::string(info.param.name);
                         });
