#pragma once
// The report as an XLSX workbook, written by libxlsxwriter in constant-memory mode (each row goes
// to disk as it is written). Sheet "Relatório": the column captions, the group header rows, the
// detail rows with numbers and dates as real cells (shown in the reader's locale; bold where the
// column is), the group footers with their subtotals and the total row. The caption row is frozen
// and carries an autofilter over the rows below it (the total row left out). Past the sheet's
// 1,048,576 rows the rows go on in "Relatório (2)", with the captions again. After the data
// sheets, sheet "Gráficos" when the report has charts (each chart's values by category with
// the workbook's own chart over them), then sheet "Filtros": the title, the filter summary and the date and time of the run.
#include "ReportSink.h"
#include "reports_export.h"

#include <memory>

class OMV_REPORTS_EXPORT XlsxReportSink : public ReportSink
{
public:
    XlsxReportSink();
    ~XlsxReportSink() override;

    bool begin(const ReportRunInfo &info, const QString &path, QString *error) override;
    void groupHeader(int level, const QString &text) override;
    void detail(const QVariantList &values) override;
    void groupFooter(int level, const QString &text, const ReportSums &sums) override;
    void summary(const ReportSums &totals) override;
    void chart(const ReportChart &chart, const ReportChartData &data) override;
    bool finish(QString *error) override;

    // Rows per sheet, the header row included; a test may lower it to see the roll-over.
    void setRowsPerSheet(int rows);
    static constexpr int MaxRowsPerSheet = 1'048'576;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
