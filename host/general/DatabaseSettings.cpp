/*
 * Turns the connection groups of the settings file into connection parameters, or into an error
 * that names the file and the key. Both public readers go through readConnectionGroup, which
 * checks the file, then the keys, and stops at the first thing wrong. readReplicaSettings adds
 * what only a standby has: it may be absent, it takes one driver, and it has a lag limit. Warnings
 * travel beside a good result and do not stop it.
 */
#include "DatabaseSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

using Code = DatabaseSettingsError::Code;

DatabaseSettingsResult failure(Code code, const QString &file, const QString &key,
                               const QString &message)
{
    // The params of a failure stay at their defaults, so no half-read connection goes out with an
    // error.
    DatabaseSettingsResult result;
    result.error = {code, file, key, message};
    return result;
}

QString resolved(const QString &path, const QDir &base)
{
    // An absolute path is kept; a relative one starts at base and not at the working directory.
    // With base /etc/omv, ../data/omv.sqlite gives /etc/data/omv.sqlite.
    return QDir::cleanPath(base.absoluteFilePath(path));
}

// The connection keys of one group ("database" or "replica"); defaultDriver when it names none.
DatabaseSettingsResult readConnectionGroup(const QString &settingsFile, const QString &group,
                                           const QString &defaultDriver)
{
    // QSettings treats a missing file as an empty one and reports no error, so existence has to be
    // tested first; otherwise the user would be told of a missing key instead of a missing file.
    const QFileInfo info(settingsFile);
    if (!info.exists())
        return failure(Code::FileNotFound, settingsFile, {},
                       u"Arquivo de configuração não encontrado: %1"_s.arg(settingsFile));
    if (!info.isFile() || !info.isReadable())
        return failure(Code::FileUnreadable, settingsFile, {},
                       u"Não foi possível ler o arquivo de configuração %1."_s.arg(settingsFile));

    QSettings settings(settingsFile, QSettings::IniFormat);
    if (settings.status() == QSettings::AccessError)
        return failure(Code::FileUnreadable, settingsFile, {},
                       u"Não foi possível ler o arquivo de configuração %1."_s.arg(settingsFile));
    if (settings.status() == QSettings::FormatError)
        return failure(Code::FormatError, settingsFile, {},
                       u"O arquivo de configuração %1 está mal formado."_s.arg(settingsFile));

    const QDir base = info.absoluteDir();
    const auto text = [&](const QString &key) {
        return settings.value(group + u'/' + key).toString().trimmed();
    };
    const auto invalid = [&](const QString &key, const QString &what) {
        return failure(
            Code::InvalidValue, settingsFile, group + u'/' + key,
            u"Configuração inválida em %1, chave %2/%3: %4"_s.arg(settingsFile, group, key, what));
    };
    const auto missing = [&](const QString &key, const QString &what) {
        return failure(Code::MissingValue, settingsFile, group + u'/' + key,
                       u"Configuração incompleta em %1: falta a chave %2/%3 (%4)."_s.arg(
                           settingsFile, group, key, what));
    };

    // Tested before the other keys and whatever the driver, so a password in the file is refused
    // even where it would not be used.
    if (settings.contains(group + u"/password"_s))
        return invalid(u"password"_s, u"a senha não pode ficar no arquivo de configuração; "
                                      u"use passwordFile ou a variável OMV_DB_PASSWORD."_s);

    TConnectionParams params;
    // Both time-outs are read before the SQLite branch returns, since statementTimeout serves that
    // driver too. An absent or blank key takes the fallback without a conversion, so ok stays
    // true; 0 passes, while -1 and 10s are refused.
    for (const auto &[key, target, fallback] :
         {std::tuple{u"connectTimeout"_s, &params.connectTimeout, DefaultConnectTimeout},
          std::tuple{u"statementTimeout"_s, &params.statementTimeout, DefaultStatementTimeout}}) {
        const QString value = text(key);
        bool ok = true;
        *target = value.isEmpty() ? fallback : value.toInt(&ok);
        if (!ok || *target < 0)
            return invalid(key, u"'%1' não é um número de segundos (0 ou mais)."_s.arg(value));
    }
    const QString driver = text(u"driver"_s).toUpper();
    // The file's text is upper-cased before the comparison, so qpsql is accepted as QPSQL.
    params.driver = driver.isEmpty() ? defaultDriver : driver;
    if (params.driver != u"QSQLITE"_s && params.driver != u"QPSQL"_s &&
        params.driver != u"QIBASE"_s)
        return invalid(u"driver"_s,
                       u"'%1' não é um driver aceito (QSQLITE, QPSQL ou QIBASE)."_s.arg(driver));

    // SQLite is done after its path: host, port, user and passwordFile are not looked at, so a
    // wrong value in one of them is no error here.
    if (params.driver == u"QSQLITE"_s) {
        const QString path = text(u"path"_s);
        if (path.isEmpty())
            return missing(u"path"_s, u"o arquivo do banco SQLite"_s);
        params.databaseName = resolved(path, base);
        return {params, {}, {}};
    }

    params.databaseName = text(u"name"_s);
    if (params.databaseName.isEmpty())
        return missing(u"name"_s, u"o nome do banco de dados no servidor"_s);
    params.hostName = text(u"host"_s);
    if (params.hostName.isEmpty())
        params.hostName = u"localhost"_s;
    const QString port = text(u"port"_s);
    // Without the key, port keeps the value TConnectionParams starts with. 0, 65536 and 54x are
    // refused.
    if (!port.isEmpty()) {
        bool ok = false;
        params.port = port.toInt(&ok);
        if (!ok || params.port < 1 || params.port > 65535)
            return invalid(u"port"_s, u"'%1' não é uma porta (1 a 65535)."_s.arg(port));
    }
    params.userName = text(u"user"_s);

    QStringList warnings;
    const QString passwordFile = text(u"passwordFile"_s);
    // A named password file that cannot be opened is an error; the environment variable is looked
    // at only when no file is named.
    if (!passwordFile.isEmpty()) {
        const QString path = resolved(passwordFile, base);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return invalid(u"passwordFile"_s,
                           u"não foi possível ler o arquivo de senha %1."_s.arg(path));
        // A file with mode 640 gives the warning and one with 600 does not; in both cases the
        // password is used.
        if (file.permissions() & (QFile::ReadGroup | QFile::ReadOther))
            warnings.append(u"O arquivo de senha %1 pode ser lido por outros usuários; "
                            u"restrinja-o ao dono (chmod 600 %1)."_s.arg(path));
        // Only the line end goes, "\r\n" included. Blanks stay, since they may belong to the
        // password, and an empty file gives an empty password.
        QString password = QString::fromUtf8(file.readLine());
        while (password.endsWith(u'\n') || password.endsWith(u'\r'))
            password.chop(1);
        params.password = password;
    } else if (qEnvironmentVariableIsSet(DatabasePasswordVariable)) {
        params.password = qEnvironmentVariable(DatabasePasswordVariable);
    }
    return {params, {}, warnings};
}

} // namespace

