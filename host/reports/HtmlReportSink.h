#pragma once
// The report as one HTML page, written as the rows come: the title, the filter summary and the
// date of the run at the head, then one table with group header and footer rows, the detail rows
// and the totals. Every text is escaped; numbers and dates in the Brazilian form; the detail cells
// of a bold column carry the class "b".
#include "BufferedOutputFile.h"
#include "ReportSink.h"
#include "reports_export.h"

#include <QStringList>

class OMV_REPORTS_EXPORT HtmlReportSink : public ReportSink
{
public:
    bool begin(const ReportRunInfo &info, const QString &path, QString *error) override;
    void groupHeader(int level, const QString &text) override;
    void detail(const QVariantList &values) override;
    void groupFooter(int level, const QString &text, const ReportSums &sums) override;
    void summary(const ReportSums &totals) override;
    // An inline <svg> in a row of the table, where the chart stands in the report.
    void chart(const ReportChart &chart, const ReportChartData &data) override;
    bool finish(QString *error) override;

private:
    void sumsRow(const QString &cssClass, const QString &text, const ReportSums &sums, int level);
    void put(const QString &html) { file_.write(html.toUtf8()); }

    const ReportDefinition *definition_ = nullptr;
    QStringList detailClasses_; // the class attribute of each column's detail cells
    BufferedOutputFile file_;
};
