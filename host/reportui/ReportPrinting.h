#pragma once
// Printing laid-out pages: the system print dialog and its printers, or, on a machine without
// printers, a PDF file the user names. Pages are replayed from the page store at the device's
// resolution, on a worker (PagePrintJob) while a progress dialog with "Cancelar" shows. A PDF file
// (chosen here or as the dialog's "print to file") must pass the output rule and takes its name
// only once complete.
#include "PagePrintJob.h"
#include "reportui_export.h"

#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

class OutputPathRule;
class PageStore;
class QPagedPaintDevice;
class QWidget;

// Sets the device's page to the report's (points, portrait or landscape) and paints every page;
// step, when given, is called after each page with the pages done and their count, and stops the
// painting by returning false. May run on any thread.
OMV_REPORTUI_EXPORT bool printPages(const PageStore &pages, QSizeF pageSize,
                                      QPagedPaintDevice &device,
                                      const std::function<bool(int, int)> &step = {});
// Asks where to print: the print dialog (its "print to file" becomes a PDF file), or a PDF file
// when there is no printer; nullopt when the user gave up. A PDF file is checked against rule
// when it is written.
OMV_REPORTUI_EXPORT std::optional<PrintDestination>
askPrintDestination(const QString &title, const OutputPathRule &rule, QWidget *parent);
// Asks where to print and prints, with a progress dialog that can cancel; false when the user
// gave up, cancelled or printing failed (the error is shown).
OMV_REPORTUI_EXPORT bool printWithDialog(const PageStore &pages, QSizeF pageSize,
                                           const QString &title, const OutputPathRule &rule,
                                           QWidget *parent);
