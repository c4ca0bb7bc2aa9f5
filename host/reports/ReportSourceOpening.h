#pragma once
// A report run's connection opened ahead of the run, on a pool thread, while the UI thread is
// still busy with what comes first (the screen's checks, over its own connection): on a distant
// server the two waits overlap instead of adding up. The run takes what was opened (take); an
// opening nobody takes is closed, at once or as soon as its connect ends, so a run the checks
// refused holds no session on the server.
#include "reports_export.h"

#include <vcl/ReadReplica.h>
#include <vcl/TConnectionParams.h>

#include <QString>
#include <memory>
#include <optional>

class ReportReadSource;

class OMV_REPORTS_EXPORT ReportSourceOpening
{
public:
    // Starts opening the run's source (ReportReadSource::open) for these settings.
    ReportSourceOpening(const TConnectionParams &primary,
                        const std::optional<ReadReplica> &replica);
    ~ReportSourceOpening();
    ReportSourceOpening(const ReportSourceOpening &) = delete;
    ReportSourceOpening &operator=(const ReportSourceOpening &) = delete;

    struct Opened
    {
        std::unique_ptr<ReportReadSource> source; // null when it did not open
        QString error;                            // why, in Portuguese
    };
    // Waits for the opening to end and hands its outcome over, once; nullopt after that.
    std::optional<Opened> take();

private:
    struct State;
    std::shared_ptr<State> state_;
};
