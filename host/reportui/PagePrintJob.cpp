#include "PagePrintJob.h"

#include "ReportPrinting.h"

#include <reports/PageStore.h>
#include <reports/PendingOutputFile.h>

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPdfWriter>
#include <QPrinter>

using namespace Qt::StringLiterals;

PagePrintJob::PagePrintJob(const PageStore &pages, QSizeF pageSize, PrintDestination destination,
                           QObject *parent)
    : QObject(parent), pages_(pages), pageSize_(pageSize), destination_(std::move(destination))
{
    qRegisterMetaType<PrintOutcome>();
}

PagePrintJob::~PagePrintJob()
{
    cancel();
    if (worker_.joinable())
        worker_.join();
}

void PagePrintJob::start()
{
    running_ = true;
    worker_ = std::thread([this] {
        const PrintOutcome outcome = work();
        // Queued to the starting thread: the job may be destroyed only after this arrives or
        // from its destructor, which joins this thread first.
        QMetaObject::invokeMethod(
            this,
            [this, outcome] {
                running_ = false;
                emit finished(outcome);
            },
            Qt::QueuedConnection);
    });
}

PrintOutcome PagePrintJob::work()
{
    PrintOutcome outcome;
    QElapsedTimer sinceReport;
    sinceReport.start();
    const auto step = [this, &outcome, &sinceReport](int printed, int count) {
        outcome.pages = printed;
        // A few reports a second are enough for the eye and keep the window's queue short.
        if (printed == count || sinceReport.elapsed() >= 50) {
            sinceReport.restart();
            QMetaObject::invokeMethod(this, [this, printed, count] { emit progressed(printed, count); },
                                      Qt::QueuedConnection);
        }
        return !cancelled_;
    };
    if (destination_.printer) {
        QPrinter &printer = *destination_.printer;
        const bool painted = printPages(pages_, pageSize_, printer, step);
        if (cancelled_) {
            printer.abort();
            outcome.cancelled = true;
        } else if (!painted) {
            outcome.error = u"Não foi possível imprimir em '%1'."_s.arg(printer.printerName());
        } else {
            outcome.ok = true;
        }
        return outcome;
    }

    // Created here, so that they belong to this thread.
    PendingOutputFile file;
    if (!file.create(destination_.pdfFile, destination_.rule, &outcome.error))
        return outcome;
    bool painted = false;
    {
        QPdfWriter writer(file.writePath());
        writer.setTitle(destination_.title);
        writer.setCreator(u"Movimentação de Pedidos"_s);
        writer.setResolution(1200);
        painted = printPages(pages_, pageSize_, writer, step);
    } // the writer finishes the PDF when it goes
    if (cancelled_) {
        outcome.cancelled = true; // the unnamed file goes with `file`
    } else if (!painted) {
        outcome.error = file.describeFailure(
            u"O arquivo '%1' não pôde ser gravado."_s.arg(destination_.pdfFile));
    } else if (!file.commit(&outcome.error)) {
        // commit has said why
    } else {
        outcome.ok = true;
    }
    return outcome;
}
