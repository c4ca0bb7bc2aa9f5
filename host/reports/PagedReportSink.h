/*
 * Feeds a report's events to a page layout that draws on a canvas the sink owns; begin passes
 * title and start time to the canvas, then starts the layout, and the later calls are forwarded.
 */
#pragma once
// The paged form of a report on a canvas of its own: a PDF file (PdfStreamWriter) or the
// screen's page store (PageStoreCanvas).
#include "ReportCanvas.h"
#include "ReportPageLayout.h"
#include "reports_export.h"

#include <memory>

class OMV_REPORTS_EXPORT PagedReportSink : public ReportSink
{
public:
    explicit PagedReportSink(std::unique_ptr<ReportCanvas> canvas)
        : canvas_(std::move(canvas)), layout_(*canvas_)
    {
    }

    bool begin(const ReportRunInfo &info, const QString &path, QString *error) override
    {
        // The canvas gets title and time before the layout begins; a run without a definition
        // leaves them unset.
        if (info.definition)
            canvas_->setDocumentInfo(info.definition->title, info.startedAt);
        return layout_.begin(info, path, error);
    }
    void groupHeader(int level, const QString &text) override { layout_.groupHeader(level, text); }
    void detail(const QVariantList &values) override { layout_.detail(values); }
    void groupFooter(int level, const QString &text, const ReportSums &sums) override
    {
        layout_.groupFooter(level, text, sums);
    }
    void summary(const ReportSums &totals) override { layout_.summary(totals); }
    void chart(const ReportChart &chart, const ReportChartData &data) override
    {
        layout_.chart(chart, data);
    }
    bool finish(QString *error) override { return layout_.finish(error); }
    int pages() const override { return layout_.pages(); }

    ReportPageLayout &layout() { return layout_; }

private:
    std::unique_ptr<ReportCanvas> canvas_;
    // Built from *canvas_, so it must stay declared after it: members are built in this order and
    // destroyed in reverse. The canvas may not be null.
    ReportPageLayout layout_;
};
