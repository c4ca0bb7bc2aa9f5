#pragma once
// CSV as a Brazilian spreadsheet opens it directly: UTF-8 with BOM, ';' between fields, decimal
// comma, dates dd/mm/yyyy, CRLF line ends, RFC 4180 quoting. Pure data: one header line with the
// captions, then one line per detail row; no subtotal, total or filter lines (a spreadsheet sums).
// A grouped report leads every line with the field of each of its groups, outermost first, so
// that each row can be told apart without the group headers. Text cells that a spreadsheet would
// read as a formula get a leading apostrophe; numbers are written as they are.
#include "BufferedOutputFile.h"
#include "ReportSink.h"
#include "reports_export.h"


class OMV_REPORTS_EXPORT CsvReportSink : public ReportSink
{
public:
    bool begin(const ReportRunInfo &info, const QString &path, QString *error) override;
    void groupStarted(int level, const QVariant &key) override;
    void groupHeader(int, const QString &) override {}
    void detail(const QVariantList &values) override;
    void groupFooter(int, const QString &, const ReportSums &) override {}
    void summary(const ReportSums &) override {}
    bool finish(QString *error) override;

    // One field as RFC 4180 writes it with ';' as the separator.
    static QString quoted(const QString &field);
    // A text cell that a spreadsheet would take for a formula ('=', '+', '-', '@', tab or
    // carriage return first) with a leading apostrophe; any other text as it is.
    static QString neutralised(const QString &text);
    // The caption of a group's leading column: its own "caption", else the caption of the
    // column showing the group's field, else the field's name.
    static QString groupCaption(const ReportDefinition &definition, int group);

private:
    // A row goes into one line of bytes: numbers written straight into it, text as UTF-8.
    void appendText(const QString &field);
    void appendValue(const QVariant &value, const ReportFormat &format);
    void appendGroupKey(int group);
    void writeLine(const QStringList &fields);

    QByteArray line_;

    const ReportDefinition *definition_ = nullptr;
    QVariantList groupKeys_;
    BufferedOutputFile file_;
};
