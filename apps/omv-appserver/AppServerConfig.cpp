/*
 * Turns the command line and the settings file into one checked AppServerConfig, or the first
 * error met. The command line is parsed first because it names the file; then the file's keys are
 * checked, the database group is read and the [appserver] values are filled in. A step that fails
 * sets result.error and returns at once, so config may be half filled and callers must look at
 * ok() first. The loopback rule comes last, since it needs both the final address and the final
 * token path.
 */
#include "AppServerConfig.h"

#include "KnownSettings.h"

#include <general/DatabaseSettings.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct CommandLine
{
    QString config;
    QString listen;
    QString workers;
    QString tokenFile;
    bool help = false;
};

// nullopt-like: the error is set on a bad command line.
CommandLine parseCommandLine(const QStringList &arguments, QString *error)
{
    CommandLine line;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--help"_s || argument == u"-h"_s) {
            // Parsing goes on after --help, so a later unknown option is still reported as an
            // error.
            line.help = true;
            continue;
        }
        QString *target = nullptr;
        if (argument == u"--config"_s)
            target = &line.config;
        else if (argument == u"--listen"_s)
            target = &line.listen;
        else if (argument == u"--workers"_s)
            target = &line.workers;
        else if (argument == u"--token-file"_s)
            target = &line.tokenFile;
        if (!target) {
            *error = u"Opção desconhecida: %1"_s.arg(argument);
            return line;
        }
        // The next argument is taken as the value whatever it looks like: "--config --help" names
        // a file called --help. A repeated option keeps its last value.
        if (i + 1 >= arguments.size()) {
            *error = u"Falta o valor da opção %1."_s.arg(argument);
            return line;
        }
        *target = arguments.at(++i);
    }
    return line;
}

int defaultWorkers()
{
    // Only the default is held to 1..16: with 32 processors it is 16, while an explicit setting
    // may ask for up to 256.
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
    const CommandLine line = parseCommandLine(arguments, &result.error);
    if (!result.error.isEmpty())
        return result;
    // Tested before --config is required, so --help works alone. ok() is then false with an empty
    // error.
    if (line.help) {
        result.showUsage = true;
        return result;
    }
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
    result.warnings = database.warnings;

    QSettings settings(line.config, QSettings::IniFormat);
    const QDir base = QFileInfo(line.config).absoluteDir();
    const auto text = [&](const QString &key) {
        return settings.value(u"appserver/"_s + key).toString().trimmed();
    };
    // A whole number of the key (or the command line), within its range.
    const auto number = [&](const QString &key, const QString &given, qint64 low, qint64 high,
                            qint64 fallback, qint64 *out) {
        const QString value = given.isEmpty() ? text(key) : given;
        if (value.isEmpty()) {
            *out = fallback;
            return true;
        }
        bool ok = false;
        *out = value.toLongLong(&ok);
        // Both bounds are inclusive: workers takes 1 and 256 and refuses 0 and 257. Text such as
        // "8x" fails through ok.
        if (!ok || *out < low || *out > high) {
            // The key doubles as the option name in the message, so an option passed as given must
            // be spelled like its key.
            const QString where = given.isEmpty() ? u"a chave appserver/%1 de %2"_s.arg(key, line.config)
                                                  : u"a opção --%1"_s.arg(key);
            result.error = u"Valor inválido em %1: '%2' (use um número de %3 a %4)."_s.arg(
                where, value, QString::number(low), QString::number(high));
            return false;
        }
        return true;
    };

    const QString listenText = line.listen.isEmpty() ? text(u"listen"_s) : line.listen;
    if (!listenText.isEmpty()) {
        const auto listen = ListenAddress::parse(listenText, &result.error);
        if (!listen)
            return result;
        config.listen = *listen;
    }

    // One variable serves all the numbers, so each result is copied out before the next call
    // overwrites it.
    qint64 value = 0;
    if (!number(u"workers"_s, line.workers, 1, 256, defaultWorkers(), &value))
        return result;
    config.workers = int(value);
    ServerLimits &limits = config.limits;
    if (!number(u"connections"_s, {}, 1, 4096, limits.connections, &value))
        return result;
    limits.connections = int(value);
    // limits.connections already holds the configured value here: with connections=32 and no key
    // of its own, this limit becomes 32 instead of 64.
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
        // QSettings returns an INI value with commas as a string list and one without as plain
        // text; joining the list again lets one split handle both. "A.example, b.example" gives
        // a.example and b.example.
        const QVariant raw = settings.value(u"appserver/"_s + key);
        const QString joined = raw.metaType().id() == QMetaType::QStringList
                                   ? raw.toStringList().join(u',')
                                   : raw.toString();
        for (const QString &name : joined.split(QRegularExpression(u"[,\\s]+"_s), Qt::SkipEmptyParts))
            names.append(name.toLower());
        return names;
    };
    config.accepted.hosts = list(u"hosts"_s);
    for (QString &host : config.accepted.hosts) {
        // An IPv6 host may be written as in a URL: "[::1]" is stored as "::1".
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
    }
    config.accepted.origins = list(u"origins"_s);
    for (QString &origin : config.accepted.origins) {
        while (origin.endsWith(u'/'))
            origin.chop(1);
    }

    // A path from the command line is kept as given, so it is relative to the working directory.
    // One from the file is relative to that file: tokenFile=omv.token in /etc/omv/app.ini gives
    // /etc/omv/omv.token.
    if (!line.tokenFile.isEmpty())
        config.tokenFile = line.tokenFile;
    else if (!text(u"tokenFile"_s).isEmpty())
        config.tokenFile = QDir::cleanPath(base.absoluteFilePath(text(u"tokenFile"_s)));

    // Only the presence of a path is tested; the token file is not opened here.
    if (!config.listen.isLoopback() && config.tokenFile.isEmpty()) {
        result.error = u"O endereço %1 não é local: para escutar nele é preciso um arquivo de "
                       u"token (--token-file)."_s.arg(config.listen.toString());
        return result;
    }
    return result;
}
