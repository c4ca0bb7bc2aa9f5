#pragma once
// Where a report run reads: the [replica] standby when the settings name one and it is fresh
// enough, else the primary. The choice is made when the run connects, and told in every output
// beside the definition stamp: "Dados até ..." from the standby's last replayed transaction, or
// that the primary was read and why. Without a standby nothing is told and the primary is read.
#include "reports_export.h"

#include <vcl/ReadReplica.h>
#include <vcl/TConnectionParams.h>

#include <QString>
#include <memory>
#include <optional>

class ReportConnection;

class OMV_REPORTS_EXPORT ReportReadSource
{
public:
    ReportReadSource();
    ~ReportReadSource();
    ReportReadSource(const ReportReadSource &) = delete;
    ReportReadSource &operator=(const ReportReadSource &) = delete;

    // Connects; false with a message in Portuguese (never the password). A standby that cannot
    // be reached, or lags more than its limit, gives way to the primary, unless the limit is 0
    // (the standby only): then its failure is the run's.
    bool open(const TConnectionParams &primary, const std::optional<ReadReplica> &replica,
              QString *error);
    // The open connection, or null.
    ReportConnection *connection() const { return connection_.get(); }
    // True when the standby is read.
    bool readsReplica() const { return readsReplica_; }
    // The line outputs carry about the data's freshness; empty without a standby.
    const QString &freshness() const { return freshness_; }
    // Ends the connection's transaction, if any.
    void end();

private:
    bool openReplica(const ReadReplica &replica, QString *why, QString *error);

    std::unique_ptr<ReportConnection> connection_;
    bool readsReplica_ = false;
    QString freshness_;
};
