/*
 * Fills an INI file with fixed demo values and creates an empty demo.db in the same directory. The
 * values go into a QSettings object, and only the final sync shows whether they could be written.
 * Either failure comes back as a message, success as an empty string.
 */
#include "DemoSettingsFile.h"

#include <components/Environment.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

QString DemoSettingsFile::write(const QString &file, const QString &packagePath)
{
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(Environment::BranchKey.toString(), u"0001"_s);
    settings.setValue(Environment::BranchNameKey.toString(), u"MATRIZ"_s);
    settings.setValue(Environment::PerBranchKey.toString(), false);
    settings.setValue(Environment::ServerUrlKey.toString(), u"127.0.0.1"_s);
    settings.setValue(Environment::ServerPortKey.toString(), 8211);
    settings.setValue(Environment::ProductPictureKey.toString(), u"9.99.999;0;_"_s);
    // No query runs while the screen only opens: an empty database (SQLite takes an empty file
    // for one) passes the host's check at start.
    const QString database = QFileInfo(file).absoluteDir().filePath(u"demo.db"_s);
    // WriteOnly truncates, so a demo.db already there is emptied too.
    QFile empty(database);
    if (!empty.open(QIODevice::WriteOnly))
        return u"Não foi possível criar o banco vazio '%1': %2"_s.arg(database,
                                                                      empty.errorString());
    empty.close();
    settings.setValue(u"database/path"_s, u"demo.db"_s);
    settings.setValue(u"packages/OMV07230"_s, packagePath);
    settings.setValue(u"menu/OMV07230"_s, u"Movimentação de Pedidos"_s);
    // QSettings may hold values in memory and write them later; without this the status read next
    // would not yet tell of a failed write.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return u"Não foi possível gravar o arquivo de configurações '%1'."_s.arg(file);
    return {};
}
