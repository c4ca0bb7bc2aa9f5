#pragma once
// How fresh the data of a standby is, from what the standby says of itself (the last replayed
// transaction's commit time against its own clock), and the decision whether a run may read
// there. The query is one of our own fixed statements, run the same way by the libpq report
// session and the Qt SQL workers.
#include "ReadReplica.h"
#include "vcl_export.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

// Three columns: still in recovery (a standby) as a boolean, the last replayed commit time and
// the standby's clock, both as seconds since the epoch (null when nothing was replayed yet).
inline constexpr char StandbyFreshnessQuery[] =
    "SELECT pg_is_in_recovery(), extract(epoch FROM pg_last_xact_replay_timestamp()), "
    "extract(epoch FROM clock_timestamp())";

struct OMV_VCL_EXPORT StandbyFreshness
{
    bool inRecovery = true;
    std::optional<qint64> replayedMs; // the last replayed commit, ms since the epoch
    qint64 nowMs = 0;                 // the standby's clock, ms since the epoch

    // From the query's three columns as text (libpq) or values (Qt SQL); nullopt when they do
    // not read as expected.
    static std::optional<StandbyFreshness> fromColumns(const QString &inRecovery,
                                                       const QString &replayed,
                                                       const QString &now);

    // The time the data reaches: the last replayed commit, or the standby's clock when it is no
    // standby any more (promoted, it is as current as any primary). Null when unknown.
    std::optional<qint64> dataUntilMs() const;
    // Whole seconds behind (never negative); nullopt when unknown.
    std::optional<qint64> lagSeconds() const;
    // Empty when the standby may be read with this limit; else why not, in Portuguese.
    QString refusal(int maxLagSeconds) const;
};

// "Dados até DD/MM/AAAA HH:MM:SS" in the given zone.
OMV_VCL_EXPORT QString dataUntilText(qint64 msSinceEpoch, const QTimeZone &zone);
// What an output read from the primary in place of the standby says, with the reason.
OMV_VCL_EXPORT QString primaryInsteadText(const QString &reason);
