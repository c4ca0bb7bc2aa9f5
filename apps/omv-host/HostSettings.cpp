/*
 * Turns the [packages] section into entries, each with a caption from [menu] and an absolute path.
 * read() collects the keys and values first, then checks and resolves them in turn; the first
 * empty value ends it with an error. A package file that does not exist is no error here, since
 * resolvePackagePath() only chooses the path to try.
 */
#include "HostSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

// An unquoted ',' makes QSettings split a value into a list; a path may hold one.
QString text(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString().trimmed();
}

} // namespace

HostSettingsResult HostSettings::read(const QString &settingsFile)
{
    HostSettingsResult result;
    const QFileInfo info(settingsFile);
    const QString file = info.absoluteFilePath();
    // Checked by hand because QSettings takes a missing file for an empty one and reports no
    // error.
    if (!info.isFile() || !info.isReadable()) {
        result.error = u"Não foi possível ler o arquivo de configurações '%1'."_s.arg(file);
        return result;
    }
    QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        result.error = u"O arquivo de configurações '%1' não está no formato INI."_s.arg(file);
        return result;
    }
    const QString libraryDir = QCoreApplication::applicationDirPath() + u"/../lib"_s;
    settings.beginGroup(u"packages"_s);
    const QStringList codes = settings.childKeys();
    QList<std::pair<QString, QString>> paths;
    for (const QString &code : codes)
        paths.append({code, text(settings.value(code))});
    // The group must be closed before the captions are read: inside it, "menu/X" would be looked
    // up as "packages/menu/X".
    settings.endGroup();

    for (const auto &[code, value] : paths) {
        if (value.isEmpty()) {
            result.error =
                u"O pacote '%1' não tem arquivo na seção [packages] de '%2'."_s.arg(code, file);
            // The entries before the empty one are dropped, so a failed result carries no partial
            // list.
            result.packages.clear();
            return result;
        }
        QString caption = text(settings.value(u"menu/"_s + code));
        if (caption.isEmpty())
            caption = code;
        result.packages.append(
            {code, caption, resolvePackagePath(value, info.absolutePath(), libraryDir)});
    }
    return result;
}

QString HostSettings::resolvePackagePath(const QString &value, const QString &settingsDir,
                                         const QString &libraryDir)
{
    if (QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    const QString besideSettings = QDir::cleanPath(QDir(settingsDir).absoluteFilePath(value));
    if (QFileInfo::exists(besideSettings))
        return besideSettings;
    // With the executable in /opt/omv/bin, libraryDir is /opt/omv/bin/../lib, and cleanPath turns
    // the value "x.so" into /opt/omv/lib/x.so.
    const QString inLibraryDir = QDir::cleanPath(QDir(libraryDir).absoluteFilePath(value));
    if (QFileInfo::exists(inLibraryDir))
        return inLibraryDir;
    return besideSettings;
}
