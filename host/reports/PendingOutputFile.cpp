/*
 * Writes an output file under a temporary identity in the target's folder and gives it the
 * target's name in one step once it is complete. create() checks the target against the rule,
 * clears old leftovers and opens an unnamed file, or a hidden named one where that is not
 * possible. The caller then writes through the write path, and commit() checks the rule again,
 * sets the permissions and links or renames the file into place. An open fd_ marks a pending file,
 * and a non-empty namedPath_ marks the named kind. discard() drops whatever is pending, on
 * failure, on reuse and on destruction.
 */
#include "PendingOutputFile.h"

#include "SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Room below which a failed write is taken for a full disk.
constexpr unsigned long long fullBelow = 1024 * 1024;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Gives an open descriptor a path, so that code which opens files by name can reach a file that
// has none. It holds only inside this process and while the descriptor stays open.
QString procPath(int fd)
{
    return u"/proc/self/fd/"_s + QString::number(fd);
}

// ".<name>.omv-<pid>-<random>.part" beside the target.
QString privateName(const QString &resolvedTarget)
{
    // For "report.pdf" in process 4321 this gives something like
    // ".report.pdf.omv-4321-k3x9a0.part". Staying in the target's folder keeps the later rename
    // within one directory.
    const QFileInfo info(resolvedTarget);
    static constexpr char16_t letters[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
    QString random;
    for (int i = 0; i < 6; ++i)
        random += QChar(letters[QRandomGenerator::global()->bounded(36)]);
    return info.absoluteDir().filePath(u"."_s + info.fileName() + u".omv-"_s +
                                       QString::number(::getpid()) + u'-' + random + u".part"_s);
}

// Must stay in step with privateName(): the capture is the process id that removeLeftovers()
// tests.
const QRegularExpression &leftoverPattern()
{
    static const QRegularExpression pattern(u"^\\..*\\.omv-(\\d+)-[a-z0-9]{6}\\.part$"_s);
    return pattern;
}

// The permissions of a new file: 0644 (readable by all, written by its owner) minus the
// process's umask, read without changing it.
mode_t newFileMode()
{
    QFile status(u"/proc/self/status"_s);
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The mask is octal: "0027" gives 0644 & ~0027 = 0640.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(0644 & ~mask);
            }
        }
    }
    return 0644;
}

// When this process started, in seconds since the epoch (0 when it cannot be told).
qint64 processStart()
{
    QFile stat(u"/proc/self/stat"_s);
    QFile system(u"/proc/stat"_s);
    if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray own = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = own.mid(own.lastIndexOf(')') + 2).split(' ');
    // The list begins at field 3 of the line, so field 22 is at index 19 and needs at least 20
    // entries.
    if (fields.size() < 20)
        return 0;
    const qint64 ticks = fields.at(19).toLongLong(); // starttime, field 22 of the line
    qint64 boot = 0;
    for (const QByteArray &line : system.readAll().split('\n')) {
        if (line.startsWith("btime "))
            boot = line.mid(6).trimmed().toLongLong();
    }
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    // Start time is counted in ticks since boot: boot 1700000000 with 250050 ticks at 100 per
    // second gives 1700002500, the fraction dropped.
    return boot > 0 && perSecond > 0 ? boot + ticks / perSecond : 0;
}

