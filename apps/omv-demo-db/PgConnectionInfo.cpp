/*
 * Scans a keyword/value string once from left to right and sorts each pair into its own field or
 * into the option string for the driver. The first problem stops the scan with a message in
 * *error, so error must not be null; on success it is left untouched.
 */
#include "PgConnectionInfo.h"

using namespace Qt::StringLiterals;

namespace {

// Backslashes are doubled before quotes are escaped; the other way round, the backslash added for
// a quote would itself be doubled. The value a'b becomes 'a\'b'.
QString quoted(const QString &value)
{
    QString escaped = value;
    escaped.replace(u'\\', u"\\\\"_s);
    escaped.replace(u'\'', u"\\'"_s);
    return u'\'' + escaped + u'\'';
}

} // namespace

std::optional<PgConnectionInfo> PgConnectionInfo::parse(QStringView text, QString *error)
{
    PgConnectionInfo info;
    QStringList options;
    qsizetype i = 0;
    const auto skipSpaces = [&] {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
    };

    for (skipSpaces(); i < text.size(); skipSpaces()) {
        const qsizetype keyStart = i;
        while (i < text.size() && (text.at(i).isLetterOrNumber() || text.at(i) == u'_'))
            ++i;
        // Lower-casing lets PORT and port match the same branch below.
        const QString key = text.mid(keyStart, i - keyStart).toString().toLower();
        skipSpaces();
        if (key.isEmpty() || i >= text.size() || text.at(i) != u'=') {
            *error = u"conexão PostgreSQL inválida: esperado palavra=valor perto de \"%1\""_s.arg(
                text.mid(keyStart, 20).toString());
            return std::nullopt;
        }
        ++i;
        // Spaces after '=' are skipped too, so an empty value has to be written as ''.
        skipSpaces();

        QString value;
        if (i < text.size() && text.at(i) == u'\'') {
            ++i;
            bool closed = false;
            for (; i < text.size(); ++i) {
                const QChar c = text.at(i);
                // A backslash takes the next character literally, so \' does not close the value.
                if (c == u'\\' && i + 1 < text.size()) {
                    value.append(text.at(++i));
                } else if (c == u'\'') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    value.append(c);
                }
            }
            if (!closed) {
                *error = u"conexão PostgreSQL inválida: aspas sem fechamento em %1"_s.arg(key);
                return std::nullopt;
            }
        } else {
            while (i < text.size() && !text.at(i).isSpace())
                value.append(text.at(i++));
        }

        if (key == u"password") {
            *error = u"não informe a senha na conexão: use --password-file ARQUIVO ou a variável "
                     u"OMV_DB_PASSWORD"_s;
            return std::nullopt;
        }
        // Both keywords fill the same field, and the later one wins.
        if (key == u"host" || key == u"hostaddr") {
            info.host = value;
        } else if (key == u"port") {
            bool ok = false;
            const int port = value.toInt(&ok);
            // Zero is refused because a port of 0 in the struct means that none was given.
            if (!ok || port < 1 || port > 65535) {
                *error = u"porta PostgreSQL inválida: %1"_s.arg(value);
                return std::nullopt;
            }
            info.port = port;
        } else if (key == u"dbname") {
            info.databaseName = value;
        } else if (key == u"user") {
            info.userName = value;
        } else {
            // The driver joins its options with ';', so a value may not hold one.
            if (value.contains(u';')) {
                *error = u"valor inválido em %1: ';' não é aceito"_s.arg(key);
                return std::nullopt;
            }
            options.append(key + u'=' + quoted(value));
        }
    }

    // The database name is the one required keyword; dbname='' fails here as well.
    if (info.databaseName.isEmpty()) {
        *error = u"conexão PostgreSQL sem dbname"_s;
        return std::nullopt;
    }
    info.connectOptions = options.join(u';');
    return info;
}

// Fields that were not given are omitted, and connectOptions is not included.
QString PgConnectionInfo::describe() const
{
    QString text = u"dbname="_s + databaseName;
    if (!host.isEmpty())
        text += u" host="_s + host;
    if (port > 0)
        text += u" port="_s + QString::number(port);
    if (!userName.isEmpty())
        text += u" user="_s + userName;
    return text;
}
