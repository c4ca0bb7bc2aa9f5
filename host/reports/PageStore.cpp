/*
 * Records report pages as streams of drawing operations and replays them on a QPainter. The canvas
 * writes an operation number and its fields for the page in progress; endPage compresses the bytes
 * and hands them to the store, which appends them to its file and notes offset and length. A
 * reader fetches a page by index and calls paint, which reads the fields back in the order they
 * were written. The calls go open, then beginPage, drawing and endPage for each page. One mutex
 * guards file and index, since appending and reading both move the same file position.
 */
#include "PageStore.h"

#include "PdfFontMetrics.h"

#include <QDataStream>
#include <QFont>
#include <QMutexLocker>
#include <QPaintDevice>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
// Stored as one byte ahead of the operation's fields. The canvas method that writes an operation
// and its case in paint must agree on the order and types of the fields: nothing in the stream
// marks where an operation ends, so one mismatch makes the rest of the page unreadable.
enum Op : quint8 { Text, CountLine, Line, Rect, Polygon, Polyline, RotatedText };

// Text is drawn this many times larger on a painter scaled down as much: at the small sizes of
// a page a font's letters take whole pixels and a line comes out several per cent wider than
// the layout measured it (past the margin at the end of a long line).
constexpr double fontScale = 64;

QFont fontFor(bool bold, double size, const QPaintDevice *device)
{
    // Liberation Sans has Helvetica's metrics, the faces the PDF uses; no kerning, as in the PDF.
    QFont font(u"Liberation Sans"_s);
    font.setBold(bold);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    // The device turns points into pixels at its own resolution, so that is divided out: size 10
    // at 96 dpi becomes 480 points, drawn as 640 pixels, which the scale of 1/64 brings back to 10
    // units.
    font.setPointSizeF(size * fontScale * 72.0 / (device ? device->logicalDpiY() : 72));
    return font;
}
} // namespace

void PageOps::paint(QPainter &painter, int pageCount) const
{
    // A page with no bytes, as the store gives for a bad index, unpacks to nothing and the loop
    // draws nothing.
    QDataStream in(qUncompress(bytes));
    const QPaintDevice *device = painter.device();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    const auto text = [&](double x, double y, double size, bool bold, const QString &text) {
        painter.save();
        painter.translate(x, y);
        painter.scale(1 / fontScale, 1 / fontScale);
        painter.setFont(fontFor(bold, size, device));
        painter.drawText(QPointF(0, 0), text);
        painter.restore();
    };
    while (!in.atEnd()) {
        quint8 op = 0;
        in >> op;
        switch (op) {
        case Text: {
            double x = 0, y = 0, size = 0;
            bool bold = false;
            QString s;
            in >> x >> y >> size >> bold >> s;
            text(x, y, size, bold, s);
            break;
        }
        case CountLine: {
            // Right-aligned with the widths the layout measured: the prefix's, and one digit's
            // for each digit of the count (the faces' digits share one width).
            double right = 0, y = 0, size = 0, prefixWidth = 0, digitWidth = 0;
            bool bold = false;
            QString prefix;
            in >> right >> y >> size >> bold >> prefix >> prefixWidth >> digitWidth;
            const QString count = pageCount > 0 ? QString::number(pageCount) : u"?"_s;
            // With right 500, a prefix 40 wide, digits 5 wide and 12 pages, the text starts at 500
            // - 40 - 10 = 450.
            text(right - prefixWidth - digitWidth * double(count.size()), y, size, bold,
                 prefix + count);
            break;
        }
        case Line: {
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0, width = 0;
            in >> x1 >> y1 >> x2 >> y2 >> width;
            painter.setPen(QPen(Qt::black, width));
            painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
            break;
        }
        case Rect: {
            double x = 0, y = 0, w = 0, h = 0, gray = 0;
            in >> x >> y >> w >> h >> gray;
            const int level = int(gray * 255);
            painter.fillRect(QRectF(x, y, w, h), QColor(level, level, level));
            break;
        }
        case Polygon: {
            QList<QPointF> points;
            QColor color;
            in >> points >> color;
            // No outline, as a pen would widen the shape; the black pen is put back below because
            // text is drawn in the pen's colour.
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawPolygon(points.constData(), int(points.size()));
            painter.setBrush(Qt::NoBrush);
            painter.setPen(Qt::black);
            break;
        }
        case Polyline: {
            QList<QPointF> points;
            QColor color;
            double width = 0, dash = 0;
            in >> points >> color >> width >> dash;
            QPen pen(color, width);
            pen.setJoinStyle(Qt::RoundJoin);
            pen.setCapStyle(Qt::FlatCap); // as the PDF's butt caps
            // QPen counts dashes in pen widths, not points: a 3 point dash on a 0.5 point line is
            // 6. The test also keeps a zero width out of the division.
            if (dash > 0 && width > 0)
                pen.setDashPattern({dash / width, dash / width});
            painter.setPen(pen);
            painter.drawPolyline(points.constData(), int(points.size()));
            painter.setPen(Qt::black);
            break;
        }
        case RotatedText: {
            double x = 0, y = 0, size = 0, degrees = 0;
            bool bold = false;
            QString s;
            in >> x >> y >> size >> bold >> s >> degrees;
            painter.save();
            painter.translate(x, y);
            // QPainter turns clockwise for positive angles, since y runs down; the sign makes
            // positive degrees turn counter-clockwise, as in the PDF.
            painter.rotate(-degrees);
            text(0, 0, size, bold, s);
            painter.restore();
            break;
        }
        // An unknown number gives no clue to the length of its fields, so the status is set to end
        // the loop.
        default: in.setStatus(QDataStream::ReadCorruptData); break;
        }
        if (in.status() != QDataStream::Ok)
            break;
    }
    painter.restore();
}

