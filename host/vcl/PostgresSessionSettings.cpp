#include "PostgresSessionSettings.h"

#include <QTimeZone>
#include <algorithm>

using namespace Qt::StringLiterals;

QString postgresSessionTimeZone()
{
    const QString zone = QString::fromLatin1(QTimeZone::systemTimeZoneId());
    const bool named = !zone.isEmpty() && std::all_of(zone.begin(), zone.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'/' || c == u'+' || c == u'-';
    });
    return named ? zone : QString();
}

QString postgresStatementTimeoutMs(const TConnectionParams &params)
{
    if (params.statementTimeout <= 0)
        return {};
    return QString::number(qint64(params.statementTimeout) * 1000);
}

QString statementTimeoutText(int seconds)
{
    return u"a consulta passou do tempo limite de %1 s e foi cancelada."_s.arg(seconds);
}

QString withoutPassword(QString message, const TConnectionParams &params)
{
    if (!params.password.isEmpty())
        message.replace(params.password, u"***"_s);
    return message;
}
