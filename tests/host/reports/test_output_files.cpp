// Output files: written where nobody sees them and put in place whole, with the permissions of the
// file they replace; leftovers of a dead writer removed; a full disk told as such; every sink
// leaving nothing when the run fails in the middle of its rows.
#include "support/ReportRuns.h"

#include <reports/PendingOutputFile.h>
#include <reports/ReportFileFormat.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace reporttest;

namespace {

// Follows output files from creation to commit or discard on a real file system, listing the
// folder with hidden entries at each stage so that a stray temporary file cannot go unnoticed. The
// first tests drive PendingOutputFile directly: create, write through its write path, then commit
// or let it go out of scope. The last one runs whole reports through each file sink and makes the
// query fail partway. In both, the folder must end up holding the target as it should be and
// nothing else.
QStringList everything(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The marker keeps a file that is missing or cannot be opened apart from one that is empty.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Permission bits together with setuid, setgid and sticky. A failed stat gives 0, which matches
// none of the modes the tests expect.
mode_t modeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Writes by path through a separate QFile, as a sink's own writer might. The file closes on
// return, which flushes its buffer before a commit can follow.
bool writeThrough(const PendingOutputFile &pending, const QByteArray &bytes)
{
    QFile out(pending.writePath());
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

// The mask can be read only by setting it, so the second call puts the old value back at once.
mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

TEST(PendingOutputFile, NothingIsVisibleUntilCommitAndANewFileGetsTheUsualMode)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"novo.csv"_s);
    PendingOutputFile pending;
    QString error;
    ASSERT_TRUE(pending.create(target, OutputPathRule(), &error)) << error.toStdString();
    ASSERT_TRUE(writeThrough(pending, "a;b\n"));
    // The listing includes hidden files, so this also rules out a temporary file under a dotted
    // name.
    EXPECT_EQ(everything(dir.path()), QStringList()) << "written, not yet in place";
    ASSERT_TRUE(pending.commit(&error)) << error.toStdString();
    EXPECT_EQ(everything(dir.path()), QStringList{u"novo.csv"_s});
    EXPECT_EQ(contentOf(target), "a;b\n");
    // A new file follows the process's umask: 022 gives 0644, 077 gives 0600. A temporary file's
    // private mode must not survive the commit.
    EXPECT_EQ(modeOf(target), mode_t(0644 & ~currentUmask()));
}

TEST(PendingOutputFile, AReplacedFileKeepsItsModeAndALinkKeepsPointingAtIt)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(u"real.csv"_s);
    {
        QFile old(real);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("velho");
    }
    // Differs from the 0644 that a new file gets under a umask of 022, so a mode that was kept can
    // be told from a default one.
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    const QString link = dir.filePath(u"atalho.csv"_s);
    ASSERT_TRUE(QFile::link(real, link));

    PendingOutputFile pending;
    QString error;
    // The target is given as the link. Renaming over that path would replace the link with a plain
    // file and leave real.csv with its old content.
    ASSERT_TRUE(pending.create(link, OutputPathRule(), &error)) << error.toStdString();
    ASSERT_TRUE(writeThrough(pending, "novo"));
    ASSERT_TRUE(pending.commit(&error)) << error.toStdString();
    EXPECT_EQ(contentOf(real), "novo");
    EXPECT_EQ(modeOf(real), mode_t(0640));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real) << "the link itself is not replaced";
    // The link and the file it points at, with no temporary file beside them.
    EXPECT_EQ(everything(dir.path()), (QStringList{u"atalho.csv"_s, u"real.csv"_s}));
}

TEST(PendingOutputFile, DiscardedLeavesNothingAndTheOldFileAsItWas)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"x.pdf"_s);
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("antigo");
    }
    {
        // The inner scope ends the object's life without a commit, and its destructor has to do
        // the discarding.
        PendingOutputFile pending;
        QString error;
        ASSERT_TRUE(pending.create(target, OutputPathRule(), &error)) << error.toStdString();
        ASSERT_TRUE(writeThrough(pending, "pela metade"));
    } // dropped without commit, as a failed run does
    EXPECT_EQ(contentOf(target), "antigo");
    EXPECT_EQ(everything(dir.path()), QStringList{u"x.pdf"_s});
}

TEST(PendingOutputFile, ATargetThatBecameAFolderMeanwhileIsStillRefused)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"saida.csv"_s);
    PendingOutputFile pending;
    QString error;
    ASSERT_TRUE(pending.create(target, OutputPathRule(), &error)) << error.toStdString();
    ASSERT_TRUE(writeThrough(pending, "x"));
    // The folder appears after create has accepted the path, so commit has to look at the target
    // again.
    ASSERT_TRUE(QDir().mkdir(target));
    EXPECT_FALSE(pending.commit(&error));
    EXPECT_TRUE(error.contains(u"é uma pasta"_s)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(target).isDir());
    // The refused commit leaves nothing in the folder besides the directory that took the name.
    EXPECT_EQ(everything(dir.path()), QStringList{u"saida.csv"_s});
}

