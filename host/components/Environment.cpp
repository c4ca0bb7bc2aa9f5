/*
 * Loads the settings file into one process-wide map and gives typed readings of it. load checks
 * the file, then its encoding, then the values that have a fixed form, all on local data, and
 * replaces the shared state only after the last check has passed. The typed getters first demand
 * that something was loaded or set, then convert the stored value at each call. load and the
 * getters use the same parse functions, so a value that load accepts also converts later; setValue
 * checks nothing, which is why the getters can still raise.
 */
#include "Environment.h"

#include "CodePicture.h"
#include "TPictType.h"

#include <vcl/Exceptions.h>
#include <vcl/ServerAddressList.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <QVariantMap>

using namespace Qt::StringLiterals;

struct EnvironmentPrivate
{
    // Kept apart from values because a file without keys is loaded too, though its map is empty.
    bool loaded = false;
    // Also the base for a relative token file, see serverTokenFile().
    QString fileName;
    QVariantMap values;
};

namespace {

EnvironmentError makeError(EnvironmentError::Code code, const QString &file, const QString &message,
                           const QString &key = {})
{
    return {code, file, key, message};
}

// The number of the first line that is not valid UTF-8, or 0. QSettings would read such bytes as
// replacement characters, and a Latin-1 "SÃO" would show as "S\uFFFDO".
int firstLineNotUtf8(const QString &file)
{
    // Works on the raw bytes, since the text QSettings returns no longer tells a replaced byte
    // from a real character. Reading by line cannot cut a character in two: in UTF-8 the byte of
    // '\n' occurs only as the line break itself.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return 0; // unreadable: QSettings has said so already
    int number = 0;
    while (!in.atEnd()) {
        const QByteArray line = in.readLine();
        ++number;
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(line);
        if (decoder.hasError())
            return number;
    }
    return 0;
}

// The line number of `key` in `[section]` when its value holds a ';' outside quotes, else 0. An
// INI reader takes such a ';' as the start of a comment, so a picture written "9.99.999;0;_"
// without quotes would silently lose its last two fields.
int unquotedSemicolonLine(const QString &file, QStringView section, QStringView key)
{
    // Reads the file itself because QSettings has already dropped what follows the ';'. For
    // product=9.99.999;0;_ under [pictures], the key matches, the value does not start with a
    // quote and holds a ';', so the number of that line is returned.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    int number = 0;
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        ++number;
        if (line.startsWith(u'[')) {
            // A header line switches the section on or off, so a key of the same name under
            // another section is not matched. The comparison is case-sensitive.
            inSection = line.mid(1, line.indexOf(u']') - 1).trimmed() == section;
            continue;
        }
        // indexOf gives -1 for a line without '=' and 0 for one without a key; both are skipped by
        // the test below.
        const qsizetype eq = line.indexOf(u'=');
        if (!inSection || eq <= 0 || QStringView(line).left(eq).trimmed() != key)
            continue;
        const QString value = line.mid(eq + 1).trimmed();
        if (!value.startsWith(u'"') && value.contains(u';'))
            return number;
    }
    return 0;
}

} // namespace

Environment::Environment() : d(std::make_unique<EnvironmentPrivate>()) {}

// Defined here, where EnvironmentPrivate is complete: unique_ptr needs the full type to delete it,
// and the header only declares it.
Environment::~Environment() = default;

Environment &Environment::current()
{
    // The one environment of the process; the services read it (see the header).
    static Environment environment;
    return environment;
}

