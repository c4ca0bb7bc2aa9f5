#pragma once
// What a long report run reports while it goes, and how it is told to stop. Called on the thread
// that runs the report; an implementation that shows it on screen forwards it to the UI thread.
#include "reports_export.h"

#include <QtGlobal>

class OMV_REPORTS_EXPORT ReportProgress
{
public:
    virtual ~ReportProgress();
    virtual void progress(qint64 rows, int pages) = 0;
    // Asked between rows; true ends the run as cancelled, leaving no file behind.
    virtual bool cancelRequested() const = 0;
};
