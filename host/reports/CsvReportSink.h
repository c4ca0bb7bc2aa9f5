#pragma once
// CSV as a Brazilian spreadsheet opens it directly: UTF-8 with BOM, ';' between fields, decimal
// comma, dates dd/mm/yyyy, CRLF line ends, RFC 4180 quoting. Pure data: one header line with the
// column captions, then one line per detail row; no groups, totals or filter summary.
#include "BufferedOutputFile.h"
#include "ReportSink.h"
#include "reports_export.h"


class OMV_REPORTS_EXPORT CsvReportSink : public ReportSink
{
public:
    bool begin(const ReportRunInfo &info, const QString &path, QString *error) override;
    void groupHeader(int, const QString &) override {}
    void detail(const QVariantList &values) override;
    void groupFooter(int, const QString &, const ReportSums &) override {}
    void summary(const ReportSums &) override {}
    bool finish(QString *error) override;

    // One field as RFC 4180 writes it with ';' as the separator.
    static QString quoted(const QString &field);

private:
    // A row goes into one line of bytes: numbers written straight into it, text as UTF-8.
    void appendText(const QString &field);
    void appendValue(const QVariant &value, const ReportFormat &format);
    void writeLine(const QStringList &fields);

    QByteArray line_;

    const ReportDefinition *definition_ = nullptr;
    BufferedOutputFile file_;
};
