/*
 * Forwards a report's events to a page layout that draws through a PDF writer held in the same
 * object, so begin, the content calls and finish go through the layout.
 */
#pragma once
// The report as a PDF file: the page layout drawn by the streaming PDF writer.
#include "PdfStreamWriter.h"
#include "ReportPageLayout.h"
#include "reports_export.h"

class OMV_REPORTS_EXPORT PdfReportSink : public ReportSink
{
public:
    bool begin(const ReportRunInfo &info, const QString &path, QString *error) override
    {
        return layout_.begin(info, path, error);
    }
    void groupHeader(int level, const QString &text) override { layout_.groupHeader(level, text); }
    void detail(const QVariantList &values) override { layout_.detail(values); }
    void groupFooter(int level, const QString &text, const ReportSums &sums) override
    {
        layout_.groupFooter(level, text, sums);
    }
    void summary(const ReportSums &totals) override { layout_.summary(totals); }
    bool finish(QString *error) override { return layout_.finish(error); }
    int pages() const override { return layout_.pages(); }

private:
    PdfStreamWriter writer_;
    // Takes the writer by reference, so it must stay declared after writer_, which is then built
    // first and destroyed last.
    ReportPageLayout layout_{writer_};
};
