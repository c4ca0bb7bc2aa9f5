/*
 * Draws stored pages on a printer or PDF device, asks the user where to print, and offers a
 * blocking print with a progress dialog. printWithDialog() passes the destination chosen in
 * askPrintDestination() to a PagePrintJob and runs a local event loop until the job reports its
 * end. Page sizes are in points, and printPages() scales them to the device's resolution.
 */
#include "ReportPrinting.h"

#include <reports/PageStore.h>
#include <reports/ReportFileName.h>
#include <vcl/TApplication.h>
#include <vcl/TMainForm.h> // TApplication.h needs it complete

#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

// step gets the number of pages drawn and the total after each page, and false from it stops the
// loop. The result tells whether the painter started and ended well, so stopping early can still
// return true.
bool printPages(const PageStore &pages, QSizeF pageSize, QPagedPaintDevice &device,
                const std::function<bool(int, int)> &step)
{
    const bool landscape = pageSize.width() > pageSize.height();
    // The size is given upright and the orientation turns it: a page of 842 by 595 points is set
    // as 595 by 842, landscape.
    device.setPageSize(QPageSize(landscape ? pageSize.transposed() : pageSize, QPageSize::Point));
    device.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    int resolution = device.logicalDpiX();
    if (auto *printer = dynamic_cast<QPrinter *>(&device)) {
        // Puts the origin at the corner of the paper instead of the printable area, as the zero
        // margins do below.
        printer->setFullPage(true);
        resolution = printer->resolution();
    } else {
        device.setPageMargins(QMarginsF());
        if (auto *writer = dynamic_cast<QPdfWriter *>(&device))
            resolution = writer->resolution();
    }
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double scale = resolution / 72.0;
    const int count = pages.count();
    for (int i = 0; i < count; ++i) {
        // begin() has opened the first page already; a newPage() before it would leave a blank
        // sheet.
        if (i > 0)
            device.newPage();
        // 600 dpi gives 600 / 72 = 8.33 units a point. Without save and restore the scale would
        // multiply from page to page.
        painter.save();
        painter.scale(scale, scale);
        pages.page(i).paint(painter, count);
        painter.restore();
        if (step && !step(i + 1, count))
            break;
    }
    return painter.end();
}

std::optional<PrintDestination> askPrintDestination(const QString &title, const OutputPathRule &rule,
                                                    QWidget *parent)
{
    PrintDestination destination;
    destination.title = title;
    destination.rule = rule;
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        destination.pdfFile = QFileDialog::getSaveFileName(
            parent, u"Não há impressora instalada: imprimir em arquivo PDF"_s,
            reportFileName(title, u"pdf"_s), u"PDF (*.pdf)"_s);
        if (destination.pdfFile.isEmpty())
            return std::nullopt;
        return destination;
    }
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(title);
    QPrintDialog dialog(printer.get(), parent);
    dialog.setWindowTitle(u"Imprimir"_s);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The dialog's "print to file" is a PDF like any other of ours: through the output rule.
    if (!printer->outputFileName().isEmpty())
        destination.pdfFile = printer->outputFileName();
    else
        destination.printer = std::move(printer);
    return destination;
}

bool printWithDialog(const PageStore &pages, QSizeF pageSize, const QString &title,
                     const OutputPathRule &rule, QWidget *parent)
{
    std::optional<PrintDestination> destination = askPrintDestination(title, rule, parent);
    if (!destination)
        return false;
    PagePrintJob job(pages, pageSize, std::move(*destination));
    QProgressDialog progress(u"Imprimindo..."_s, u"Cancelar"_s, 0, pages.count(), parent);
    progress.setWindowTitle(u"Imprimir"_s);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    QObject::connect(&job, &PagePrintJob::progressed, &progress, [&progress](int printed, int count) {
        progress.setLabelText(u"Imprimindo a página %1 de %2..."_s.arg(printed).arg(count));
        progress.setValue(printed);
    });
    // Cancelling only asks the job to stop; the loop below still waits for its finished signal.
    QObject::connect(&progress, &QProgressDialog::canceled, &job, &PagePrintJob::cancel);
    PrintOutcome outcome;
    QEventLoop loop;
    QObject::connect(&job, &PagePrintJob::finished, &loop, [&](const PrintOutcome &o) {
        outcome = o;
        loop.quit();
    });
    progress.setValue(0); // starts the clock that shows the dialog after its minimum duration
    job.start();
    loop.exec();
    progress.reset();
    if (!outcome.ok && !outcome.cancelled)
        QMessageBox::warning(parent, u"Imprimir"_s, outcome.error);
    return outcome.ok;
}