PageStore::PageStore() = default;
PageStore::~PageStore() = default;

bool PageStore::open(QString *error)
{
    QMutexLocker lock(&mutex_);
    if (!file_.open()) {
        *error = u"Não foi possível criar o arquivo temporário das páginas: %1"_s.arg(
            file_.errorString());
        return false;
    }
    return true;
}

void PageStore::append(const PageOps &page)
{
    QMutexLocker lock(&mutex_);
    const qint64 offset = file_.size();
    // A page read in between leaves the position elsewhere, so an append goes back to the end
    // first.
    file_.seek(offset);
    file_.write(page.bytes);
    index_.append({offset, page.bytes.size()});
}

int PageStore::count() const
{
    QMutexLocker lock(&mutex_);
    return int(index_.size());
}

PageOps PageStore::page(int index) const
{
    QMutexLocker lock(&mutex_);
    if (index < 0 || index >= index_.size())
        return {};
    // Seeking and reading change the file object though the stored pages stay the same; the lock
    // held above keeps the two steps together.
    auto &file = const_cast<QTemporaryFile &>(file_);
    file.seek(index_.at(index).first);
    return {file.read(index_.at(index).second)};
}

// The stream writes into ops, so ops must be declared before out: it is built first and destroyed
// last.
struct PageStoreCanvas::Private
{
    PdfFontMetrics metrics;
    QByteArray ops;
    QDataStream out{&ops, QIODevice::WriteOnly};
};

PageStoreCanvas::PageStoreCanvas(PageStore &store) : d(std::make_unique<Private>()), store_(store)
{
}

PageStoreCanvas::~PageStoreCanvas() = default;

bool PageStoreCanvas::open(const QString &, QSizeF pageSize, QString *error)
{
    size_ = pageSize;
    // Fonts come first: if they fail to load, no temporary file is made. The path is not used.
    return d->metrics.load(error) && store_.open(error);
}

double PageStoreCanvas::textWidth(QStringView text, Font font, double size) const
{
    return d->metrics.textWidth(text, font == Font::Bold, size);
}

void PageStoreCanvas::beginPage()
{
    d->ops.clear();
    // The stream's buffer keeps its own position; without going back to 0 the next page would
    // start after a gap as long as the last one.
    d->out.device()->seek(0);
}

void PageStoreCanvas::drawText(double x, double baseline, QStringView text, Font font, double size)
{
    d->out << quint8(Text) << x << baseline << size << (font == Font::Bold) << text.toString();
}

void PageStoreCanvas::drawWithPageCount(double right, double baseline, QStringView prefix,
                                        Font font, double size)
{
    // The count is unknown now and paint has no metrics, so both widths are stored; paint
    // multiplies the width of 0 by the number of digits.
    d->out << quint8(CountLine) << right << baseline << size << (font == Font::Bold)
           << prefix.toString() << textWidth(prefix, font, size) << textWidth(u"0", font, size);
}

void PageStoreCanvas::drawLine(double x1, double y1, double x2, double y2, double width)
{
    d->out << quint8(Line) << x1 << y1 << x2 << y2 << width;
}

void PageStoreCanvas::fillRect(double x, double y, double width, double height, double gray)
{
    d->out << quint8(Rect) << x << y << width << height << gray;
}

void PageStoreCanvas::fillPolygon(const QList<QPointF> &points, const QColor &color)
{
    d->out << quint8(Polygon) << points << color;
}

void PageStoreCanvas::strokePolyline(const QList<QPointF> &points, double width,
                                     const QColor &color, double dash)
{
    d->out << quint8(Polyline) << points << color << width << dash;
}

void PageStoreCanvas::drawRotatedText(double x, double baseline, QStringView text, Font font,
                                      double size, double degrees)
{
    d->out << quint8(RotatedText) << x << baseline << size << (font == Font::Bold)
           << text.toString() << degrees;
}

void PageStoreCanvas::endPage()
{
    store_.append({qCompress(d->ops, 3)});
}

bool PageStoreCanvas::close(QString *)
{
    return true;
}
