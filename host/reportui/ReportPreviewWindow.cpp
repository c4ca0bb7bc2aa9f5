/*
 * Runs a report on a worker that fills a page store, and paints one stored page at a time at the
 * chosen zoom. While the run goes on, a timer calls refresh(), which reads the number of pages
 * laid out and sets the page controls, buttons and view from the shared state; navigation, zoom
 * and resizing end in the same call. Printing draws the stored pages, while saving runs the report
 * again into a file, and the two exclude each other. A close during either cancels it and waits
 * for its end signal, which then closes the window.
 */
#include "ReportPreviewWindow.h"

#include <components/ElidedLabel.h>
#include "PagePrintJob.h"
#include "ReportPrinting.h"
#include "WindowPlacement.h"

#include <reports/BackgroundReportRun.h>
#include <reports/ReportRunCounts.h>
#include <reports/PageStore.h>
#include <reports/PagedReportSink.h>
#include <reports/ReportPageLayout.h>
#include <vcl/EventBinding.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One page, painted at the window's scale.
class PageView : public QWidget
{
public:
    PageView(const PageStore &pages, QSizeF size) : pages_(pages), size_(size) {}

    void show(int page, int count, double scale)
    {
        // Pages count from 1, with 0 for none yet; a count of 0 means the total is not known.
        page_ = page;
        count_ = count;
        scale_ = scale;
        setFixedSize((size_ * scale).toSize());
        // Two pages of the same size leave the widget's size unchanged, so the repaint has to be
        // asked for.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(Qt::gray);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        if (page_ < 1)
            return;
        // Scaled only after the border, which stays one pixel wide at every zoom; from here on the
        // units are points.
        painter.scale(scale_, scale_);
        pages_.page(page_ - 1).paint(painter, count_);
    }

private:
    const PageStore &pages_;
    QSizeF size_;
    int page_ = 0;
    int count_ = 0;
    double scale_ = 1;
};

} // namespace

// printJob and saveRun double as state: non-null means that work is going on, which is what
// isPrinting(), isSaving() and refresh() test. run is different and is kept after it ends, so
// finished tells when it is over.
struct ReportPreviewWindow::Private
{
    std::shared_ptr<const ReportDefinition> definition;
    ReportRunRequest request;
    PageStore pages;
    QSizeF pageSize;
    std::unique_ptr<BackgroundReportRun> run; // destroyed before pages
    std::unique_ptr<PagePrintJob> printJob;   // also; set while printing
    std::unique_ptr<BackgroundReportRun> saveRun; // set while saving
    ReportRunResult saveResult;
    bool closeAfterWork = false;
    ReportRunResult result;
    // Set when the run ends in any way, failure and cancelling included; result.ok tells success
    // from the rest.
    bool finished = false;
    int current = 0;
    Zoom zoom = Zoom::PageWidth;
    int percent = 100;

    QScrollArea *scroll = nullptr;
    PageView *view = nullptr;
    QToolButton *first = nullptr, *previous = nullptr, *next = nullptr, *last = nullptr;
    QSpinBox *pageNumber = nullptr;
    QLabel *pageCount = nullptr;
    QComboBox *zoomChoice = nullptr;
    QPushButton *print = nullptr, *saveAs = nullptr, *cancel = nullptr;
    ElidedLabel *status = nullptr;
    QTimer poll;
};

