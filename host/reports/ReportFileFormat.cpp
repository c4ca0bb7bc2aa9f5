/*
 * Turns a name or a file's suffix into a format, and a format into its extension or a new sink; a
 * new format needs a branch in the name lookup and a case in both switches.
 */
#include "ReportFileFormat.h"

#include "CsvReportSink.h"
#include "HtmlReportSink.h"
#include "PagedReportSink.h"
#include "PdfStreamWriter.h"
#include "XlsxReportSink.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

std::optional<ReportFileFormat> reportFormatFromName(const QString &name)
{
    // " PDF " matches, but ".pdf" with its dot does not.
    const QString n = name.trimmed().toLower();
    if (n == u"pdf"_s)
        return ReportFileFormat::Pdf;
    if (n == u"xlsx"_s)
        return ReportFileFormat::Xlsx;
    if (n == u"csv"_s)
        return ReportFileFormat::Csv;
    if (n == u"html"_s || n == u"htm"_s)
        return ReportFileFormat::Html;
    return std::nullopt;
}

std::optional<ReportFileFormat> reportFormatOfFile(const QString &fileName)
{
    // suffix() is what follows the last dot, so "a.b.pdf" is Pdf and a name without a dot gives
    // nullopt.
    return reportFormatFromName(QFileInfo(fileName).suffix());
}

QString reportFormatExtension(ReportFileFormat format)
{
    switch (format) {
    case ReportFileFormat::Pdf: return u"pdf"_s;
    case ReportFileFormat::Xlsx: return u"xlsx"_s;
    case ReportFileFormat::Csv: return u"csv"_s;
    case ReportFileFormat::Html: return u"html"_s;
    }
    return {};
}

std::unique_ptr<ReportSink> createReportFileSink(ReportFileFormat format)
{
    switch (format) {
    // The paged sink takes ownership of the PDF writer.
    case ReportFileFormat::Pdf: return std::make_unique<PagedReportSink>(std::make_unique<PdfStreamWriter>());
    case ReportFileFormat::Xlsx: return std::make_unique<XlsxReportSink>();
    case ReportFileFormat::Csv: return std::make_unique<CsvReportSink>();
    case ReportFileFormat::Html: return std::make_unique<HtmlReportSink>();
    }
    // Reached only by a value outside the enum; the caller then gets null.
    return nullptr;
}