TEST(PendingOutputFile, RemovesOnlyLeftoversOfAGoneWriterOlderThanThisProcess)
{
    QTemporaryDir dir;
    // A pid no process has: past the kernel's maximum.
    QFile maxPid(u"/proc/sys/kernel/pid_max"_s);
    ASSERT_TRUE(maxPid.open(QIODevice::ReadOnly));
    // Pids stay below pid_max, so a maximum of 4194304 gives the name 4194305, which cannot belong
    // to a running process.
    const QString gone = QString::number(maxPid.readAll().trimmed().toLongLong() + 1);
    const QString own = QString::number(::getpid());
    // Creates an empty file and, when old is set, moves its times back to second 1,000,000,000 of
    // the epoch, in 2001, well before this process started.
    const auto make = [&](const QString &name, bool old) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        if (old) {
            const struct timeval times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
            EXPECT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
        }
    };
    make(u".rel.pdf.omv-"_s + gone + u"-abc123.part"_s, true);   // a killed run's
    make(u".rel.pdf.omv-"_s + own + u"-abc123.part"_s, true);    // a writer still running
    make(u".novo.pdf.omv-"_s + gone + u"-zz9zz9.part"_s, false); // made after this process began
    make(u".rel.pdf.omv-"_s + gone + u"-abc.part"_s, true);      // not our naming
    make(u"rel.pdf"_s, true);
    // Only the first file meets all three conditions: a name of the expected form, a pid that is
    // gone and an age before this process. Each of the next three breaks one of them, and rel.pdf
    // is an ordinary output.
    EXPECT_EQ(PendingOutputFile::removeLeftovers(dir.path()), 1);
    QStringList kept{u".novo.pdf.omv-"_s + gone + u"-zz9zz9.part"_s,
                     u".rel.pdf.omv-"_s + gone + u"-abc.part"_s,
                     u".rel.pdf.omv-"_s + own + u"-abc123.part"_s, u"rel.pdf"_s};
    // Both lists are sorted the same way, so the order in which the folder is listed does not
    // matter; joining them makes a failure show the full names.
    kept.sort();
    QStringList left = everything(dir.path());
    left.sort();
    EXPECT_EQ(left.join(u' ').toStdString(), kept.join(u' ').toStdString());
}

// Where the file system has no unnamed files: a hidden file of our naming while it is written,
// renamed over the target on commit, removed when discarded, and removed at a later run when the
// process that wrote it was killed.
TEST(PendingOutputFile, TheNamedFallbackLeavesNothingButTheTarget)
{
    // Kind::Named forces the fallback even where the file system could do without a name, so the
    // test does not depend on where the temporary folder lies.
    QTemporaryDir dir;
    const QString target = dir.filePath(u"lista.csv"_s);
    QString error;
    {
        PendingOutputFile pending(PendingOutputFile::Kind::Named);
        ASSERT_TRUE(pending.create(target, OutputPathRule(), &error)) << error.toStdString();
        ASSERT_TRUE(writeThrough(pending, "descartado"));
        // Unlike the default kind, this one is visible while it is written, under a name that
        // carries the target and the writer's pid.
        const QStringList writing = everything(dir.path());
        ASSERT_EQ(writing.size(), 1);
        EXPECT_TRUE(writing.first().startsWith(u".lista.csv.omv-%1-"_s.arg(::getpid())))
            << writing.first().toStdString();
    }
    EXPECT_EQ(everything(dir.path()), QStringList()) << "discarded";
    {
        PendingOutputFile pending(PendingOutputFile::Kind::Named);
        ASSERT_TRUE(pending.create(target, OutputPathRule(), &error)) << error.toStdString();
        ASSERT_TRUE(writeThrough(pending, "gravado"));
        ASSERT_TRUE(pending.commit(&error)) << error.toStdString();
    }
    // After the rename the temporary name is gone, and the target is the one entry left.
    EXPECT_EQ(everything(dir.path()), QStringList{u"lista.csv"_s});
    EXPECT_EQ(contentOf(target), "gravado");

    // A writer killed in the middle: its file stays until a later run in that folder.
    const pid_t child = ::fork();
    // The child writes under its own pid, which is what marks its file as belonging to another
    // process. It leaves through _exit, so no destructor runs and the file stays behind.
    ASSERT_GE(child, 0);
    if (child == 0) {
        PendingOutputFile pending(PendingOutputFile::Kind::Named);
        QString childError;
        if (pending.create(target, OutputPathRule(), &childError))
            writeThrough(pending, "pela metade");
        ::_exit(0); // as if killed: nothing cleans up
    }
    int status = 0;
    // Waiting also reaps the child. Until then it is a zombie whose pid still exists, and its file
    // could pass for that of a running writer.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    QStringList left = everything(dir.path());
    left.removeAll(u"lista.csv"_s);
    ASSERT_EQ(left.size(), 1) << "the killed writer's file";
    // Made before the next run began.
    const struct timeval times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    // The child wrote its file after this process began, and such files are spared. Setting the
    // time back makes it look like one from before.
    ASSERT_EQ(::utimes(QFile::encodeName(dir.filePath(left.first())).constData(), times), 0);
    // Creating an output is enough to clear the folder. This object is not committed yet when the
    // folder is listed, and as the default kind it shows no file of its own.
    PendingOutputFile next;
    ASSERT_TRUE(next.create(target, OutputPathRule(), &error)) << error.toStdString();
    EXPECT_EQ(everything(dir.path()), QStringList{u"lista.csv"_s});
    EXPECT_EQ(contentOf(target), "gravado");
}

