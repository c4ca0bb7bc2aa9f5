/*
 * Converts the three columns of the freshness query into millisecond times and judges the standby
 * by them. fromColumns refuses unreadable input; dataUntilMs, lagSeconds and refusal then build on
 * one another, passing an unknown replay time along as nullopt until refusal decides what it
 * means.
 */
#include "StandbyFreshness.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// An empty text is a null column and gives no value with ok true; text that is not a number sets
// ok false. "1.2346" becomes 1235.
std::optional<qint64> epochMs(const QString &text, bool *ok)
{
    *ok = true;
    if (text.isEmpty())
        return std::nullopt;
    const double seconds = text.toDouble(ok);
    if (!*ok || !std::isfinite(seconds))
        return std::nullopt;
    return qint64(std::llround(seconds * 1000.0));
}
} // namespace

std::optional<StandbyFreshness> StandbyFreshness::fromColumns(const QString &inRecovery,
                                                              const QString &replayed,
                                                              const QString &now)
{
    StandbyFreshness freshness;
    // libpq gives "t"/"f", Qt's driver "true"/"false".
    const QString flag = inRecovery.trimmed().toLower();
    if (flag == u"t"_s || flag == u"true"_s)
        freshness.inRecovery = true;
    else if (flag == u"f"_s || flag == u"false"_s)
        freshness.inRecovery = false;
    else
        return std::nullopt;
    bool ok = false;
    freshness.replayedMs = epochMs(replayed.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    // Unlike the replay time, the clock may not be null: every lag is measured against it.
    const std::optional<qint64> clock = epochMs(now.trimmed(), &ok);
    if (!ok || !clock)
        return std::nullopt;
    freshness.nowMs = *clock;
    return freshness;
}

std::optional<qint64> StandbyFreshness::dataUntilMs() const
{
    if (!inRecovery)
        return nowMs;
    return replayedMs;
}

std::optional<qint64> StandbyFreshness::lagSeconds() const
{
    const std::optional<qint64> until = dataUntilMs();
    if (!until)
        return std::nullopt;
    // The commit time comes from the primary's clock and can be ahead of the standby's, hence the
    // floor of 0. Division drops the fraction: 300999 ms counts as 300 s and passes a limit of
    // 300, while 301000 ms does not.
    return qMax<qint64>(0, (nowMs - *until) / 1000);
}

QString StandbyFreshness::refusal(int maxLagSeconds) const
{
    const std::optional<qint64> lag = lagSeconds();
    // An unknown lag cannot be shown to meet a limit, so it refuses the standby, unless the limit
    // is 0 and no lag matters.
    if (!lag)
        return maxLagSeconds > 0
                   ? u"a réplica ainda não recebeu nenhuma transação desde que iniciou"_s
                   : QString();
    if (maxLagSeconds > 0 && *lag > maxLagSeconds)
        return u"a réplica está %1 s atrás do servidor principal (limite de %2 s)"_s.arg(*lag).arg(
            maxLagSeconds);
    return {};
}

QString dataUntilText(qint64 msSinceEpoch, const QTimeZone &zone)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msSinceEpoch, zone);
    return u"Dados até "_s + at.toString(u"dd/MM/yyyy HH:mm:ss"_s);
}

QString primaryInsteadText(const QString &reason)
{
    return u"Dados do servidor principal: %1"_s.arg(reason);
}
