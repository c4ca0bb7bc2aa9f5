/*
 * Writes a PDF page by page, with two threads sharing the work. The caller's thread turns drawing
 * calls into the text of a content stream; endPage gives the page its object numbers and queues
 * it, and the page thread compresses it and writes it out. From the end of open until finishPages
 * has joined that thread, the file and the object offsets belong to the page thread. What depends
 * on the whole report, such as page count, embedded fonts and page tree, is written by close. The
 * order is open, then beginPage, drawing and endPage per page, then close.
 */
#include "PdfStreamWriter.h"

#include "TrueTypeSubset.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// Objects written first or referenced from every page get fixed numbers.
enum FixedObject {
    // The numbers also stand as plain text in the objects written below (2 0 R for the page tree,
    // 3 and 4 for the fonts, 5 for the resources, 6 for the page count), so changing the order
    // here means changing those strings.
    Catalog = 1,
    PagesTree,
    Helvetica,
    HelveticaBold,
    Resources,
    PageCount,
    FirstFree
};

// The resource names of the embedded faces, in the order of PdfFontMetrics::embeddedFaces().
constexpr const char *embeddedFontNames[] = {"F3", "F4", "F5", "F6"};

// The outline stroke, in em, that draws the embedded font's glyphs bold.
constexpr double syntheticBoldStroke = 0.03;

// Level 1: the content streams are text; higher levels cost several times the time for a few
// per cent of size.
constexpr int compressionLevel = 1;

template<class Out>
void number(Out &out, double value)
{
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    // trim "12.50" -> "12.5", "12.00" -> "12"
    char *p = end;
    // Two decimals are always there, so the trimming stops at the point and 100.00 becomes 100,
    // not 1.
    while (p > buffer && p[-1] == '0')
        --p;
    if (p > buffer && p[-1] == '.')
        --p;
    if (p == buffer || (p == buffer + 1 && buffer[0] == '-'))
        out += '0';
    else
        out.append(buffer, decltype(out.size())(p - buffer));
    (void)ec;
}

// A number with four decimals (the cosine and sine of a turn).
template<class Out>
void number4(Out &out, double value)
{
    char buffer[32];
    // Two decimals would be too coarse here: the sine of 1 degree, 0.0175, would become 0.02, a
    // turn of about 1.15 degrees.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    (void)ec;
    out.append(buffer, decltype(out.size())(end - buffer));
}

QByteArray deflate(const QByteArray &data)
{
    // qCompress puts the length in front of a zlib stream; FlateDecode wants the stream alone.
    return qCompress(data, compressionLevel).mid(4);
}

// A PDF string literal; the bytes between escapes go in as one span.
template<class Out>
void appendLiteral(Out &out, std::string_view bytes)
{
    using Size = decltype(out.size());
    out += '(';
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '(' || c == ')' || c == '\\') {
            out.append(bytes.data() + start, Size(i - start));
            out += '\\';
            // The escaped character itself opens the next span, so it follows its backslash: a(b
            // is written as (a\(b).
            start = i;
        }
    }
    out.append(bytes.data() + start, Size(bytes.size() - start));
    out += ')';
}

} // namespace

namespace {
// Pages waiting for the page thread: a handful keeps both threads busy.
constexpr std::size_t queuedPages = 4;
} // namespace

PdfStreamWriter::PdfStreamWriter() = default;

PdfStreamWriter::~PdfStreamWriter()
{
    // Destroying a thread that has not been joined ends the program, so an abandoned report must
    // stop it here too.
    finishPages();
}

bool PdfStreamWriter::open(const QString &path, QSizeF pageSize, QString *error)
{
    if (!metrics_.load(error))
        return false;
    // Refilled after a load, because a PdfEmbeddedFont keeps a reference to its face in metrics_.
    // The position in embedded_ is the face number and picks the resource name, so no more faces
    // are taken than there are names.
    embedded_.clear();
    embeddedCodes_.clear();
    const std::vector<PdfFontMetrics::EmbeddedFace> &faces = metrics_.embeddedFaces();
    for (size_t face = 0; face < faces.size() && face < std::size(embeddedFontNames); ++face)
        embedded_.emplace_back(faces[face]);
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = u"Não foi possível gravar '%1': %2"_s.arg(path, file_.errorString());
        return false;
    }
    pageSize_ = pageSize;
    // One slot per fixed number plus slot 0, which the cross-reference table keeps for the head of
    // the free list; objects numbered later start at 7.
    offsets_.assign(FirstFree, 0);
    objects_ = FirstFree;
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    beginObject(Catalog);
    write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    beginObject(Helvetica);
    write("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\n"
          "endobj\n");
    beginObject(HelveticaBold);
    write("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding "
          ">>\nendobj\n");
    finished_ = std::make_unique<BoundedQueue<FinishedPage>>(queuedPages);
    // Started after the writes above, so they need no lock. The loop ends when pop returns
    // nothing.
    pageWriter_ = std::thread([this] {
        while (std::optional<FinishedPage> page = finished_->pop())
            writePage(*page);
    });
    return true;
}

