/*
 * Gives the canvas its destructor and a setDocumentInfo that does nothing.
 */
#include "ReportCanvas.h"

ReportCanvas::~ReportCanvas() = default;

void ReportCanvas::setDocumentInfo(const QString &, const QDateTime &) {}
