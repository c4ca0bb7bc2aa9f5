#pragma once
// Prints laid-out pages on a worker thread of its own, so the window that asked stays usable:
// progress (page done, page count) and the end arrive as signals on the thread that started the
// job; cancel() stops it at the next page. A PDF file must pass the destination's output rule; it
// is written into an unnamed temporary file and takes its name only when every page is in it: a
// cancelled or failed job leaves no file there (and an existing file under that name untouched);
// a cancelled print job is aborted at the printer.
#include "reportui_export.h"

#include <reports/OutputPathRule.h>

#include <QObject>
#include <QSizeF>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

class PageStore;
class QPrinter;

// Where pages go: a printer set up by the print dialog, or else a PDF file.
struct OMV_REPORTUI_EXPORT PrintDestination
{
    std::shared_ptr<QPrinter> printer;
    QString pdfFile;
    OutputPathRule rule; // what pdfFile must pass
    QString title;       // of the document
};

struct PrintOutcome
{
    bool ok = false;
    bool cancelled = false;
    QString error; // for the user, in Portuguese; empty when ok or cancelled
    int pages = 0; // printed
};

class OMV_REPORTUI_EXPORT PagePrintJob : public QObject
{
    Q_OBJECT
public:
    // The pages are read by the worker until finished; they must outlive the job.
    PagePrintJob(const PageStore &pages, QSizeF pageSize, PrintDestination destination,
                 QObject *parent = nullptr);
    ~PagePrintJob() override; // cancels and waits for the worker

    void start();
    void cancel() { cancelled_ = true; }
    bool isRunning() const { return running_; }

signals:
    void progressed(int printed, int count);
    void finished(const PrintOutcome &outcome);

private:
    PrintOutcome work();

    const PageStore &pages_;
    QSizeF pageSize_;
    PrintDestination destination_;
    std::thread worker_;
    std::atomic<bool> cancelled_{false};
    bool running_ = false;
};