int PdfStreamWriter::newObject()
{
    // The page thread does not call this, which is why the counter needs no lock; endPage numbers
    // a page's objects before queuing it for that reason.
    return objects_++;
}

void PdfStreamWriter::beginObject(int id)
{
    // Numbers are handed out before their objects are written, and the writes come in another
    // order, so the table grows as needed.
    if (size_t(id) >= offsets_.size())
        offsets_.resize(size_t(id) + 1, 0);
    // Taken before the header is written, as the cross-reference table must point at the object's
    // first digit.
    offsets_[size_t(id)] = offset_;
    write(QByteArray::number(id) + " 0 obj\n");
}

void PdfStreamWriter::write(const QByteArray &bytes)
{
    // A failure is remembered, not reported here: this may run on the page thread, and close turns
    // it into the error.
    if (file_.write(bytes) != bytes.size())
        failed_ = true;
    offset_ += bytes.size();
}

void PdfStreamWriter::writeStream(int id, const QByteArray &data, const QByteArray &extraDict)
{
    // Packed first, since /Length must give the compressed size and comes before the data.
    const QByteArray packed = deflate(data);
    beginObject(id);
    write("<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode" + extraDict +
          " >>\nstream\n");
    write(packed);
    write("\nendstream\nendobj\n");
}

double PdfStreamWriter::textWidth(QStringView text, Font font, double size) const
{
    return metrics_.textWidth(text, font == Font::Bold, size);
}

void PdfStreamWriter::beginPage()
{
    content_.clear();
    splits_.clear();
    // A page's content starts with no font chosen, so its first text must select one again.
    currentFont_.clear();
    currentSize_ = 0;
}

void PdfStreamWriter::selectFont(const char *name, double size)
{
    if (currentFont_ == name && currentSize_ == size)
        return;
    currentFont_ = name;
    currentSize_ = size;
    content_ += '/';
    content_ += name;
    content_ += ' ';
    number(content_, size);
    content_ += " Tf\n";
}

