#include "OutputTargets.h"

#include <QFile>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The same file: one device and inode, whatever path or link leads there.
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa = {};
    struct stat sb = {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

QString OutputTargets::check(const QList<std::pair<QString, QString>> &outputs,
                             const QStringList &inputs)
{
    for (const auto &[option, path] : outputs) {
        if (path.isEmpty())
            continue;
        for (const QString &input : inputs) {
            if (!input.isEmpty() && sameFile(path, input))
                return u"%1 '%2' é o arquivo %3, que o sistema lê: escolha outro arquivo de saída."_s
                    .arg(option, path, input);
        }
    }
    return {};
}