EnvironmentLoadResult Environment::load(const QString &path)
{
    using Code = EnvironmentError::Code;
    // The path is made absolute at once, so messages, fileName() and the token file's folder do
    // not depend on a later change of the working directory.
    const QFileInfo info(path);
    const QString file = info.absoluteFilePath();
    if (!info.exists())
        return {makeError(Code::FileNotFound, file,
                          u"Arquivo de configurações '%1' não encontrado."_s.arg(file))};
    if (!info.isFile() || !info.isReadable())
        return {makeError(Code::FileUnreadable, file,
                          u"Não foi possível ler o arquivo de configurações '%1'."_s.arg(file))};

    QSettings settings(file, QSettings::IniFormat);
    if (settings.status() == QSettings::AccessError)
        return {makeError(Code::FileUnreadable, file,
                          u"Não foi possível ler o arquivo de configurações '%1'."_s.arg(file))};
    if (settings.status() == QSettings::FormatError)
        return {makeError(Code::FormatError, file,
                          u"O arquivo de configurações '%1' não está no formato INI."_s.arg(file))};

    if (const int line = firstLineNotUtf8(file); line > 0)
        return {makeError(Code::FormatError, file,
                          u"O arquivo de configurações '%1' não está em UTF-8 (linha %2): grave-o "
                          u"em UTF-8 para que os acentos não se percam."_s.arg(file)
                              .arg(line))};

    // Collected in a local map: each return below leaves the current environment untouched.
    QVariantMap values;
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys) {
        const QVariant value = settings.value(key);
        // An unquoted comma made a list of the text; give the text back.
        if (value.typeId() == QMetaType::QStringList)
            values.insert(key, value.toStringList().join(u", "_s));
        else
            values.insert(key, value);
    }

    // Bad values are reported now, naming the file, rather than at the first screen that asks.
    const auto invalid = [&](QStringView key) {
        const QString name = key.toString();
        return EnvironmentLoadResult{makeError(
            Code::InvalidValue, file,
            u"Valor inválido para '%1' no arquivo de configurações '%2': '%3'."_s.arg(
                name, file, values.value(name).toString()),
            name)};
    };
    // An absent key passes, as the getter has a default for it. The '!' tests whether the reading
    // failed, not the flag itself: perBranch=false gives an optional that holds false, and is
    // accepted.
    if (values.contains(PerBranchKey.toString()) &&
        !parseBool(values.value(PerBranchKey.toString())))
        return invalid(PerBranchKey);
    if (values.contains(ServerPortKey.toString()) &&
        !parsePort(values.value(ServerPortKey.toString())))
        return invalid(ServerPortKey);
    for (QStringView key : {ServerConnectTimeoutKey, ServerReadTimeoutKey}) {
        if (values.contains(key.toString()) && !parseMilliseconds(values.value(key.toString())))
            return invalid(key);
    }
    // A list of servers that is not well formed: which entry is wrong, now (a missing port may
    // still be fine: a host that never calls the server needs none).
    if (const QString url = ServerUrlKey.toString(); values.contains(url)) {
        const ServerAddressList servers = ServerAddressList::parse(values.value(url).toString());
        if (!servers.error().isEmpty())
            return {makeError(Code::InvalidValue, file,
                              u"Valor inválido para '%1' no arquivo de configurações '%2': '%3' "
                              u"(%4)."_s.arg(url, file, values.value(url).toString(), servers.error()),
                              url)};
    }

    if (const QString runs = MaxConcurrentRunsKey.toString(); values.contains(runs)) {
        bool ok = false;
        // toInt refuses text around the number, so "4 runs" fails through ok, while 0 and 17 fail
        // through the limits.
        const int limit = values.value(runs).toString().trimmed().toInt(&ok);
        if (!ok || limit < 1 || limit > 16)
            return {makeError(Code::InvalidValue, file,
                              u"Valor inválido para '%1' no arquivo de configurações '%2': '%3' "
                              u"(um número de 1 a 16)."_s.arg(runs, file, values.value(runs).toString()),
                              runs)};
    }

    for (const QStringView key : {ProductPictureKey, CpfPictureKey, CnpjPictureKey}) {
        // The part after the '/' is the name as the file writes it: "pictures/product" gives
        // "product".
        const QStringView name = key.mid(key.indexOf(u'/') + 1);
        // Must come before maskError: an unquoted 9.99.999;0;_ arrives in values as "9.99.999",
        // which is a well-formed mask by itself, so the loss of the other two fields would go
        // unnoticed.
        if (const int line = unquotedSemicolonLine(file, u"pictures", name); line > 0)
            return {makeError(Code::InvalidValue, file,
                              u"A máscara '%1' no arquivo de configurações '%2' (linha %3) tem ';' "
                              u"fora de aspas, que o arquivo lê como início de comentário: escreva-a "
                              u"entre aspas, como %4=\"9.99.999;0;_\"."_s.arg(key.toString(), file)
                                  .arg(line)
                                  .arg(name.toString()),
                              key.toString())};
        // An absent picture and an empty one both read as empty text here and are accepted;
        // picture() then answers with the empty mask.
        const QString mask = values.value(key.toString()).toString();
        if (mask.isEmpty())
            continue;
        if (const QString why = CodePicture::maskError(mask); !why.isEmpty())
            return {makeError(Code::InvalidValue, file,
                              u"Máscara inválida em '%1' no arquivo de configurações '%2': '%3' — "
                              u"%4"_s.arg(key.toString(), file, mask, why),
                              key.toString())};
    }

    // All checks have passed. The whole map is replaced, not merged, so values given earlier
    // through setValue are gone: overrides have to be set after load.
    Environment &env = current();
    env.d->loaded = true;
    env.d->fileName = file;
    env.d->values = std::move(values);
    return {};
}

bool Environment::isLoaded() const
{
    return d->loaded;
}

QString Environment::fileName() const
{
    return d->fileName;
}

void Environment::clear()
{
    d->loaded = false;
    d->fileName.clear();
    d->values.clear();
}

// Does not ask for a loaded environment, unlike the typed getters; an absent key gives an invalid
// QVariant, which they use to tell "not set" from a bad value.
QVariant Environment::value(QStringView key) const
{
    return d->values.value(key.toString());
}