void PdfStreamWriter::drawText(double x, double baseline, QStringView text, Font font, double size)
{
    if (text.isEmpty())
        return;
    const bool bold = font == Font::Bold;
    // The layout measures down from the top, PDF up from the bottom: on a page 842 high a baseline
    // of 100 becomes 742.
    const double y = pageSize_.height() - baseline;
    content_ += "BT\n";
    // Runs of WinAnsi text in Helvetica (face -1), the rest in the embedded face that has it.
    std::string &run = run_;
    run.clear();
    int runFace = -1;
    double runX = x;
    double runWidth = 0;
    // Writes the waiting run in the font of its face at an absolute position, then moves runX past
    // it: a run whose widths add up to 2000 at size 10 moves it 20 points.
    const auto flush = [&] {
        if (run.empty())
            return;
        const bool ansi = runFace < 0;
        selectFont(ansi ? (bold ? "F2" : "F1") : embeddedFontNames[runFace], size);
        content_ += "1 0 0 1 ";
        number(content_, runX);
        content_ += ' ';
        number(content_, y);
        content_ += " Tm ";
        if (ansi) {
            appendLiteral(content_, run);
            content_ += " Tj\n";
        } else if (!bold) {
            content_ += '<';
            content_ += run;
            content_ += "> Tj\n";
        } else {
            // The embedded fonts have one weight: bold is drawn by stroking the outlines as well
            // as filling them (rendering mode 2), which thickens the strokes; the text and its
            // widths stay those of the regular glyphs.
            content_ += "2 Tr ";
            // The rendering mode outlives the run, so 0 Tr puts plain filling back; the stroke
            // width may stay, since drawLine and strokePolyline set their own.
            number(content_, size * syntheticBoldStroke);
            content_ += " w <";
            content_ += run;
            content_ += "> Tj 0 Tr\n";
        }
        runX += runWidth * size / 1000.0;
        run.clear();
        runWidth = 0;
    };
    const auto switchTo = [&](int face) {
        if (runFace != face) {
            // The flush must come before the face number changes, as flush picks the font by it.
            flush();
            runFace = face;
        }
    };
    const auto ansiByte = [&](unsigned char byte) {
        switchTo(-1);
        run.push_back(char(byte));
        runWidth += metrics_.winAnsiWidth(byte, bold);
    };
    const char16_t *units = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = units[i];
        // Printable ASCII and Latin-1 are their own WinAnsi bytes: no lookup.
        if ((unit >= 0x20 && unit < 0x7F) || (unit >= 0xA0 && unit <= 0xFF)) {
            ansiByte(static_cast<unsigned char>(unit));
            continue;
        }
        // Control characters have no glyph to show: drawn, they would be boxes (and pull in an
        // embedded font for a report that needs none).
        if (PdfFontMetrics::isControl(unit))
            continue;
        char32_t c = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(units[i + 1]))
            c = QChar::surrogateToUcs4(unit, units[++i]);
        if (const auto byte = PdfFontMetrics::winAnsi(c)) {
            ansiByte(*byte);
            continue;
        }
        if (embedded_.empty())
            continue; // no face loaded: open failed, nothing is written
        auto found = embeddedCodes_.constFind(c);
        if (found == embeddedCodes_.cend()) {
            // First sight of the character: the face that has it gives the glyph; the code is new.
            PdfFontMetrics::UnicodeGlyph glyph = metrics_.unicodeGlyph(c);
            // A face beyond the named ones cannot be used here; the character falls back to the
            // missing glyph of the first.
            if (size_t(glyph.face) >= embedded_.size())
                glyph = {};
            const double width = metrics_.glyphWidth(glyph);
            const quint16 code = embedded_[size_t(glyph.face)].add(c, glyph.glyph, width);
            // Kept for the whole document, so a character is looked up once and has the same code
            // on later pages.
            found = embeddedCodes_.insert(c, {glyph.face, code, width});
        }
        switchTo(found->face);
        const quint16 code = found->code;
        constexpr char digits[] = "0123456789ABCDEF";
        // Four hex digits to a code, as Identity-H reads two bytes at a time: code 300 is 012C.
        const char hex[4] = {digits[code >> 12], digits[(code >> 8) & 15], digits[(code >> 4) & 15],
                             digits[code & 15]};
        run.append(hex, 4);
        runWidth += found->width;
    }
    flush();
    content_ += "ET\n";
}

void PdfStreamWriter::drawWithPageCount(double right, double baseline, QStringView prefix,
                                        Font font, double size)
{
    // One count form and one shift stream serve the document, made with the size and weight of the
    // last call, so these lines must share one font and size.
    pageCountSize_ = size;
    pageCountBold_ = font == Font::Bold;
    if (pageCountShift_ == 0)
        pageCountShift_ = newObject();
    // The page's content ends a part here; the shift stream (the count's width, known at the end)
    // comes between this part and the next, inside q ... Q, so only this line moves.
    content_ += "q\n";
    splits_.push_back(content_.size());
    // Drawn as if the count had no width, ending at right; the shift then moves both. With right
    // 500, a prefix 40 wide and a count 10 wide, the prefix starts at 460 and lands on 450, and
    // the count fills 490 to 500.
    drawText(right - textWidth(prefix, font, size), baseline, prefix, font, size);
    content_ += "1 0 0 1 ";
    number(content_, right);
    content_ += ' ';
    number(content_, pageSize_.height() - baseline);
    content_ += " cm /PC Do Q\n";
    // Q restored the text state the line set.
    currentFont_.clear();
    currentSize_ = 0;
}

void PdfStreamWriter::drawLine(double x1, double y1, double x2, double y2, double width)
{
    const double h = pageSize_.height();
    number(content_, width);
    content_ += " w ";
    number(content_, x1);
    content_ += ' ';
    number(content_, h - y1);
    content_ += " m ";
    number(content_, x2);
    content_ += ' ';
    number(content_, h - y2);
    content_ += " l S\n";
}