ReportPreviewWindow::ReportPreviewWindow(ReportRunRequest request,
                                         std::shared_ptr<const ReportDefinition> definition,
                                         QWidget *parent)
    : QWidget(parent, Qt::Window), d(std::make_unique<Private>())
{
    setObjectName(u"frmVisualizar"_s);
    // An accepted close deletes the window, so closeEvent() refuses it while a print or save still
    // works.
    setAttribute(Qt::WA_DeleteOnClose);
    d->definition = std::move(definition);
    d->request = std::move(request);
    // The request holds a plain pointer, so it is set to the definition that d->definition keeps
    // alive.
    d->request.definition = d->definition.get();
    // This run goes to the page store; saveTo() puts a file name in its own copy.
    d->request.target.clear();
    d->pageSize = ReportPageLayout::pageSize(d->definition->page);
    setWindowTitle(u"Visualizar - "_s + d->definition->title);

    auto *bar = new QHBoxLayout;
    const auto button = [&](const QString &name, const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
        return b;
    };
    d->first = button(u"btnPrimeira"_s, u"|<"_s, u"Primeira página (Home)"_s);
    d->previous = button(u"btnAnterior"_s, u"<"_s, u"Página anterior (Page Up)"_s);
    d->pageNumber = new QSpinBox(this);
    d->pageNumber->setObjectName(u"spnPagina"_s);
    d->pageNumber->setRange(0, 0);
    bar->addWidget(d->pageNumber);
    d->pageCount = new QLabel(u"de ..."_s, this);
    d->pageCount->setObjectName(u"lblPaginas"_s);
    bar->addWidget(d->pageCount);
    d->next = button(u"btnProxima"_s, u">"_s, u"Próxima página (Page Down)"_s);
    d->last = button(u"btnUltima"_s, u">|"_s, u"Última página (End)"_s);
    d->zoomChoice = new QComboBox(this);
    d->zoomChoice->setObjectName(u"cbbZoom"_s);
    d->zoomChoice->addItems({u"Largura da página"_s, u"Página inteira"_s, u"50%"_s, u"75%"_s,
                             u"100%"_s, u"150%"_s, u"200%"_s});
    bar->addWidget(d->zoomChoice);
    d->print = new QPushButton(u"&Imprimir"_s, this);
    d->print->setObjectName(u"btnImprimir"_s);
    d->saveAs = new QPushButton(u"&Salvar como..."_s, this);
    d->saveAs->setObjectName(u"btnSalvarComo"_s);
    d->cancel = new QPushButton(u"&Cancelar"_s, this);
    d->cancel->setObjectName(u"btnCancelar"_s);
    for (QPushButton *b : {d->print, d->saveAs, d->cancel})
        bar->addWidget(b);
    // The status takes the rest of the bar and never widens the window (it elides).
    d->status = new ElidedLabel(this);
    d->status->setObjectName(u"lblSituacao"_s);
    d->status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(d->status, 1);

    d->scroll = new QScrollArea(this);
    d->scroll->setAlignment(Qt::AlignHCenter);
    d->scroll->setBackgroundRole(QPalette::Dark);
    d->view = new PageView(d->pages, d->pageSize);
    d->scroll->setWidget(d->view);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(d->scroll);
    // A whole A4 page at 100% where the screen has room for it.
    placeWithinScreen(this, QSize(900, 1000));

    connect(d->first, &QToolButton::clicked, this, [this] { showPage(1); });
    connect(d->previous, &QToolButton::clicked, this, [this] { showPage(d->current - 1); });
    connect(d->next, &QToolButton::clicked, this, [this] { showPage(d->current + 1); });
    connect(d->last, &QToolButton::clicked, this, [this] { showPage(pagesLaidOut()); });
    connect(d->pageNumber, &QSpinBox::valueChanged, this, [this](int page) {
        if (page != d->current)
            showPage(page);
    });
    connect(d->zoomChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Indexed like the choices added above: index 3 gives 75 percent. The two zeros belong to
        // the fitted modes, where scale() does not read the percentage.
        static const int percents[] = {0, 0, 50, 75, 100, 150, 200};
        setZoom(index == 0 ? Zoom::PageWidth : index == 1 ? Zoom::WholePage : Zoom::Percent,
                percents[index]);
    });
    connect(d->print, &QPushButton::clicked, this, [this] { guardedCall([this] { print(); }); });
    connect(d->saveAs, &QPushButton::clicked, this, [this] {
        if (onSaveAs)
            guardedCall([this] { onSaveAs(d->saveAs); });
    });
    connect(d->cancel, &QPushButton::clicked, this, [this] {
        // The report run object stays after it ends, so it is tested last; otherwise Cancel during
        // a print or save would reach the finished run.
        if (d->printJob)
            d->printJob->cancel();
        else if (d->saveRun)
            d->saveRun->cancel();
        else if (d->run)
            d->run->cancel();
    });
    d->poll.setInterval(50);
    connect(&d->poll, &QTimer::timeout, this, &ReportPreviewWindow::refresh);
    refresh();
}

ReportPreviewWindow::~ReportPreviewWindow()
{
    d->printJob.reset(); // each cancels and waits for its worker before the pages go
    d->saveRun.reset();
    d->run.reset();
}

bool ReportPreviewWindow::isSaving() const
{
    return d->saveRun != nullptr;
}

const ReportRunResult &ReportPreviewWindow::saveResult() const
{
    return d->saveResult;
}

const ReportDefinition &ReportPreviewWindow::definition() const
{
    return *d->definition;
}