// Signal 0 only tests for existence. A process of another user fails with EPERM and counts as
// alive; ids of 0 and below address process groups, so they are refused.
bool processGone(pid_t pid)
{
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

PendingOutputFile::~PendingOutputFile()
{
    discard();
}

bool PendingOutputFile::create(const QString &target, const OutputPathRule &rule, QString *error)
{
    discard();
    const OutputPathRule::Decision decision = rule.check(target);
    if (!decision.ok()) {
        *error = decision.error;
        return false;
    }
    rule_ = rule;
    target_ = target;
    resolved_ = decision.target;
    const QString folder = QFileInfo(resolved_).absolutePath();
    removeLeftovers(folder);

    // The kernel frees an unnamed file when its last descriptor closes, so even a crash leaves
    // nothing behind. Mode 0600 keeps it private until commit() sets the final one.
    if (kind_ == Kind::Unnamed)
        fd_ = ::open(encoded(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ >= 0 && ::access(encoded(procPath(fd_)).constData(), F_OK) == 0) {
        writePath_ = procPath(fd_);
        return true;
    }
    // EOPNOTSUPP doubles here as the signal to go on to a named file, also when that kind was
    // asked for or /proc is not usable.
    const int unnamedError = kind_ == Kind::Named || fd_ >= 0 ? EOPNOTSUPP : errno;
    if (fd_ >= 0) {
        ::close(fd_); // no /proc to reach it by name: a named file instead
        fd_ = -1;
    }
    if (unnamedError != EOPNOTSUPP && unnamedError != EISDIR && unnamedError != EINVAL) {
        *error = u"Não foi possível gravar '%1': %2."_s.arg(target, systemErrorText(unnamedError));
        return false;
    }
    // The file system has no unnamed files.
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        // O_EXCL refuses a name already taken, and only that failure draws a new name.
        namedPath_ = privateName(resolved_);
        fd_ =
            ::open(encoded(namedPath_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        *error = u"Não foi possível gravar '%1': %2."_s.arg(target, systemErrorText(errno));
        // The last name tried may be another writer's file; left set, discard() would delete it.
        namedPath_.clear();
        return false;
    }
    writePath_ = namedPath_;
    return true;
}

bool PendingOutputFile::commit(QString *error)
{
    // An empty message after the fchmod/place step below means fchmod failed, so errno still has
    // to be reported.
    error->clear();
    if (fd_ < 0) {
        *error =
            u"Não foi possível gravar '%1': o arquivo temporário não está aberto."_s.arg(target_);
        return false;
    }
    // Checked again: the target may have changed while the report ran.
    const OutputPathRule::Decision decision = rule_.check(target_);
    if (!decision.ok() || decision.target != resolved_) {
        *error = decision.ok()
                     ? u"O arquivo de saída '%1' mudou de lugar durante a gravação; nada foi "
                       u"gravado."_s.arg(target_)
                     : decision.error;
        discard();
        return false;
    }
    struct stat old = {};
    const bool replacing = ::stat(encoded(resolved_).constData(), &old) == 0;
    // The permission bits only: a set-user-ID bit would not survive writing in place either.
    const mode_t mode = replacing ? mode_t(old.st_mode & 0777) : newFileMode();
    if (::fchmod(fd_, mode) != 0 || !place(error)) {
        if (error->isEmpty())
            *error = u"Não foi possível gravar '%1': %2."_s.arg(target_, systemErrorText(errno));
        discard();
        return false;
    }
    ::close(fd_);
    fd_ = -1;
    // After a rename the private name is gone; clearing it leaves the destructor nothing to
    // remove.
    namedPath_.clear();
    writePath_.clear();
    return true;
}

bool PendingOutputFile::place(QString *error)
{
    const QByteArray target = encoded(resolved_);
    if (!namedPath_.isEmpty()) {
        if (::rename(encoded(namedPath_).constData(), target.constData()) == 0)
            return true;
        *error = u"Não foi possível gravar '%1': %2."_s.arg(target_, systemErrorText(errno));
        return false;
    }
    // This path is a symbolic link, so linkat needs AT_SYMLINK_FOLLOW to link the open file and
    // not the link itself.
    const QByteArray unnamed = encoded(procPath(fd_));
    // A new file: linked in under its name, which fails rather than replace one made meanwhile.
    if (::linkat(AT_FDCWD, unnamed.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) ==
        0)
        return true;
    if (errno != EEXIST) {
        *error = u"Não foi possível gravar '%1': %2."_s.arg(target_, systemErrorText(errno));
        return false;
    }
    // Replacing: a private name beside the target, then one rename over it.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // linkat cannot replace an existing name but rename can, hence the two steps.
        const QString name = privateName(resolved_);
        const QByteArray linked = encoded(name);
        if (::linkat(AT_FDCWD, unnamed.constData(), AT_FDCWD, linked.constData(),
                     AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        if (::rename(linked.constData(), target.constData()) == 0)
            return true;
        // unlink may overwrite errno, and the message below must report the rename's failure.
        const int failed = errno;
        ::unlink(linked.constData());
        errno = failed;
        break;
    }
    *error = u"Não foi possível gravar '%1': %2."_s.arg(target_, systemErrorText(errno));
    return false;
}

// Can be called repeatedly. target_ is kept, so later messages can still name the file.
void PendingOutputFile::discard()
{
    if (!namedPath_.isEmpty())
        ::unlink(encoded(namedPath_).constData());
    namedPath_.clear();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    writePath_.clear();
}

QString PendingOutputFile::describeFailure(const QString &writerError) const
{
    // Needs the descriptor still open to measure the room: 200 free blocks of 4096 bytes are
    // 819200, under the limit, so the disk is reported as full. Otherwise the writer's text is
    // kept, with the temporary path replaced by the target the user knows.
    struct statvfs room = {};
    if (fd_ >= 0 && ::fstatvfs(fd_, &room) == 0 &&
        (unsigned long long)room.f_bavail * room.f_frsize < fullBelow)
        return u"Não foi possível gravar '%1': o disco está cheio."_s.arg(target_);
    QString text = writerError;
    if (!writePath_.isEmpty())
        text.replace(writePath_, target_);
    return text;
}

bool PendingOutputFile::copy(const QString &source, const QString &target,
                             const OutputPathRule &rule, QString *error)
{
    // Each early return below destroys this object, which discards the partial copy and leaves the
    // target untouched.
    PendingOutputFile out;
    if (!out.create(target, rule, error))
        return false;
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly)) {
        *error = u"Não foi possível ler '%1': %2"_s.arg(source, from.errorString());
        return false;
    }
    QFile to(out.writePath());
    if (!to.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = out.describeFailure(u"Não foi possível gravar '%1'."_s.arg(target));
        return false;
    }
    while (!from.atEnd()) {
        const QByteArray chunk = from.read(1 << 20);
        if (chunk.isEmpty() && from.error() != QFileDevice::NoError) {
            *error = u"Não foi possível ler '%1': %2"_s.arg(source, from.errorString());
            return false;
        }
        if (to.write(chunk) != chunk.size()) {
            *error = out.describeFailure(u"Não foi possível gravar '%1'."_s.arg(target));
            return false;
        }
    }
    // QFile buffers writes, so a late failure such as a full disk may show only here; it must be
    // caught before commit().
    if (!to.flush()) {
        *error = out.describeFailure(u"Não foi possível gravar '%1'."_s.arg(target));
        return false;
    }
    to.close();
    return out.commit(error);
}

int PendingOutputFile::removeLeftovers(const QString &folder)
{
    const QDir dir(folder);
    // The names start with a dot, so they are listed only with QDir::Hidden. This wildcard is
    // looser than leftoverPattern(), which decides below.
    const QStringList names =
        dir.entryList({u".*.omv-*.part"_s}, QDir::Files | QDir::Hidden | QDir::System);
    if (names.isEmpty())
        return 0;
    // With a start of 5000, a file last modified at 4999 may go and one at 5000 stays. An unknown
    // start (0) keeps them all.
    const qint64 started = processStart();
    int removed = 0;
    for (const QString &name : names) {
        const QRegularExpressionMatch match = leftoverPattern().match(name);
        if (!match.hasMatch())
            continue;
        const QByteArray path = encoded(dir.filePath(name));
        // lstat does not follow links, so a symbolic link with a matching name is skipped, as are
        // files of other users.
        struct stat st = {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // Only a file whose writer is gone and that was there before this process began.
        if (!processGone(pid_t(match.captured(1).toLongLong())) || started == 0 ||
            st.st_mtime >= started)
            continue;
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}