void PdfStreamWriter::fillRect(double x, double y, double width, double height, double gray)
{
    // q and Q keep the grey away from the text that follows, which is drawn in the same fill
    // colour.
    content_ += "q ";
    number(content_, gray);
    content_ += " g ";
    number(content_, x);
    content_ += ' ';
    // The re operator takes the lower left corner: on a page 842 high, y 100 and a height of 20
    // give 722.
    number(content_, pageSize_.height() - y - height);
    content_ += ' ';
    number(content_, width);
    content_ += ' ';
    number(content_, height);
    content_ += " re f Q\n";
}

namespace {
template<class Out>
void colour(Out &out, const QColor &color, const char *op)
{
    number(out, color.redF());
    out += ' ';
    number(out, color.greenF());
    out += ' ';
    number(out, color.blueF());
    out += ' ';
    out += op;
    out += ' ';
}
} // namespace

void PdfStreamWriter::fillPolygon(const QList<QPointF> &points, const QColor &color)
{
    if (points.size() < 3)
        return;
    const double h = pageSize_.height();
    content_ += "q ";
    colour(content_, color, "rg");
    for (qsizetype i = 0; i < points.size(); ++i) {
        number(content_, points.at(i).x());
        content_ += ' ';
        number(content_, h - points.at(i).y());
        content_ += i == 0 ? " m " : " l ";
    }
    content_ += "h f Q\n";
}

void PdfStreamWriter::strokePolyline(const QList<QPointF> &points, double width,
                                     const QColor &color, double dash)
{
    if (points.size() < 2)
        return;
    const double h = pageSize_.height();
    // q and Q also confine the dash pattern and the round joins, which drawLine does not set and
    // would otherwise inherit.
    content_ += "q ";
    colour(content_, color, "RG");
    number(content_, width);
    content_ += " w 1 j ";
    if (dash > 0) {
        content_ += '[';
        number(content_, dash);
        content_ += ' ';
        number(content_, dash);
        content_ += "] 0 d ";
    }
    for (qsizetype i = 0; i < points.size(); ++i) {
        number(content_, points.at(i).x());
        content_ += ' ';
        number(content_, h - points.at(i).y());
        content_ += i == 0 ? " m " : " l ";
    }
    content_ += "S Q\n";
}

void PdfStreamWriter::drawRotatedText(double x, double baseline, QStringView text, Font font,
                                      double size, double degrees)
{
    // The text is drawn at the origin of a coordinate system turned about its start.
    const double radians = degrees * 3.14159265358979323846 / 180;
    content_ += "q ";
    // The order cos, sin, -sin, cos turns counter-clockwise for positive degrees: 90 gives 0 1 -1
    // 0, text running upwards.
    number4(content_, std::cos(radians));
    content_ += ' ';
    number4(content_, std::sin(radians));
    content_ += ' ';
    number4(content_, -std::sin(radians));
    content_ += ' ';
    number4(content_, std::cos(radians));
    content_ += ' ';
    number(content_, x);
    content_ += ' ';
    number(content_, pageSize_.height() - baseline);
    content_ += " cm\n";
    // A baseline equal to the page height flips to y 0, so the text starts at the new origin.
    drawText(0, pageSize_.height(), text, font, size);
    content_ += "Q\n";
    // Q restored the text state the text set.
    currentFont_.clear();
    currentSize_ = 0;
}

void PdfStreamWriter::endPage()
{
    FinishedPage page;
    // One stream more than there are splits: a page with one count line takes two numbers.
    for (std::size_t part = 0; part <= splits_.size(); ++part)
        page.contents.push_back(newObject());
    page.splits = std::move(splits_);
    splits_.clear();
    page.page = newObject();
    pages_.push_back(page.page);
    const size_t used = content_.size();
    page.content = std::move(content_);
    content_ = std::string();
    content_.reserve(used);
    // A page that cannot be queued already has its number in pages_, so the page tree would point
    // at nothing; pageLost_ makes close fail.
    if (!finished_ || !finished_->push(std::move(page)))
        pageLost_ = true;
}