void ReportPreviewWindow::saveTo(const QString &file, ReportFileFormat format)
{
    if (d->printJob || d->saveRun)
        return;
    ReportRunRequest request = d->request;
    request.target = file;
    d->saveRun = std::make_unique<BackgroundReportRun>(std::move(request), createReportFileSink(format));
    connect(d->saveRun.get(), &BackgroundReportRun::progressed, this, [this](qint64 rows, int pages) {
        d->status->setText(u"Salvando: %1..."_s.arg(reportRunCounts(rows, pages)));
    });
    connect(d->saveRun.get(), &BackgroundReportRun::finished, this, [this, file](const ReportRunResult &r) {
        // The worker has ended; its thread is joined when the run goes, after this returns.
        d->saveRun.release()->deleteLater();
        // saveRun is null from here on, so refresh() enables the buttons again and closeEvent()
        // lets a close through.
        d->saveResult = r;
        if (r.ok)
            d->status->setText(u"Relatório gravado em '%1': %2."_s.arg(file, reportRunCounts(r.rows, r.pages)));
        else
            d->status->setText(r.cancelled ? u"Gravação cancelada."_s : r.error);
        refresh();
        if (d->closeAfterWork)
            close();
        else if (!r.ok && !r.cancelled)
            QMessageBox::warning(this, u"Salvar como"_s, r.error);
    });
    d->status->setText(u"Salvando..."_s);
    refresh();
    d->saveRun->start();
}

bool ReportPreviewWindow::isPrinting() const
{
    return d->printJob != nullptr;
}

void ReportPreviewWindow::print()
{
    if (d->printJob || d->saveRun)
        return;
    std::optional<PrintDestination> destination =
        choosePrintDestination ? choosePrintDestination()
                               : askPrintDestination(d->definition->title, d->request.outputRule, this);
    if (!destination)
        return;
    // Taken before the destination is moved into the job, for the final status text; empty when
    // the output goes to a printer.
    const QString file = destination->pdfFile;
    // The job draws from the window's own store. The button that leads here is enabled only after
    // a successful run, so the store is complete by then.
    d->printJob = std::make_unique<PagePrintJob>(d->pages, d->pageSize, std::move(*destination));
    connect(d->printJob.get(), &PagePrintJob::progressed, this, [this](int printed, int count) {
        const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
        d->status->setText(u"Imprimindo: página %1 de %2..."_s.arg(brazil.toString(printed), brazil.toString(count)));
    });
    connect(d->printJob.get(), &PagePrintJob::finished, this, [this, file](const PrintOutcome &outcome) {
        // The worker has ended; its thread is joined when the job goes, after this returns.
        d->printJob.release()->deleteLater();
        if (outcome.ok) {
            const QString pages = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(outcome.pages) +
                                  (outcome.pages == 1 ? u" página"_s : u" páginas"_s);
            // Passing both values in one arg() call keeps a "%2" within the file name from being
            // taken as a place marker.
            d->status->setText(file.isEmpty() ? u"Impresso: %1."_s.arg(pages)
                                              : u"Impresso em '%1': %2."_s.arg(file, pages));
        } else if (outcome.cancelled) {
            d->status->setText(u"Impressão cancelada."_s);
        } else {
            d->status->setText(outcome.error);
        }
        refresh();
        if (d->closeAfterWork)
            close();
        else if (!outcome.ok && !outcome.cancelled)
            QMessageBox::warning(this, u"Imprimir"_s, outcome.error);
    });
    d->status->setText(u"Imprimindo..."_s);
    refresh();
    d->printJob->start();
}

void ReportPreviewWindow::start()
{
    // The sink lays the pages out onto a canvas over d->pages, the same store that the view, the
    // timer's refresh() and printing read.
    auto sink = std::make_unique<PagedReportSink>(std::make_unique<PageStoreCanvas>(d->pages));
    d->run = std::make_unique<BackgroundReportRun>(d->request, std::move(sink));
    connect(d->run.get(), &BackgroundReportRun::progressed, this, [this](qint64 rows, int pages) {
        d->status->setText(u"Gerando: %1..."_s.arg(reportRunCounts(rows, pages)));
    });
    connect(d->run.get(), &BackgroundReportRun::finished, this, [this](const ReportRunResult &r) {
        // Result and flag are set before refresh(), which needs both to show the final total and
        // enable print and save.
        d->result = r;
        d->finished = true;
        d->poll.stop();
        refresh();
        if (r.ok)
            d->status->setText(reportRunCounts(r.rows, r.pages));
        else
            d->status->setText(r.cancelled ? u"Cancelado."_s : r.error);
        emit finished(r);
    });
    d->poll.start();
    d->status->setText(u"Gerando..."_s);
    d->run->start();
}

