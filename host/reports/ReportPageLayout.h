#pragma once
// The paged form of a report, drawn on a canvas: on every page a header with the report title,
// "Página X de Y" and the date and time of the run at the right margin, the filter summary
// wrapped inside the margins (each of its lines a paragraph), then the column header; group
// headers and footers with their subtotals; charts; detail rows (in bold where the column is bold,
// measured and cut with bold widths); a page footer; the summary with the totals at the end.
// A group header never ends a page: the headers of the groups that start move to the next page
// with the band that follows them, and a page that goes on inside groups repeats their headers
// marked "(continuação)". A line break in a text is a new line of its band. Text too wide for
// its cell is cut with "…"; a number is never cut: it is drawn smaller (down to
// smallestNumberScale of the size), else its cell is filled with "#".
// Numbers and dates in the Brazilian form. A page is handed to the canvas as soon as it is full:
// nothing is kept of the rows already drawn.
#include "ReportCanvas.h"
#include "ReportSink.h"
#include "reports_export.h"

#include <QList>
#include <QStringList>
#include <functional>

class OMV_REPORTS_EXPORT ReportPageLayout : public ReportSink
{
public:
    explicit ReportPageLayout(ReportCanvas &canvas);

    bool begin(const ReportRunInfo &info, const QString &path, QString *error) override;
    void groupHeader(int level, const QString &text) override;
    void detail(const QVariantList &values) override;
    void groupFooter(int level, const QString &text, const ReportSums &sums) override;
    void summary(const ReportSums &totals) override;
    // A chart as a band of its size (narrowed to the page), centred; one of position "page" on
    // a page of its own, under the page header without the column captions.
    void chart(const ReportChart &chart, const ReportChartData &data) override;
    bool finish(QString *error) override;
    int pages() const override { return pages_; }

    // The page size of a definition, in points.
    static QSizeF pageSize(const ReportPage &page);
    // The width of each column on the page, in points: as the definition sizes them, narrowed
    // together when they do not fit between the margins.
    static QList<double> columnWidths(const ReportDefinition &definition);

    // The text of cells and sums: its size, the room kept at each side of a cell, and the
    // smallest share of the size a number is drawn at before its cell is filled with "#".
    static constexpr double detailSize = 8;
    static constexpr double cellPadding = 2;
    static constexpr double smallestNumberScale = 0.6;

    // Called after each finished page (the preview shows it at once).
    std::function<void(int page)> pageFinished;

private:
    struct Header
    {
        int level = 0;
        QStringList lines;
    };

    void placeBand(double height);
    void startPage(bool columnHeader = true);
    void endPage();
    double headerHeight(const Header &header) const;
    void drawHeader(const Header &header, bool continued);
    void drawCell(int column, double baseline, const QString &text, ReportCanvas::Font font,
                  double size, bool number);
    void drawSums(double baseline, const ReportSums &sums, ReportCanvas::Font font);
    QString fitted(const QString &text, double width, ReportCanvas::Font font, double size) const;
    QStringList wrapped(const QString &text, double width, double size) const;

    ReportCanvas &canvas_;
    ReportRunInfo info_;
    QSizeF size_;
    double left_ = 0, top_ = 0, right_ = 0, bottom_ = 0; // content box
    QList<double> columnX_;
    QList<double> columnWidth_;
    QList<bool> numberColumn_;
    QStringList captions_;
    QString title_;
    QStringList summaryLines_;
    QString runAt_;
    QList<Header> open_;    // the headers of the groups open now, outermost first
    QList<Header> waiting_; // those of them not drawn yet: they go with the next band
    QStringList cells_;     // the texts of the detail row being drawn
    double y_ = 0;       // next free line, from the top
    bool pageOpen_ = false;
    bool pageHasBands_ = false; // a band of the report is on the page, not only its header
    int pages_ = 0;
};
