#include "ReportPrinting.h"

#include <reports/PageStore.h>
#include <reports/ReportFileName.h>

#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

bool printPages(const PageStore &pages, QSizeF pageSize, QPrinter &printer)
{
    const bool landscape = pageSize.width() > pageSize.height();
    printer.setPageSize(QPageSize(landscape ? pageSize.transposed() : pageSize, QPageSize::Point));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double scale = printer.resolution() / 72.0;
    const int count = pages.count();
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        pages.page(i).paint(painter, count);
        painter.restore();
    }
    return painter.end();
}

bool printWithDialog(const PageStore &pages, QSizeF pageSize, const QString &title,
                     QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const QString file = QFileDialog::getSaveFileName(
            parent, u"Não há impressora instalada: imprimir em arquivo PDF"_s,
            reportFileName(title, u"pdf"_s), u"PDF (*.pdf)"_s);
        if (file.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    } else {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(u"Imprimir"_s);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    return printPages(pages, pageSize, printer);
}