void PdfStreamWriter::writePage(const FinishedPage &page)
{
    QByteArray contents;
    std::size_t from = 0;
    for (std::size_t part = 0; part < page.contents.size(); ++part) {
        const std::size_t to = part < page.splits.size() ? page.splits[part] : page.content.size();
        // No copy is made: fromRawData borrows the page's bytes, which outlive this call.
        writeStream(page.contents[part], QByteArray::fromRawData(page.content.data() + from,
                                                                 qsizetype(to - from)));
        // The shared shift stream goes between two parts. A split at 120 in 300 bytes gives
        // streams of 120 and 180 bytes, listed as first part, shift, second part.
        if (part > 0)
            contents += QByteArray::number(pageCountShift_) + " 0 R ";
        contents += QByteArray::number(page.contents[part]) + " 0 R ";
        from = to;
    }
    if (page.contents.size() > 1)
        contents = '[' + contents + ']';
    else
        contents.chop(1);
    beginObject(page.page);
    QByteArray dict = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    number(dict, pageSize_.width());
    dict += ' ';
    number(dict, pageSize_.height());
    dict += "] /Resources 5 0 R /Contents " + contents + " >>\nendobj\n";
    write(dict);
}

void PdfStreamWriter::finishPages()
{
    // The loop in open runs until pop returns nothing, so the queue is closed before the thread is
    // joined. A second call finds no queue and no thread, so close and the destructor may both run
    // this.
    if (finished_)
        finished_->close();
    if (pageWriter_.joinable())
        pageWriter_.join();
    finished_.reset();
}

int PdfStreamWriter::writeEmbeddedFont(const PdfEmbeddedFont &font)
{
    // Numbered up front because the objects refer to ones written after them.
    const int type0 = newObject();
    const int descendant = newObject();
    const int descriptor = newObject();
    const int fontFile = newObject();
    const int toUnicode = newObject();
    const int codeToGlyph = newObject();
    const PdfEmbeddedFont::Embedding embedding = font.embedding();
    // A prefix says the file holds only some glyphs; the whole file goes in under its own name.
    const QByteArray name = embedding.subset ? font.subsetName() : font.face().name;
    const QRawFont &raw = font.face().font;

    beginObject(type0);
    write("<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
          " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(descendant) +
          " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>\nendobj\n");

    beginObject(descendant);
    write("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
          "/FontDescriptor " + QByteArray::number(descriptor) + " 0 R /CIDToGIDMap " +
          QByteArray::number(codeToGlyph) + " 0 R /DW 1000 /W " + font.widths() +
          " >>\nendobj\n");

    const QRect box = trueTypeBoundingBox(font.face().file);
    QByteArray desc = "<< /Type /FontDescriptor /FontName /" + name + " /Flags 32 /FontBBox [";
    desc += QByteArray::number(box.left()) + ' ' + QByteArray::number(box.top()) + ' ' +
            QByteArray::number(box.right()) + ' ' + QByteArray::number(box.bottom());
    desc += "] /ItalicAngle 0 /Ascent ";
    number(desc, raw.ascent());
    desc += " /Descent -";
    // QRawFont gives the descent as a distance below the baseline, PDF as a negative height, hence
    // the minus.
    number(desc, raw.descent());
    desc += " /CapHeight ";
    number(desc, raw.capHeight());
    desc += " /StemV 80 /FontFile2 " + QByteArray::number(fontFile) + " 0 R >>\nendobj\n";
    beginObject(descriptor);
    write(desc);

    writeStream(fontFile, embedding.file, " /Length1 " + QByteArray::number(embedding.file.size()));
    writeStream(toUnicode, font.toUnicode());
    writeStream(codeToGlyph, embedding.codeToGlyph);
    return type0;
}

void PdfStreamWriter::setDocumentInfo(const QString &title, const QDateTime &createdAt)
{
    // Kept until close writes them; open leaves them alone, so this may be called before open.
    title_ = title;
    createdAt_ = createdAt;
}