void ReportPreviewWindow::refresh()
{
    const int laidOut = pagesLaidOut();
    // Selects the first page as soon as there is one; later calls keep the reader's page while the
    // count grows.
    if (d->current == 0 && laidOut > 0)
        d->current = 1;
    // The total is final only after a successful run. With 12 pages the label reads "de 12..."
    // while running or after a cancel, and "de 12" once complete.
    const bool known = d->finished && d->result.ok;
    d->pageCount->setText(known ? u"de %1"_s.arg(laidOut) : u"de %1..."_s.arg(laidOut));
    // Without the block a change of range or value could come back through valueChanged to
    // showPage(), which calls refresh() again and scrolls to the top.
    const QSignalBlocker block(d->pageNumber);
    d->pageNumber->setRange(laidOut > 0 ? 1 : 0, laidOut);
    d->pageNumber->setValue(d->current);
    d->first->setEnabled(d->current > 1);
    d->previous->setEnabled(d->current > 1);
    d->next->setEnabled(d->current < laidOut);
    d->last->setEnabled(d->current < laidOut);
    const bool busy = d->printJob || d->saveRun;
    d->print->setEnabled(known && !busy);
    // Saving needs no complete pages, since it runs the report itself, so it is offered after a
    // failed or cancelled run too.
    d->saveAs->setEnabled(d->finished && !busy);
    d->cancel->setEnabled(!d->finished || busy);
    d->view->show(d->current, known ? laidOut : 0, scale());
}

void ReportPreviewWindow::showPage(int page)
{
    // Pages out of range are clamped, so callers may pass current - 1 or current + 1 unchecked:
    // with 5 pages, 6 becomes 5 and 0 becomes 1. With none it stays 0.
    d->current = qBound(pagesLaidOut() > 0 ? 1 : 0, page, pagesLaidOut());
    refresh();
    d->scroll->verticalScrollBar()->setValue(0);
}

int ReportPreviewWindow::currentPage() const
{
    return d->current;
}

int ReportPreviewWindow::pagesLaidOut() const
{
    return d->pages.count();
}

bool ReportPreviewWindow::isFinished() const
{
    return d->finished;
}

const ReportRunResult &ReportPreviewWindow::result() const
{
    return d->result;
}

const PageStore &ReportPreviewWindow::pages() const
{
    return d->pages;
}

QSizeF ReportPreviewWindow::pageSize() const
{
    return d->pageSize;
}

void ReportPreviewWindow::setZoom(Zoom zoom, int percent)
{
    d->zoom = zoom;
    d->percent = percent;
    refresh();
}

double ReportPreviewWindow::scale() const
{
    // A point is 1/72 inch: at 96 dpi that is 1.333 pixels, so 150 percent gives a scale of 2.
    const double pointsToPixels = logicalDpiX() / 72.0;
    // Leaves 24 pixels free in each direction. A viewport 924 wide with a page of 600 points gives
    // 900 / 600 = 1.5.
    const QSize room = d->scroll->viewport()->size() - QSize(24, 24);
    switch (d->zoom) {
    // The lower bound keeps the scale positive when the viewport is smaller than the margin, where
    // room is negative.
    case Zoom::PageWidth: return qMax(0.1, room.width() / d->pageSize.width());
    case Zoom::WholePage:
        return qMax(0.1, qMin(room.width() / d->pageSize.width(),
                              room.height() / d->pageSize.height()));
    case Zoom::Percent: break;
    }
    return pointsToPixels * d->percent / 100.0;
}

void ReportPreviewWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: showPage(d->current + 1); return;
    case Qt::Key_PageUp: showPage(d->current - 1); return;
    case Qt::Key_Home: showPage(1); return;
    case Qt::Key_End: showPage(pagesLaidOut()); return;
    case Qt::Key_Escape: close(); return;
    default: QWidget::keyPressEvent(event);
    }
}

void ReportPreviewWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void ReportPreviewWindow::closeEvent(QCloseEvent *event)
{
    if (d->printJob || d->saveRun) {
        // The pages and the request are the worker's: the window goes once it has stopped.
        d->closeAfterWork = true;
        if (d->printJob)
            d->printJob->cancel();
        if (d->saveRun)
            d->saveRun->cancel();
        event->ignore();
        return;
    }
    // Only asks the run to stop; the destructor waits for it.
    if (d->run)
        d->run->cancel();
    QWidget::closeEvent(event);
}

QString ReportPreviewWindow::statusText() const
{
    return d->status->text();
}
