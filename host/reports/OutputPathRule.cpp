#include "OutputPathRule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

std::optional<struct stat> statOf(const QString &path, bool followLinks = true)
{
    struct stat st = {};
    const QByteArray name = QFile::encodeName(path);
    const int rc = followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st);
    if (rc != 0)
        return std::nullopt;
    return st;
}

bool sameInode(const struct stat &a, const QString &other)
{
    const auto b = statOf(other);
    return b && a.st_dev == b->st_dev && a.st_ino == b->st_ino;
}

// The path with its links resolved; for a path that does not exist, its folder's resolved path
// and its own name.
QString resolved(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((dir.isEmpty() ? info.absolutePath() : dir) + u'/' + info.fileName());
}

bool inGroup(gid_t gid)
{
    if (gid == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[size_t(i)] == gid)
            return true;
    }
    return false;
}

// Whether the mode bits grant the user the access: the owner's, the group's or the others' bits
// as the kernel picks them. Root passes the permission bits by privilege, so for root the bits
// still decide: a file that nobody may write (0444) is refused to root as well.
bool modeAllows(const struct stat &st, bool write, bool search)
{
    const uid_t uid = ::geteuid();
    mode_t w = 0;
    mode_t x = 0;
    if (uid == 0) {
        w = S_IWUSR | S_IWGRP | S_IWOTH;
        x = S_IXUSR | S_IXGRP | S_IXOTH;
    } else if (st.st_uid == uid) {
        w = S_IWUSR;
        x = S_IXUSR;
    } else if (inGroup(st.st_gid)) {
        w = S_IWGRP;
        x = S_IXGRP;
    } else {
        w = S_IWOTH;
        x = S_IXOTH;
    }
    return (!write || (st.st_mode & w) != 0) && (!search || (st.st_mode & x) != 0);
}

// The bits, and then the kernel's own answer (ACLs, a read-only mount).
bool writable(const QString &path, const struct stat &st, bool folder)
{
    if (!modeAllows(st, true, folder))
        return false;
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), folder ? W_OK | X_OK : W_OK,
                       AT_EACCESS) == 0;
}

QString kindOf(const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        return u"é uma pasta"_s;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return u"é um dispositivo"_s;
    if (S_ISFIFO(st.st_mode))
        return u"é um pipe nomeado (fifo)"_s;
    if (S_ISSOCK(st.st_mode))
        return u"é um socket"_s;
    return u"não é um arquivo comum"_s;
}

bool under(const QString &path, const QString &dir)
{
    return !dir.isEmpty() && (path == dir || path.startsWith(dir + u'/'));
}

} // namespace

OutputPathRule::OutputPathRule(ProtectedPaths paths) : paths_(std::move(paths))
{}

OutputPathRule::Decision OutputPathRule::check(const QString &path) const
{
    Decision d;
    const auto refuse = [&](const QString &why) {
        d.error =
            u"Não é possível gravar o arquivo de saída '%1': %2. Escolha outro arquivo."_s.arg(path,
                                                                                               why);
        d.refused = true;
        return d;
    };
    if (path.trimmed().isEmpty()) {
        d.error = u"Nenhum arquivo de saída foi informado."_s;
        return d;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const auto link = statOf(absolute, false);
    const auto st = statOf(absolute);
    if (link && !st)
        return refuse(u"é um link simbólico para um caminho que não existe"_s);
    d.exists = st.has_value();
    d.target = resolved(absolute);

    // The host's own files, by name (they may not exist yet: a -wal appears with the first
    // write) and by inode (another name or a hard link for the same file).
    const auto isFile = [&](const QString &file) {
        return !file.isEmpty() && (d.target == resolved(file) || (st && sameInode(*st, file)));
    };
    if (isFile(paths_.settingsFile))
        return refuse(u"é o arquivo de configuração em uso"_s);
    if (isFile(paths_.databaseFile))
        return refuse(u"é o banco de dados em uso"_s);
    if (!paths_.databaseFile.isEmpty()) {
        for (const QString &suffix : {u"-journal"_s, u"-wal"_s, u"-shm"_s}) {
            if (isFile(paths_.databaseFile + suffix))
                return refuse(
                    u"é um arquivo do banco de dados em uso ('%1')"_s.arg(paths_.databaseFile));
        }
    }
    for (const QString &secret : paths_.secretFiles) {
        if (isFile(secret))
            return refuse(u"é um arquivo de senha ou de token que a configuração em uso lê"_s);
    }
    if (under(d.target, resolved(paths_.reportsDir)))
        return refuse(u"fica na pasta dos relatórios ('%1')"_s.arg(paths_.reportsDir));
    if (under(d.target, resolved(paths_.optionsDir)))
        return refuse(u"fica na pasta das opções salvas ('%1')"_s.arg(paths_.optionsDir));

    if (st && !S_ISREG(st->st_mode))
        return refuse(kindOf(*st));
    const QString folder = QFileInfo(d.target).absolutePath();
    const auto folderStat = statOf(folder);
    if (!folderStat || !S_ISDIR(folderStat->st_mode)) {
        d.error = u"Não foi possível gravar '%1': a pasta '%2' não existe."_s.arg(
            path, QFileInfo(absolute).absolutePath());
        return d;
    }
    if (st && !writable(d.target, *st, false))
        return refuse(u"o arquivo é somente leitura"_s);
    // The file is written beside the target and renamed over it: the folder must allow that,
    // or the rename would do what writing in place could not.
    if (!writable(folder, *folderStat, true))
        return refuse(u"a pasta '%1' não permite gravar"_s.arg(folder));
    return d;
}
