#pragma once
// Holds back what a library prints on standard error while a call runs (libxlsxwriter prints its
// "[ERROR]" lines there), so that the caller can say it in its own words instead. The lines that
// are not the library's go on to standard error when the capture stops. One capture at a time in
// the process: standard error is the process's, so concurrent captures wait for each other.
#include "reports_export.h"

#include <QByteArrayList>
#include <QStringList>

class OMV_REPORTS_EXPORT StandardErrorCapture
{
public:
    // Lines starting with one of the prefixes are the ones held back.
    explicit StandardErrorCapture(QByteArrayList prefixes);
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    // Ends the capture and returns the held-back lines (also done, discarding them, when the
    // object goes).
    QStringList stop();

private:
    QByteArrayList prefixes_;
    int saved_ = -1;
    int capture_ = -1;
    bool locked_ = false;
};