int PdfStreamWriter::writeDocumentInfo()
{
    // A text string: PDFDocEncoding is ASCII for printable ASCII; anything else goes as UTF-16BE
    // with its byte order mark.
    const auto textString = [](const QString &text) -> QByteArray {
        bool ascii = true;
        for (const QChar c : text)
            ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
        QByteArray out;
        if (ascii) {
            const QByteArray latin = text.toLatin1();
            appendLiteral(out, std::string_view(latin.constData(), size_t(latin.size())));
            return out;
        }
        out = "<FEFF";
        for (const QChar c : text)
            out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
        out += '>';
        return out;
    };
    const QDateTime at = createdAt_.isValid() ? createdAt_ : QDateTime::currentDateTime();
    const int offset = at.offsetFromUtc();
    // The sign is written apart from the digits: -12600 seconds is 210 minutes and gives -03'30'.
    const int minutes = std::abs(offset) / 60;
    const QString date = u"D:%1%2%3'%4'"_s.arg(at.toString(u"yyyyMMddHHmmss"_s))
                             .arg(offset < 0 ? u"-"_s : u"+"_s)
                             .arg(minutes / 60, 2, 10, QChar(u'0'))
                             .arg(minutes % 60, 2, 10, QChar(u'0'));
    const int info = newObject();
    beginObject(info);
    write("<< /Title " + textString(title_) + " /Producer " +
          textString(u"omv "_s + QLatin1StringView(OMV_VERSION_TEXT)) + " /CreationDate " +
          textString(date) + " >>\nendobj\n");
    return info;
}

bool PdfStreamWriter::close(QString *error)
{
    // Must come first: once the page thread has been joined, the file and the offsets may be used
    // from here.
    finishPages();
    // The page count, known now.
    QByteArray count = "BT /";
    count += pageCountBold_ ? "F2 " : "F1 ";
    // The form is written even if no line shows the count, because the resources name it; its size
    // is then 8.
    number(count, pageCountSize_ > 0 ? pageCountSize_ : 8);
    count += " Tf 0 0 Td ";
    const QByteArray pages = QByteArray::number(pageCount());
    appendLiteral(count, std::string_view(pages.constData(), size_t(pages.size())));
    count += " Tj ET\n";
    writeStream(PageCount, count,
                " /Type /XObject /Subtype /Form /BBox [0 -50 200 100] /Resources << /Font << "
                "/F1 3 0 R /F2 4 0 R >> >>");
    if (pageCountShift_ != 0) {
        QByteArray shift = "1 0 0 1 -";
        // Twelve pages with digits of 556 at size 8 give 8.896, so the line moves left by 8.9.
        number(shift, metrics_.textWidth(QString::fromLatin1(pages), pageCountBold_,
                                         pageCountSize_));
        shift += " 0 cm\n";
        writeStream(pageCountShift_, shift);
    }

    // Only the faces some text was drawn with go in: a report in WinAnsi text embeds none.
    QByteArray fonts = "/F1 3 0 R /F2 4 0 R";
    for (size_t face = 0; face < embedded_.size(); ++face) {
        if (!embedded_[face].isEmpty())
            fonts += QByteArray(" /") + embeddedFontNames[face] + ' ' +
                     QByteArray::number(writeEmbeddedFont(embedded_[face])) + " 0 R";
    }
    // Opened after the loop, since writeEmbeddedFont writes complete objects and they cannot stand
    // inside this one.
    beginObject(Resources);
    write("<< /Font << " + fonts + " >> /XObject << /PC 6 0 R >> >>\nendobj\n");
    const int info = writeDocumentInfo();

    QByteArray kids;
    kids.reserve(qsizetype(pages_.size()) * 10);
    for (const int page : pages_)
        kids += QByteArray::number(page) + " 0 R ";
    beginObject(PagesTree);
    write("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pageCount()) +
          " >>\nendobj\n");

    // Makes the table cover the numbers handed out so far, as /Size must be one above the highest.
    offsets_.resize(size_t(objects_), 0);
    const qint64 xref = offset_;
    QByteArray table = "xref\n0 " + QByteArray::number(qsizetype(offsets_.size())) +
                       "\n0000000000 65535 f \n";
    // Entries must be 20 bytes long, so offsets are padded to ten digits and the space before the
    // line break counts: 1234 becomes 0000001234.
    for (size_t id = 1; id < offsets_.size(); ++id)
        table += QByteArray::number(offsets_[id]).rightJustified(10, '0') + " 00000 n \n";
    write(table);
    write("trailer\n<< /Size " + QByteArray::number(qsizetype(offsets_.size())) +
          " /Root 1 0 R /Info " + QByteArray::number(info) + " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    file_.close();
    // Checked after closing, because data still buffered is written then and can fail.
    if (failed_ || pageLost_ || file_.error() != QFileDevice::NoError) {
        *error = u"Não foi possível gravar '%1': %2"_s.arg(file_.fileName(), file_.errorString());
        return false;
    }
    return true;
}
