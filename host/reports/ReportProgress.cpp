/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "ReportProgress.h"

ReportProgress::~ReportProgress() = default;
