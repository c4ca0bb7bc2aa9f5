#pragma once
// A PDF writer that streams: each page is compressed and written to the file when it is finished,
// so memory stays flat whatever the page count. Finished pages are compressed and written on a
// thread of their own, in order, while the next ones are laid out; at most a few wait. Text in
// Helvetica / Helvetica-Bold (WinAnsi, nothing embedded) and, for characters WinAnsi lacks, the
// embedded faces of PdfFontMetrics, each a subset of the glyphs drawn with a code per character
// and a ToUnicode map (copy and search find every character; bold there is the regular glyphs
// filled and stroked, as only one weight is embedded). The glyphs drawn are known only at the end:
// the fonts, like the total page count (a form XObject every page draws), are written at close.
// A line that ends with the page count is right-aligned by a shared content stream, also written
// last, that shifts it left by the count's width. The document information names the report's
// title, this program and the time of the run.
//
// Why a writer of our own: measured against libharu, PoDoFo (its streamed document) and
// QPdfWriter, each a bare loop over the same rows and page (bench/PdfWriterLoops.cpp), while this
// writer ran inside the whole report (groups, totals, filters). `./omv bench report` (bench_report
// --format pdf|libharu|podofo|qpdfwriter) reproduces it; seconds and peak memory on the 15-core
// build machine, 1,000,000-order database:
//   rows        this writer      libharu          PoDoFo           QPdfWriter
//   100,000     0.24 s  38 MB    0.56 s  64 MB    2.13 s  39 MB    3.41 s  37 MB
//   1,000,000   2.53 s  39 MB    5.88 s  341 MB   (minutes: left out of the benchmark)
// libharu is the nearest in time but holds the whole document until it is saved; the other two
// keep memory flat but are 9 and 14 times slower. The sqlite3 CLI writing the same rows as CSV
// took 0.17 s and 1.80 s.
#include "BoundedQueue.h"
#include "PdfEmbeddedFont.h"
#include "PdfFontMetrics.h"
#include "ReportCanvas.h"
#include "reports_export.h"

#include <QFile>
#include <QHash>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class OMV_REPORTS_EXPORT PdfStreamWriter : public ReportCanvas
{
public:
    PdfStreamWriter();
    ~PdfStreamWriter() override;

    void setDocumentInfo(const QString &title, const QDateTime &createdAt) override;
    bool open(const QString &path, QSizeF pageSize, QString *error) override;
    double textWidth(QStringView text, Font font, double size) const override;
    void beginPage() override;
    void drawText(double x, double baseline, QStringView text, Font font, double size) override;
    void drawWithPageCount(double right, double baseline, QStringView prefix, Font font,
                           double size) override;
    void drawLine(double x1, double y1, double x2, double y2, double width) override;
    void fillRect(double x, double y, double width, double height, double gray) override;
    void fillPolygon(const QList<QPointF> &points, const QColor &color) override;
    void strokePolyline(const QList<QPointF> &points, double width, const QColor &color,
                        double dash) override;
    void drawRotatedText(double x, double baseline, QStringView text, Font font, double size,
                         double degrees) override;
    void endPage() override;
    bool close(QString *error) override;

    int pageCount() const { return int(pages_.size()); }

private:
    // A finished page on its way to the file: its content stream, in parts, and its objects.
    struct FinishedPage
    {
        std::vector<int> contents; // one stream per part; the count's shift goes between parts
        int page = 0;
        std::string content;
        std::vector<std::size_t> splits; // where the content's parts end, but for the last
    };

    void writePage(const FinishedPage &page);
    // Waits until every finished page is in the file and the page thread has ended.
    void finishPages();

    int newObject();
    void beginObject(int id);
    void write(const QByteArray &bytes);
    void writeStream(int id, const QByteArray &data, const QByteArray &extraDict = {});
    void selectFont(const char *name, double size);
    // The font objects of an embedded face; the id of its Type0 font.
    int writeEmbeddedFont(const PdfEmbeddedFont &font);
    int writeDocumentInfo();

    PdfFontMetrics metrics_;
    QFile file_;
    // The file, its offset, the failure flag and the offsets belong to the page thread while it
    // runs and to the caller's thread before and after.
    qint64 offset_ = 0;
    bool failed_ = false;
    QSizeF pageSize_;
    std::vector<qint64> offsets_; // by object id; 0 = not written yet
    int objects_ = 0;             // object ids handed out so far (ids 1..objects_-1)
    std::unique_ptr<BoundedQueue<FinishedPage>> finished_;
    std::thread pageWriter_;
    bool pageLost_ = false; // a page finished after the page thread had ended
    std::vector<int> pages_;
    std::string content_; // the page's content stream; std::string appends inline
    std::string run_;     // drawText's current run, kept so a cell costs no allocation
    QByteArray currentFont_;
    double currentSize_ = 0;
    double pageCountSize_ = 0;
    bool pageCountBold_ = false;
    // A character outside WinAnsi as drawn: its face, its code there and its width.
    struct EmbeddedCode
    {
        int face = 0;
        quint16 code = 0;
        double width = 0;
    };
    QHash<char32_t, EmbeddedCode> embeddedCodes_;
    std::vector<PdfEmbeddedFont> embedded_; // by face of metrics_
    QString title_;
    QDateTime createdAt_;
    int pageCountShift_ = 0;             // the shared shift stream's object, 0 while unused
    std::vector<std::size_t> splits_;    // the page's split points in content_
};