TEST(PendingOutputFile, AFullDiskIsToldAsSuchNamingTheChosenFile)
{
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath(u"pequeno"_s);
    ASSERT_TRUE(QDir().mkdir(mountPoint));
    // Mounting gives a disk of 64 KiB that can be filled without touching the real one.
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
    // Declared before pending and out, so it runs after both are destroyed; a file still open
    // would keep the mount busy.
    const auto unmount = qScopeGuard([&] { ::umount(QFile::encodeName(mountPoint).constData()); });
    const QString target = mountPoint + u"/relatorio.csv"_s;
    PendingOutputFile pending;
    QString error;
    ASSERT_TRUE(pending.create(target, OutputPathRule(), &error)) << error.toStdString();
    QFile out(pending.writePath());
    // Without a buffer each block reaches the file system at once, so the failing write is seen in
    // the loop and not at a later flush.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    // Up to 64 blocks of 4 KiB, 256 KiB in all, against a disk of 64 KiB: the loop ends at the
    // first short or failed write.
    for (int i = 0; i < 64 && out.write(block) == block.size(); ++i) {
    }
    // The message goes in with the internal write path and no useful cause, and must come out with
    // the path the user chose and the real reason.
    const QString text = pending.describeFailure(
        u"Não foi possível gravar '%1': Unknown error"_s.arg(pending.writePath()));
    EXPECT_EQ(text, u"Não foi possível gravar '%1': o disco está cheio."_s.arg(target));
}

namespace {

struct SinkCase
{
    const char *name;
    ReportFileFormat format;
    Engine engine;
};

void PrintTo(const SinkCase &c, std::ostream *os)
{
    *os << c.name;
}

class FailingRun : public ::testing::TestWithParam<SinkCase>
{
};

// Rows 1 to 5000, where row 1501 raises an error in the database (an integer overflow): the run
// fails well after the sink has begun writing. (The PostgreSQL driver reads a failing result
// whole before the first row, so the failure there comes before the sink begins.)
const QByteArray failingOnSqlite =
    R"({"title": "Falha", "queries": [{"sql": "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 5000) SELECT I, abs(1500 - I - 9223372036854775807) AS V FROM N"}], "columns": [{"field": "I", "format": "integer"}, {"field": "V"}]})";

} // namespace

TEST_P(FailingRun, AFailureInTheMiddleOfTheRowsLeavesNoFileAndTheOldOneAsItWas)
{
    DATABASE_OR_SKIP(GetParam().engine, db);
    // For I = 1500 the argument of abs is -9223372036854775807, which still has a positive
    // counterpart. For I = 1501 it is -9223372036854775808, the smallest 64-bit integer, whose
    // absolute value does not fit, so SQLite raises an error.
    const ReportDefinition def = definitionOf(failingOnSqlite);
    QTemporaryDir dir;
    const QString target = dir.filePath(u"relatorio."_s + reportFormatExtension(GetParam().format));
    Binder binder;
    {
        const std::unique_ptr<ReportSink> sink = createReportFileSink(GetParam().format);
        const ReportRunResult result = run(def, db, *sink, binder, target);
        EXPECT_FALSE(result.ok);
        // 1500 good rows precede the failing one; a count this high means the failure did not come
        // at the start of the query.
        EXPECT_GE(result.rows, 1000) << "the sink had rows when the run failed";
    } // the sink goes after the run, as the screen's does
    EXPECT_EQ(everything(dir.path()), QStringList());

    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("anterior");
    }
    {
        // The second run has a file to lose: a sink that opened the target directly would already
        // have truncated it when the query failed.
        const std::unique_ptr<ReportSink> sink = createReportFileSink(GetParam().format);
        EXPECT_FALSE(run(def, db, *sink, binder, target).ok);
    }
    EXPECT_EQ(contentOf(target), "anterior");
    EXPECT_EQ(everything(dir.path()), QStringList{QFileInfo(target).fileName()});
}

INSTANTIATE_TEST_SUITE_P(
    FormatsAndEngines, FailingRun,
    ::testing::Values(SinkCase{"PdfSqlite", ReportFileFormat::Pdf, Engine::Sqlite},
                      SinkCase{"XlsxSqlite", ReportFileFormat::Xlsx, Engine::Sqlite},
                      SinkCase{"CsvSqlite", ReportFileFormat::Csv, Engine::Sqlite},
                      SinkCase{"HtmlSqlite", ReportFileFormat::Html, Engine::Sqlite}),
    [](const ::testing::TestParamInfo<SinkCase> &info) { return std::string(info.param.name); });
