#include "PostgresSessionSettings.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

QString postgresSessionTimeZone()
{
    const QString zone = QString::fromLatin1(QTimeZone::systemTimeZoneId());
    const bool named = !zone.isEmpty() && std::all_of(zone.begin(), zone.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'/' || c == u'+' || c == u'-';
    });
    if (named)
        return zone;
    // A zone without a name the server knows (TZ written as a POSIX rule, '<-03>3'): its offset
    // now, as the C library resolves it, written as a POSIX rule the server reads.
    const QDateTime now = QDateTime::currentDateTime();
    const int year = now.date().year();
    if (QDateTime(QDate(year, 1, 1), QTime(12, 0)).offsetFromUtc() !=
        QDateTime(QDate(year, 7, 1), QTime(12, 0)).offsetFromUtc())
        std::fprintf(stderr, "%s\n",
                     u"Aviso: o fuso horário do computador (%1) muda ao longo do ano e não tem nome "
                     u"que o PostgreSQL conheça; a sessão usa o deslocamento de agora."_s.arg(zone)
                         .toUtf8()
                         .constData());
    const int offset = now.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    const QString hours = u"%1"_s.arg(minutes / 60, 2, 10, QChar(u'0'));
    const QString rest = u"%1"_s.arg(minutes % 60, 2, 10, QChar(u'0'));
    // POSIX counts west of Greenwich as positive: UTC-3 is "<-0300>+03:00".
    return u"<%1%2%3>%4%2:%3"_s.arg(QChar(offset < 0 ? u'-' : u'+'), hours, rest,
                                    QChar(offset < 0 ? u'+' : u'-'));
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
