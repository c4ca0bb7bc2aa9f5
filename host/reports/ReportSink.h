#pragma once
// Where the bands of a report run go: a file format or the screen. The runner calls begin once,
// then the group headers, detail rows and group footers in report order (each footer followed by
// the charts of its group), then summary, the report's charts and finish.
// Rows arrive one at a time from the database cursor; a sink keeps what one page needs, never
// the rows. Values come in column order, as the driver gave them, each one its column's format
// can show (ReportValueCheck); sums are per column, in decimal (nullopt where the column is not
// summed).
#include "ReportChartData.h"
#include "ReportDecimal.h"
#include "ReportDefinition.h"
#include "reports_export.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

struct ReportRunInfo
{
    const ReportDefinition *definition = nullptr;
    QString filterSummary; // the filters in force, as the screen describes them
    QDateTime startedAt;
};

using ReportSums = QList<std::optional<ReportDecimal>>;

class OMV_REPORTS_EXPORT ReportSink
{
public:
    virtual ~ReportSink();

    // path: the file to write (a temporary one beside the chosen name); empty for the screen.
    virtual bool begin(const ReportRunInfo &info, const QString &path, QString *error) = 0;
    // The value of the group's field for the group that starts now, just before its header;
    // for formats that carry it as data (CSV). The others need not listen.
    virtual void groupStarted(int /*level*/, const QVariant & /*key*/) {}
    virtual void groupHeader(int level, const QString &text) = 0;
    virtual void detail(const QVariantList &values) = 0;
    virtual void groupFooter(int level, const QString &text, const ReportSums &sums) = 0;
    virtual void summary(const ReportSums &totals) = 0;
    // A chart with its values where it stands: after the footer of its group, or after the
    // summary (those of the summary first, then those of a page of their own). Its data may be
    // empty (no row): a sink that draws it says "Sem dados". Formats without charts ignore it.
    virtual void chart(const ReportChart & /*chart*/, const ReportChartData & /*data*/) {}
    // Completes the output; false with the reason when it could not be written.
    virtual bool finish(QString *error) = 0;
    // Pages laid out so far (0 for formats without pages).
    virtual int pages() const { return 0; }
};
