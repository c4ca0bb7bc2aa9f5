/*
 * Builds the server's configuration in one pass, from the command line and then the settings file,
 * and stops at the first problem with its message in the result. Unknown settings are refused
 * before any value is used, then the database group is read, then the server's own keys. Values
 * are stored as they are checked, so a failed result may be half filled and ok() must be asked
 * before config is used. The rule tying the listening address to a token file comes last, since it
 * needs both settled.
 */
#include "AppServerConfig.h"

#include "KnownSettings.h"

#include <general/CommandLine.h>
#include <general/DatabaseSettings.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// What the command line gives; each wins over its key in the settings file.
struct GivenOnCommandLine
{
    QString config;
    QString listen;
    QString workers;
    QString tokenFile;
};

int defaultWorkers()
{
    // Bounds only the default: 32 processors give 16 workers, while an explicit setting may go up
    // to 256.
    return std::clamp(QThread::idealThreadCount(), 1, 16);
}

} // namespace

QString appServerUsage()
{
    return u"uso: omv-appserver --config ARQUIVO [--listen ENDEREÇO:PORTA] [--workers N] "
           u"[--token-file ARQUIVO]"_s;
}

AppServerConfigResult readAppServerConfig(const QStringList &arguments)
{
    AppServerConfigResult result;
    CommandLine commandLine;
    for (const QString &name : {u"config"_s, u"listen"_s, u"workers"_s, u"token-file"_s})
        commandLine.addValued(name);
    switch (commandLine.parse(arguments)) {
    case CommandLine::Outcome::Help:
        // The error stays empty here, yet ok() is false because of showUsage, so asking for help
        // can be told from a failure.
        result.showUsage = true;
        return result;
    case CommandLine::Outcome::Failed:
        result.error = commandLine.error();
        return result;
    case CommandLine::Outcome::Parsed:
        break;
    }
    const GivenOnCommandLine line{commandLine.value(u"config"_s), commandLine.value(u"listen"_s),
                                  commandLine.value(u"workers"_s),
                                  commandLine.value(u"token-file"_s)};
    if (line.config.isEmpty()) {
        result.error = u"Falta a opção --config com o arquivo de configuração."_s;
        return result;
    }
    AppServerConfig &config = result.config;
    config.settingsFile = line.config;

    // The same file may serve the host: what neither reads is a mistake, refused as the host does.
    if (const QString unknown = KnownSettings::check(line.config); !unknown.isEmpty()) {
        result.error = unknown;
        return result;
    }

    const DatabaseSettingsResult database = readDatabaseSettings(line.config);
    if (!database.ok()) {
        result.error = database.error.message;
        return result;
    }
    config.database = database.params;
    // Warnings are stored at once, so they stay in the result even if a later setting is refused.
    result.warnings = database.warnings;

    QSettings settings(line.config, QSettings::IniFormat);
    // Relative paths in the settings file start from its own directory, not from where the server
    // was launched.
    const QDir base = QFileInfo(line.config).absoluteDir();
    // A key that is missing and one that holds only blanks both come back empty, so both count as
    // not given.
    const auto text = [&](const QString &key) {
        return settings.value(u"appserver/"_s + key).toString().trimmed();
    };
    // A whole number of the key (or the command line), within its range.
    const auto number = [&](const QString &key, const QString &given, qint64 low, qint64 high,
                            qint64 fallback, qint64 *out) {
        // The command line's text replaces the key's entirely; a bad option is an error even when
        // the file holds a good value.
        const QString value = given.isEmpty() ? text(key) : given;
        if (value.isEmpty()) {
            *out = fallback;
            // The fallback is used as it is, without the range check.
            return true;
        }
        bool ok = false;
        *out = value.toLongLong(&ok);
        if (!ok || *out < low || *out > high) {
            // "na chave", "na opção": the article joins the preposition.
            const QString where = given.isEmpty() ? u"na chave appserver/%1 de %2"_s.arg(key, line.config)
                                                  : u"na opção --%1"_s.arg(key);
            result.error = u"Valor inválido %1: '%2' (use um número de %3 a %4)."_s.arg(
                where, value, QString::number(low), QString::number(high));
            return false;
        }
        return true;
    };

    const QString listenText = line.listen.isEmpty() ? text(u"listen"_s) : line.listen;
    // With neither source giving an address, config.listen keeps its default.
    if (!listenText.isEmpty()) {
        const auto listen = ListenAddress::parse(listenText, &result.error);
        if (!listen)
            return result;
        config.listen = *listen;
    }

    // Shared by the calls below: each one fills it and the result is copied out before the next
    // call, so a refused number never reaches the limits.
    qint64 value = 0;
    if (!number(u"workers"_s, line.workers, 1, 256, defaultWorkers(), &value))
        return result;
    config.workers = int(value);
    ServerLimits &limits = config.limits;
    // The empty second argument marks a limit that has no command line option, so an error names
    // the key in the file. The value already in limits serves as the default.
    if (!number(u"connections"_s, {}, 1, 4096, limits.connections, &value))
        return result;
    limits.connections = int(value);
    // Needs connections stored first: with connections=10 and this key absent, the default is
    // min(64, 10) = 10 rather than 64.
    if (!number(u"connectionsPerAddress"_s, {}, 1, 4096, std::min(limits.connectionsPerAddress, limits.connections), &value))
        return result;
    limits.connectionsPerAddress = int(value);
    if (!number(u"maxBodyBytes"_s, {}, 1024, 256 * 1024 * 1024, limits.maxBodyBytes, &value))
        return result;
    limits.maxBodyBytes = value;
    if (!number(u"readTimeoutMs"_s, {}, 10, 600000, limits.readTimeout.count(), &value))
        return result;
    limits.readTimeout = std::chrono::milliseconds(value);
    if (!number(u"requestTimeoutMs"_s, {}, 10, 600000, limits.requestTimeout.count(), &value))
        return result;
    limits.requestTimeout = std::chrono::milliseconds(value);
    if (!number(u"keepAliveSeconds"_s, {}, 1, 3600, limits.keepAlive.count(), &value))
        return result;
    limits.keepAlive = std::chrono::seconds(value);

    // Lists: names separated by commas or blanks.
    const auto list = [&](const QString &key) {
        QStringList names;
        // QSettings turns an unquoted value with commas into a string list, for which toString()
        // gives an empty text. Joining the list again lets "a, b" and "a b" go through the same
        // split.
        const QVariant raw = settings.value(u"appserver/"_s + key);
        const QString joined = raw.metaType().id() == QMetaType::QStringList
                                   ? raw.toStringList().join(u',')
                                   : raw.toString();
        for (const QString &name : joined.split(QRegularExpression(u"[,\\s]+"_s), Qt::SkipEmptyParts))
            names.append(name.toLower());
        return names;
    };
    config.accepted.hosts = list(u"hosts"_s);
    // An IPv6 address may be written in brackets as in a URL; "[::1]" is kept as "::1".
    for (QString &host : config.accepted.hosts) {
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
    }
    config.accepted.origins = list(u"origins"_s);
    for (QString &origin : config.accepted.origins) {
        while (origin.endsWith(u'/'))
            origin.chop(1);
    }

    // A path from the command line is kept as typed, so a relative one depends on the working
    // directory. One from the file is made absolute: with /etc/omv/server.ini, "omv.token" becomes
    // /etc/omv/omv.token.
    if (!line.tokenFile.isEmpty())
        config.tokenFile = line.tokenFile;
    else if (!text(u"tokenFile"_s).isEmpty())
        config.tokenFile = QDir::cleanPath(base.absoluteFilePath(text(u"tokenFile"_s)));

    // Only the presence of a path is checked here; the token file itself is not opened.
    if (!config.listen.isLoopback() && config.tokenFile.isEmpty()) {
        result.error = u"O endereço %1 não é local: para escutar nele é preciso um arquivo de "
                       u"token (--token-file)."_s.arg(config.listen.toString());
        return result;
    }
    return result;
}
