/*
 * Defines the interface's virtual destructor outside the class, in this library.
 */
#include "ReportSink.h"

ReportSink::~ReportSink() = default;
