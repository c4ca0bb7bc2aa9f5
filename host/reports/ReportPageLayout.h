#pragma once
// The paged form of a report, drawn on a canvas: on every page a header with the report title,
// the date and time of the run, "Página X de Y" and the filter summary, then the column header;
// group headers and footers with their subtotals; detail rows (in bold where the column is bold,
// measured and cut with bold widths); a page footer; the summary with the totals at the end.
// Numbers and dates in the Brazilian form. A page is handed to the canvas as soon as it is full:
// nothing is kept of the rows already drawn.
#include "ReportCanvas.h"
#include "ReportSink.h"
#include "reports_export.h"

#include <QList>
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
    bool finish(QString *error) override;
    int pages() const override { return pages_; }

    // The page size of a definition, in points.
    static QSizeF pageSize(const ReportPage &page);

    // Called after each finished page (the preview shows it at once).
    std::function<void(int page)> pageFinished;

private:
    void ensureRoom(double height);
    void startPage();
    void endPage();
    void drawCell(int column, double baseline, const QString &text, ReportCanvas::Font font,
                  double size);
    void drawSums(double baseline, const ReportSums &sums, ReportCanvas::Font font);
    QString fitted(const QString &text, double width, ReportCanvas::Font font, double size) const;
    QStringList wrapped(const QString &text, double width, double size) const;

    ReportCanvas &canvas_;
    ReportRunInfo info_;
    QSizeF size_;
    double left_ = 0, top_ = 0, right_ = 0, bottom_ = 0; // content box
    QList<double> columnX_;
    QList<double> columnWidth_;
    QStringList summaryLines_;
    QString runAt_;
    double y_ = 0;       // next free line, from the top
    bool pageOpen_ = false;
    int pages_ = 0;
};