DatabaseSettingsResult readDatabaseSettings(const QString &settingsFile)
{
    return readConnectionGroup(settingsFile, u"database"_s, u"QSQLITE"_s);
}

ReplicaSettingsResult readReplicaSettings(const QString &settingsFile)
{
    ReplicaSettingsResult result;
    const QSettings settings(settingsFile, QSettings::IniFormat);
    // childGroups lists only groups that hold a key, so a bare [replica] heading counts as no
    // replica: a good result with nothing in it.
    if (!settings.childGroups().contains(u"replica"_s))
        return result;
    const auto invalid = [&](const QString &key, const QString &what) {
        result.error = {Code::InvalidValue, settingsFile, u"replica/"_s + key,
                        u"Configuração inválida em %1, chave replica/%2: %3"_s.arg(settingsFile,
                                                                                    key, what)};
        return result;
    };
    // A standby of streaming replication is a PostgreSQL server and nothing else.
    const QString driver = settings.value(u"replica/driver"_s).toString().trimmed().toUpper();
    // Tested here because readConnectionGroup would also accept QSQLITE and QIBASE. An absent
    // driver passes and becomes QPSQL through the default given below.
    if (!driver.isEmpty() && driver != u"QPSQL"_s)
        return invalid(u"driver"_s,
                       u"a réplica de leitura é um servidor PostgreSQL (QPSQL), não '%1'."_s.arg(
                           driver));
    DatabaseSettingsResult connection =
        readConnectionGroup(settingsFile, u"replica"_s, u"QPSQL"_s);
    result.error = connection.error;
    // Copied before the test, so warnings and error both reach the caller, whatever the outcome.
    result.warnings = connection.warnings;
    if (!connection.ok())
        return result;
    ReadReplica replica;
    replica.params = connection.params;
    const QString lag = settings.value(u"replica/maxLagSeconds"_s).toString().trimmed();
    // A blank key keeps the limit ReadReplica starts with; 0 is accepted and -1 refused.
    if (!lag.isEmpty()) {
        bool ok = false;
        replica.maxLagSeconds = lag.toInt(&ok);
        if (!ok || replica.maxLagSeconds < 0)
            return invalid(u"maxLagSeconds"_s,
                           u"'%1' não é um número de segundos (0 ou mais)."_s.arg(lag));
    }
    // Set last, so a result that carries an error never carries a replica.
    result.replica = replica;
    return result;
}