// Makes the environment count as loaded even without a file, and leaves fileName as it is. The
// value is stored unchecked, so a bad one shows only when its getter converts it.
void Environment::setValue(QStringView key, const QVariant &value)
{
    d->loaded = true;
    d->values.insert(key.toString(), value);
}

void Environment::requireLoaded() const
{
    if (!d->loaded)
        throw EInvalidOperation(u"As configurações do ambiente não foram carregadas."_s);
}

QString Environment::branch() const
{
    requireLoaded();
    return value(BranchKey).toString();
}

QString Environment::branchName() const
{
    requireLoaded();
    return value(BranchNameKey).toString();
}

bool Environment::perBranch() const
{
    requireLoaded();
    const QVariant raw = value(PerBranchKey);
    // Only an absent key takes the default. A key present with empty text is a value, and
    // parseBool does not accept it.
    if (!raw.isValid())
        return false;
    const std::optional<bool> flag = parseBool(raw);
    if (!flag)
        throw EConvertError(u"Valor inválido para '%1': '%2'."_s.arg(PerBranchKey.toString(),
                                                                     raw.toString()));
    return *flag;
}

QString Environment::serverUrl() const
{
    requireLoaded();
    return value(ServerUrlKey).toString().trimmed();
}

int Environment::serverPort() const
{
    requireLoaded();
    const QVariant raw = value(ServerPortKey);
    // 0 can stand for "not set" because parsePort accepts nothing below 1.
    if (!raw.isValid())
        return 0;
    const std::optional<int> port = parsePort(raw);
    if (!port)
        throw EConvertError(u"Valor inválido para '%1': '%2'."_s.arg(ServerPortKey.toString(),
                                                                     raw.toString()));
    return *port;
}

// Shared by both time-outs. As parseMilliseconds starts at 1, the 0 returned for an absent key
// cannot be mistaken for a configured time.
int Environment::timeout(QStringView key) const
{
    requireLoaded();
    const QVariant raw = value(key);
    if (!raw.isValid())
        return 0;
    const std::optional<int> milliseconds = parseMilliseconds(raw);
    if (!milliseconds)
        throw EConvertError(u"Valor inválido para '%1': '%2'."_s.arg(key.toString(),
                                                                     raw.toString()));
    return *milliseconds;
}

int Environment::serverConnectTimeout() const
{
    return timeout(ServerConnectTimeoutKey);
}

int Environment::serverReadTimeout() const
{
    return timeout(ServerReadTimeoutKey);
}

QString Environment::serverTokenFile() const
{
    requireLoaded();
    const QString file = value(ServerTokenFileKey).toString().trimmed();
    if (file.isEmpty())
        return {};
    // Without a file, when values were only set in code, a relative path starts from the working
    // directory. With settings in /etc/host/app.ini, "server.token" gives /etc/host/server.token;
    // an absolute path ignores the base. Whether the token file exists is not checked here.
    const QDir base = d->fileName.isEmpty() ? QDir::current() : QFileInfo(d->fileName).dir();
    return QFileInfo(base, file).absoluteFilePath();
}

QString Environment::picture(int type) const
{
    requireLoaded();
    switch (type) {
    case ptProduto: return value(ProductPictureKey).toString();
    case ptCpf: return value(CpfPictureKey).toString();
    case ptCnpj: return value(CnpjPictureKey).toString();
    default: break;
    }
    // Reached only by a type without a case above; a known type whose mask is absent returns empty
    // text instead.
    throw EInvalidOperation(u"Tipo de máscara desconhecido: %1."_s.arg(type));
}

std::optional<bool> Environment::parseBool(const QVariant &value)
{
    // A real bool can come from setValue; the file gives text, which is compared below without
    // regard to case or outer blanks.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == u"true"_s || text == u"1"_s || text == u"sim"_s || text == u"s"_s ||
        text == u"yes"_s)
        return true;
    if (text == u"false"_s || text == u"0"_s || text == u"não"_s || text == u"nao"_s ||
        text == u"n"_s || text == u"no"_s)
        return false;
    // Neither true nor false, as for "talvez" or empty text: the caller decides whether that is an
    // error result or an exception.
    return std::nullopt;
}

std::optional<int> Environment::parsePort(const QVariant &value)
{
    bool ok = false;
    const int port = value.toString().trimmed().toInt(&ok);
    // The ends are included: 1 and 65535 pass, 0 and 65536 do not.
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

std::optional<int> Environment::parseMilliseconds(const QVariant &value)
{
    bool ok = false;
    const int milliseconds = value.toString().trimmed().toInt(&ok);
    // 3600000 passes and 3600001 does not; "1.5" and "5s" are no whole numbers and fail through
    // ok.
    if (!ok || milliseconds < 1 || milliseconds > 3'600'000)
        return std::nullopt;
    return milliseconds;
}
