#pragma once
// Printing laid-out pages: the system print dialog and its printers, or, on a machine without
// printers, a PDF file the user names. Pages are replayed from the page store at the printer's
// resolution.
#include "reportbase_export.h"

#include <QSizeF>
#include <QString>

class PageStore;
class QPrinter;
class QWidget;

// Sets the printer's page to the report's (points, portrait or landscape) and paints every page.
OMV_REPORTBASE_EXPORT bool printPages(const PageStore &pages, QSizeF pageSize, QPrinter &printer);
// Asks where to print (dialog, or a PDF file when there is no printer) and prints; false when the
// user gave up.
OMV_REPORTBASE_EXPORT bool printWithDialog(const PageStore &pages, QSizeF pageSize,
                                           const QString &title, QWidget *parent);
