#pragma once
// A PDF writer that streams: each page is compressed and written to the file when it is finished,
// so memory stays flat whatever the page count. Finished pages are compressed and written on a
// thread of their own, in order, while the next ones are laid out; at most a few wait. Text in
// Helvetica / Helvetica-Bold (WinAnsi) and, for characters WinAnsi lacks, DejaVu Sans embedded
// with a ToUnicode map (copy and search find every character; bold there is the regular glyphs
// filled and stroked, as only one weight is embedded). The total page count is a form XObject
// that every page draws and that is written last, with the number known by then; a line that
// ends with it is right-aligned by a shared content stream, also written last, that shifts it
// left by the count's width.
#include "BoundedQueue.h"
#include "PdfFontMetrics.h"
#include "ReportCanvas.h"
#include "reports_export.h"

#include <QFile>
#include <QMap>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class OMV_REPORTS_EXPORT PdfStreamWriter : public ReportCanvas
{
public:
    PdfStreamWriter();
    ~PdfStreamWriter() override;

    bool open(const QString &path, QSizeF pageSize, QString *error) override;
    double textWidth(QStringView text, Font font, double size) const override;
    void beginPage() override;
    void drawText(double x, double baseline, QStringView text, Font font, double size) override;
    void drawWithPageCount(double right, double baseline, QStringView prefix, Font font,
                           double size) override;
    void drawLine(double x1, double y1, double x2, double y2, double width) override;
    void fillRect(double x, double y, double width, double height, double gray) override;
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
    void writeUnicodeFont();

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
    int pageCountShift_ = 0;             // the shared shift stream's object, 0 while unused
    std::vector<std::size_t> splits_;    // the page's split points in content_
    bool unicodeUsed_ = false;
    QMap<quint32, char32_t> unicodeGlyphs_; // glyph -> the character it shows
};
