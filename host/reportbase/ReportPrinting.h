#pragma once
// Printing laid-out pages: the system print dialog and its printers, or, on a machine without
// printers, a PDF file the user names. Pages are replayed from the page store at the printer's
// resolution. A PDF file (chosen here or as the dialog's "print to file") must pass the output
// rule and is put in place only once complete.
#include "reportbase_export.h"

#include <QSizeF>
#include <QString>

class OutputPathRule;
class PageStore;
class QPrinter;
class QWidget;

// Sets the printer's page to the report's (points, portrait or landscape) and paints every page.
OMV_REPORTBASE_EXPORT bool printPages(const PageStore &pages, QSizeF pageSize, QPrinter &printer);
// Asks where to print (dialog, or a PDF file when there is no printer) and prints; false when the
// user gave up or the output could not be written (the reason is shown).
OMV_REPORTBASE_EXPORT bool printWithDialog(const PageStore &pages, QSizeF pageSize,
                                           const QString &title, const OutputPathRule &rule,
                                           QWidget *parent);
// Prints into a PDF file through the rule; an error in Portuguese, or empty.
OMV_REPORTBASE_EXPORT QString printToPdfFile(const PageStore &pages, QSizeF pageSize,
                                             QPrinter &printer, const QString &file,
                                             const OutputPathRule &rule);
