/*
 * Paints stored pages onto a QPrinter. printWithDialog settles the destination: a printer goes
 * straight to printPages, while a file goes through printToPdfFile, which has printPages write to
 * a pending path and commits it afterwards.
 */
#include "ReportPrinting.h"

#include <reports/PageStore.h>
#include <reports/ReportFileName.h>
#include <reports/PendingOutputFile.h>
#include <vcl/TApplication.h>
#include <vcl/TMainForm.h> // TApplication.h needs it complete

#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

bool printPages(const PageStore &pages, QSizeF pageSize, QPrinter &printer)
{
    const bool landscape = pageSize.width() > pageSize.height();
    // The size is given upright and the orientation turns it: 842 × 595 points becomes 595 × 842
    // with Landscape.
    printer.setPageSize(QPageSize(landscape ? pageSize.transposed() : pageSize, QPageSize::Point));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Puts the origin at the paper's corner instead of inside the printer's margins, as the page
    // coordinates expect.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Pages are measured in points, 72 to the inch: at 600 dpi one point is about 8.33 device
    // pixels.
    const double scale = printer.resolution() / 72.0;
    const int count = pages.count();
    for (int i = 0; i < count; ++i) {
        // begin has already opened the first page, so a break comes only before the later ones.
        if (i > 0)
            printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        pages.page(i).paint(painter, count);
        painter.restore();
    }
    return painter.end();
}

QString printToPdfFile(const PageStore &pages, QSizeF pageSize, QPrinter &printer,
                       const QString &file, const OutputPathRule &rule)
{
    PendingOutputFile out;
    QString error;
    if (!out.create(file, rule, &error))
        return error;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.writePath());
    const bool printed = printPages(pages, pageSize, printer);
    // Puts the requested name back on the caller's printer, whether or not printing succeeded, so
    // it does not keep the pending path.
    printer.setOutputFileName(file);
    // Returning before commit means an incomplete PDF is not put in place.
    if (!printed)
        return out.describeFailure(u"Não foi possível gravar '%1'."_s.arg(file));
    if (!out.commit(&error))
        return error;
    return {};
}

bool printWithDialog(const PageStore &pages, QSizeF pageSize, const QString &title,
                     const OutputPathRule &rule, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    // Stays empty when the pages go to a real printer, which decides the branch below.
    QString file;
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        file = QFileDialog::getSaveFileName(parent,
                                            u"Não há impressora instalada: imprimir em arquivo PDF"_s,
                                            reportFileName(title, u"pdf"_s), u"PDF (*.pdf)"_s);
        if (file.isEmpty())
            return false;
    } else {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(u"Imprimir"_s);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        file = printer.outputFileName(); // "print to file"
    }
    if (file.isEmpty())
        return printPages(pages, pageSize, printer);
    if (const QString error = printToPdfFile(pages, pageSize, printer, file, rule);
        !error.isEmpty()) {
        Application()->ShowMessage(TMsgKind::Error, error);
        return false;
    }
    return true;
}
