#pragma once
// The preview of a report: a window of its own that shows the first page as soon as it is laid
// out and the others as they come, while the report runs on a worker thread. Zoom (page width,
// whole page, percentages), page navigation (buttons, Page Up/Down, Home/End), the page count once
// known, print and save-as. Printing and saving run on a worker too, their progress in the
// status and "Cancelar" stopping them; saving writes the report the window shows (its definition
// and the parameter values bound when it opened). Closing the window stops what is still going.
#include "reportui_export.h"

#include <reports/ReportFileFormat.h>
#include <reports/ReportRunner.h>

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class BackgroundReportRun;
class PageStore;
struct PrintDestination;

class OMV_REPORTUI_EXPORT ReportPreviewWindow : public QWidget
{
    Q_OBJECT
public:
    // The parameters of the request are bound already; the window runs it.
    ReportPreviewWindow(ReportRunRequest request, std::shared_ptr<const ReportDefinition> definition,
                        QWidget *parent = nullptr);
    ~ReportPreviewWindow() override;

    void start();
    // Asks the screen for a target (its format menu under anchor, the window's own button), then
    // saveTo().
    std::function<void(QWidget *anchor)> onSaveAs;
    QString statusText() const; // the whole status, however much of it the window shows
    // Where "Imprimir" prints; unset, the print dialog (or a PDF file without printers) asks.
    std::function<std::optional<PrintDestination>()> choosePrintDestination;
    bool isPrinting() const;
    // Runs the window's report into the file on a worker; the window stays usable meanwhile.
    void saveTo(const QString &file, ReportFileFormat format);
    bool isSaving() const;
    const ReportRunResult &saveResult() const; // of the last save that ended
    const ReportDefinition &definition() const;

    int currentPage() const;   // 1-based; 0 before the first page
    int pagesLaidOut() const;
    bool isFinished() const;
    const ReportRunResult &result() const;
    void showPage(int page);
    enum class Zoom { PageWidth, WholePage, Percent };
    void setZoom(Zoom zoom, int percent = 100);
    double scale() const; // device pixels per point
    const PageStore &pages() const;
    QSizeF pageSize() const;

signals:
    void finished(const ReportRunResult &result);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    void refresh();
    void print();
};
