// Where the paged outputs put things, read back from the PDF by poppler (the words and their
// boxes) and from the preview's pages replayed on a recording paint device: no group header ends
// a page, a continued group repeats its header marked "(continuação)", the filter paragraph stays
// inside the margins with the definition's stamp on a line of its own, "Página X de Y" ends where
// "Emitido em" ends, line breaks and control characters in the data draw no boxes, and a number
// is shown whole (smaller if it must) or as "#", never cut.
#include "support/ReportRuns.h"

#include <reports/PageStore.h>
#include <reports/PagedReportSink.h>
#include <reports/PdfFontMetrics.h>
#include <reports/PdfStreamWriter.h>

#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QPaintEngine>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace reporttest;

namespace {

constexpr double pointsPerMm = 72.0 / 25.4;
constexpr double leftMargin = 10 * pointsPerMm;
constexpr double rightMargin = 595.28 - 10 * pointsPerMm; // A4 portrait, the default margins

struct Word
{
    QString text;
    double xMin, yMin, xMax, yMax;
};
using Page = QList<Word>;

// Every word of a PDF with its box in points, page by page, as pdftotext -bbox finds them.
QList<Page> pdfWords(const QString &pdf)
{
    bool ok = false;
    const QString json = runReader(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import html, json, re, subprocess, sys\n"
         u"out = subprocess.run(['pdftotext', '-bbox', sys.argv[1], '-'], capture_output=True, "
         u"check=True).stdout.decode()\n"
         u"word = re.compile(r'<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" "
         u"yMax=\"([-\\d.]+)\">(.*?)</word>')\n"
         u"print(json.dumps([[[html.unescape(m[5]), float(m[1]), float(m[2]), float(m[3]), "
         u"float(m[4])] for m in word.finditer(p)] for p in re.findall(r'<page[^>]*>(.*?)</page>', "
         u"out, re.S)]))\n"_s,
         pdf},
        &ok);
    QList<Page> pages;
    for (const QJsonValue &page : QJsonDocument::fromJson(json.toUtf8()).array()) {
        Page words;
        for (const QJsonValue &w : page.toArray()) {
            const QJsonArray a = w.toArray();
            words.append({a[0].toString(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble(),
                          a[4].toDouble()});
        }
        pages.append(words);
    }
    return pages;
}

// The words of a page that share a line with the first one named so, in reading order.
QString lineOf(const Page &page, const QString &first)
{
    const auto at =
        std::find_if(page.begin(), page.end(), [&](const Word &w) { return w.text == first; });
    if (at == page.end())
        return {};
    QList<Word> line;
    for (const Word &w : page) {
        if (qAbs(w.yMax - at->yMax) < 1.0)
            line.append(w);
    }
    std::sort(line.begin(), line.end(),
              [](const Word &a, const Word &b) { return a.xMin < b.xMin; });
    QStringList texts;
    for (const Word &w : line)
        texts.append(w.text);
    return texts.join(u' ');
}

// The right edge of the last word on the line of a word.
double lineRight(const Page &page, const QString &first)
{
    const auto at =
        std::find_if(page.begin(), page.end(), [&](const Word &w) { return w.text == first; });
    double right = -1;
    for (const Word &w : page) {
        if (at != page.end() && qAbs(w.yMax - at->yMax) < 1.0)
            right = qMax(right, w.xMax);
    }
    return right;
}

// A paint device that keeps what a painter draws on it as text: where, how big, how bold.
class TextRecorder : public QPaintDevice
{
public:
    struct Item
    {
        QString text;
        QPointF at; // the baseline's start, in points
        double size;
        bool bold;
        double width; // as the painter's font lays the text out, in points
    };
    QList<Item> items() const { return engine_.items; }
    void clear() { engine_.items.clear(); }
    QPaintEngine *paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 596;
        case PdmHeight:
            return 842;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    struct Engine : QPaintEngine
    {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & DirtyTransform)
                transform = state.transform();
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            // Where the painter's transformation puts the text, at the size it ends up.
            const double scale = transform.m11();
            items.append(
                {item.text(), transform.map(p), item.font().pointSizeF() * scale,
                 item.font().bold(),
                 QFontMetricsF(item.font(), paintDevice()).horizontalAdvance(item.text()) * scale});
        }
        Type type() const override { return User; }
        QList<Item> items;
        QTransform transform;
    };
    mutable Engine engine_;
};

// The texts of every page of the store, replayed as the preview and the printer replay them.
QList<QList<TextRecorder::Item>> replay(const PageStore &pages)
{
    QList<QList<TextRecorder::Item>> out;
    for (int p = 0; p < pages.count(); ++p) {
        TextRecorder device;
        {
            QPainter painter(&device);
            pages.page(p).paint(painter, pages.count());
        }
        out.append(device.items());
    }
    return out;
}

// A page as lines of text, top to bottom, each its texts left to right.
QStringList linesOf(const QList<TextRecorder::Item> &items)
{
    QMap<int, QMap<double, QString>> byLine; // baseline in 1/10 pt -> x -> text
    for (const TextRecorder::Item &item : items)
        byLine[qRound(item.at.y() * 10)].insert(item.at.x(), item.text);
    QStringList lines;
    for (const auto &line : std::as_const(byLine))
        lines.append(QStringList(line.values()).join(u' ').simplified());
    return lines;
}

QStringList linesOf(const Page &words)
{
    QList<Word> sorted = words;
    std::sort(sorted.begin(), sorted.end(), [](const Word &a, const Word &b) {
        return std::pair(qRound(a.yMax), a.xMin) < std::pair(qRound(b.yMax), b.xMin);
    });
    QStringList lines;
    double y = -100;
    for (const Word &w : sorted) {
        if (qAbs(w.yMax - y) >= 1.0) {
            lines.append(w.text);
            y = w.yMax;
        } else {
            lines.last() += u' ' + w.text;
        }
    }
    return lines;
}

ReportRunResult runWithSummary(const ReportDefinition &def, const TConnectionParams &db,
                               ReportSink &sink, const QString &summary, const QString &target)
{
    Binder binder;
    TReportDesignerDialog dialog;
    binder.attach(dialog);
    ReportRunRequest request;
    request.definition = &def;
    request.parameters = bindReportParameters(def, db.driver, dialog);
    request.database = db;
    request.filterSummary = summary;
    request.target = target;
    return runReport(request, sink);
}

// The items of every order by client, with the order inside the client: two nested groups over
// many pages.
const QByteArray itemsByClient = R"({
  "title": "Itens por cliente",
  "queries": [{"sql": "SELECT P.CDCLIENTE, C.NMFANTCLIE, P.NRPEDIDO, I.NRITEMPEDIDO, I.QTITEMPEDIDO * I.VRUNITITEMPEDIDO AS VRITEM FROM PEDIDO P JOIN CLIENTE C ON C.CDCLIENTE = P.CDCLIENTE JOIN ITEMPEDIDO I ON I.CDFILIAL = P.CDFILIAL AND I.NRPEDIDO = P.NRPEDIDO ORDER BY P.CDCLIENTE, P.CDFILIAL, P.NRPEDIDO, I.NRITEMPEDIDO"}],
  "columns": [
    {"field": "NRITEMPEDIDO", "caption": "Item", "format": "integer"},
    {"field": "VRITEM", "caption": "Valor do item", "format": "number:2"}
  ],
  "groups": [
    {"field": "CDCLIENTE", "header": "Cliente: {CDCLIENTE} - {NMFANTCLIE}",
     "footer": "Total do cliente {CDCLIENTE}", "subtotals": ["VRITEM"]},
    {"field": "NRPEDIDO", "header": "Pedido {NRPEDIDO}", "footer": "Total do pedido {NRPEDIDO}",
     "subtotals": ["VRITEM"]}
  ],
  "totals": ["VRITEM"]
})";

bool isHeader(const QString &line)
{
    return line.startsWith(u"Cliente: "_s) || line.startsWith(u"Pedido "_s);
}

// Checks the bands of every page: the last one is never a group header, and a page that goes on
// inside a client starts with that client's header marked "(continuação)". The number of pages
// that did.
int checkGroupBreaks(const QList<QStringList> &pages, const char *output)
{
    QString client;
    bool clientOpen = false;
    int continued = 0;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QStringList &lines = pages.at(p);
        const qsizetype columns = lines.indexOf(u"Item Valor do item"_s);
        EXPECT_GE(columns, 0) << output << " page " << p + 1;
        EXPECT_GE(lines.size(), columns + 3) << output << " page " << p + 1;
        if (columns < 0 || lines.size() < columns + 3)
            continue;
        // The last line is the page footer; the one before it the last band.
        const QString last = lines.at(lines.size() - 2);
        EXPECT_FALSE(isHeader(last))
            << output << ": page " << p + 1 << " ends with " << last.toStdString();
        const QString first = lines.at(columns + 1);
        if (p > 0 && clientOpen) {
            EXPECT_EQ(first.toStdString(), QString(client + u" (continuação)"_s).toStdString())
                << output << " page " << p + 1;
            ++continued;
        } else {
            EXPECT_FALSE(first.contains(u"continuação"_s)) << output << " page " << p + 1;
        }
        for (qsizetype i = columns + 1; i < lines.size() - 1; ++i) {
            const QString &line = lines.at(i);
            if (line.startsWith(u"Cliente: "_s) && !line.endsWith(u"(continuação)"_s)) {
                client = line;
                clientOpen = true;
            } else if (line.startsWith(u"Total do cliente "_s)) {
                clientOpen = false;
            }
        }
    }
    return continued;
}

} // namespace

TEST(ReportPageBreaks, NoHeaderEndsAPageAndContinuedGroupsRepeatTheirHeaders)
{
    DATABASE_OR_SKIP(Engine::Sqlite, db);
    const ReportDefinition def = definitionOf(itemsByClient);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"clientes.pdf"_s);
    {
        PagedReportSink sink(std::make_unique<PdfStreamWriter>());
        Binder binder;
        const ReportRunResult result = run(def, db, sink, binder, pdf);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        ASSERT_GT(result.pages, 10);
    }
    bool ok = false;
    runReader(u"qpdf"_s, {u"--check"_s, pdf}, &ok);
    EXPECT_TRUE(ok) << "a well-formed file";
    QList<QStringList> pdfPages;
    for (const Page &page : pdfWords(pdf))
        pdfPages.append(linesOf(page));
    EXPECT_GT(checkGroupBreaks(pdfPages, "PDF"), 2);

    PageStore store;
    {
        PagedReportSink sink(std::make_unique<PageStoreCanvas>(store));
        Binder binder;
        ASSERT_TRUE(run(def, db, sink, binder).ok);
    }
    QList<QStringList> previewPages;
    for (const auto &items : replay(store))
        previewPages.append(linesOf(items));
    EXPECT_EQ(previewPages.size(), pdfPages.size());
    EXPECT_GT(checkGroupBreaks(previewPages, "preview"), 2);
}

namespace {

// Many rows, the first with a line break and a control character in its text.
const QByteArray manyRows = R"({
  "title": "Linhas",
  "queries": [{"sql": "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 900) SELECT I, CASE WHEN I = 1 THEN 'linha 1' || char(10) || 'linha 2' || char(1) || 'fim' ELSE 'texto' END AS T FROM N"}],
  "columns": [
    {"field": "I", "caption": "Número", "width": 20, "format": "integer"},
    {"field": "T", "caption": "Texto", "width": 100}
  ]
})";

const QString stamp = u"Definição versão 3 · parâmetros abcd1234"_s;

// A summary with a list too long for a line and no space in it, then the stamp on its line.
QString longSummary()
{
    QString keys = u","_s;
    for (int i = 1; i <= 70; ++i)
        keys += u"%1,"_s.arg(i, 6, 10, QChar(u'0'));
    return u"Filial: 0002 - FILIAL CAMPINAS · Clientes: "_s + keys +
           u" · Vendedores: Todos · Movimento: Confirmação\n"_s + stamp;
}

} // namespace

TEST(ReportPageHeader, FiltersStayInsideTheMarginsTheStampHasItsLineAndPagesEndWithTheDate)
{
    DATABASE_OR_SKIP(Engine::Sqlite, db);
    const ReportDefinition def = definitionOf(manyRows);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"linhas.pdf"_s);
    {
        PagedReportSink sink(std::make_unique<PdfStreamWriter>());
        const ReportRunResult result = runWithSummary(def, db, sink, longSummary(), pdf);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        ASSERT_GE(result.pages, 10) << "a page count of two digits";
    }
    const QList<Page> pages = pdfWords(pdf);
    ASSERT_GE(pages.size(), 10);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const Page &page = pages.at(p);
        for (const Word &w : page) {
            EXPECT_LE(w.xMax, rightMargin + 0.5)
                << "page " << p + 1 << ": " << w.text.toStdString();
            EXPECT_GE(w.xMin, leftMargin - 0.5) << "page " << p + 1 << ": " << w.text.toStdString();
        }
        EXPECT_EQ(lineOf(page, u"Definição"_s).toStdString(), stamp.toStdString())
            << "page " << p + 1;
        EXPECT_EQ(lineOf(page, u"Emitido"_s).section(u' ', 0, 1).toStdString(), "Emitido em");
        EXPECT_TRUE(
            lineOf(page, u"Página"_s).endsWith(u"Página %1 de %2"_s.arg(p + 1).arg(pages.size())))
            << lineOf(page, u"Página"_s).toStdString();
        EXPECT_NEAR(lineRight(page, u"Página"_s), lineRight(page, u"Emitido"_s), 0.3)
            << "page " << p + 1;
        EXPECT_NEAR(lineRight(page, u"Emitido"_s), rightMargin, 0.5);
    }
    // The value's two lines, one under the other, and nothing drawn for the control character.
    const QStringList first = linesOf(pages.first());
    const qsizetype at = first.indexOf(u"1 linha 1"_s);
    ASSERT_GE(at, 0) << first.join(u'\n').toStdString();
    EXPECT_EQ(first.at(at + 1).toStdString(), "linha 2fim");
    bool ok = false;
    const QString fonts = runReader(u"pdffonts"_s, {pdf}, &ok);
    EXPECT_FALSE(fonts.contains(u"DejaVu"_s)) << "no glyph of the fallback font, which draws the "
                                                 "boxes: "
                                              << fonts.toStdString();

    // The preview: the same places, as its pages replay them.
    PageStore store;
    {
        PagedReportSink sink(std::make_unique<PageStoreCanvas>(store));
        ASSERT_TRUE(runWithSummary(def, db, sink, longSummary(), {}).ok);
    }
    PdfFontMetrics metrics;
    QString error;
    ASSERT_TRUE(metrics.load(&error)) << error.toStdString();
    const auto items = replay(store);
    ASSERT_EQ(items.size(), pages.size());
    for (qsizetype p = 0; p < items.size(); ++p) {
        std::optional<double> pageRight, dateRight;
        bool stampAlone = false;
        for (const TextRecorder::Item &item : items.at(p)) {
            const double right = item.at.x() + metrics.textWidth(item.text, item.bold, item.size);
            EXPECT_LE(right, rightMargin + 0.5) << item.text.toStdString();
            EXPECT_LE(item.at.x() + item.width, rightMargin + 0.5)
                << "as the preview's font draws it: " << item.text.toStdString();
            EXPECT_FALSE(std::any_of(item.text.begin(), item.text.end(), [](QChar c) {
                return c.unicode() < 0x20;
            })) << item.text.toStdString();
            if (item.text == u"Página %1 de %2"_s.arg(p + 1).arg(items.size()))
                pageRight = right;
            if (item.text.startsWith(u"Emitido em "_s))
                dateRight = right;
            stampAlone = stampAlone || item.text == stamp;
        }
        ASSERT_TRUE(pageRight && dateRight) << "page " << p + 1;
        EXPECT_NEAR(*pageRight, *dateRight, 0.01) << "page " << p + 1;
        EXPECT_TRUE(stampAlone) << "page " << p + 1;
    }
    const QStringList previewFirst = linesOf(items.first());
    const qsizetype previewAt = previewFirst.indexOf(u"1 linha 1"_s);
    ASSERT_GE(previewAt, 0) << previewFirst.join(u'\n').toStdString();
    EXPECT_EQ(previewFirst.at(previewAt + 1).toStdString(), "linha 2fim");
}

namespace {

struct NarrowNumber
{
    const char *name;
    double widthMm;
    enum Shown { FullSize, Smaller, Hashes } shown;
};

class ReportNumberFit : public ::testing::TestWithParam<NarrowNumber>
{
};

void PrintTo(const NarrowNumber &c, std::ostream *out)
{
    *out << c.name << " (" << c.widthMm << " mm)";
}

std::string narrowNumberName(const ::testing::TestParamInfo<NarrowNumber> &info)
{
    return info.param.name;
}

} // namespace

TEST_P(ReportNumberFit, ANumberIsWholeOrHashesNeverCut)
{
    DATABASE_OR_SKIP(Engine::Sqlite, db);
    const NarrowNumber c = GetParam();
    const QString amount = u"16.989.010,51"_s;
    const ReportDefinition def = definitionOf(
        R"({"title": "Valores", "queries": [{"sql": "SELECT 16989010.51 AS V, 'um texto comprido demais para a coluna' AS T"}],
            "columns": [{"field": "V", "caption": "V", "format": "number:2", "width": )" +
        QByteArray::number(c.widthMm) +
        R"(}, {"field": "T", "caption": "Texto", "width": 20}], "totals": ["V"]})");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"valores.pdf"_s);
    {
        PagedReportSink sink(std::make_unique<PdfStreamWriter>());
        const ReportRunResult result = runWithSummary(def, db, sink, {}, pdf);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
    }
    const double cellLeft = leftMargin, cellRight = leftMargin + c.widthMm * pointsPerMm;
    QList<Word> inColumn; // the detail row's value and the total, below the column header
    const Page page = pdfWords(pdf).value(0);
    const auto header =
        std::find_if(page.begin(), page.end(), [](const Word &w) { return w.text == u"V"_s; });
    ASSERT_NE(header, page.end());
    for (const Word &w : page) {
        if (w.yMin > header->yMax && w.xMax <= cellRight + 0.5 && w.text != u"Total"_s &&
            w.text != u"geral"_s && w.yMax < 780)
            inColumn.append(w);
        EXPECT_FALSE(w.text.contains(u"16.") && w.text.contains(u'…')) << w.text.toStdString();
    }
    ASSERT_EQ(inColumn.size(), 2) << "the value and its total";
    for (const Word &w : inColumn) {
        EXPECT_GE(w.xMin, cellLeft - 0.5);
        if (c.shown == NarrowNumber::Hashes) {
            EXPECT_FALSE(w.text.isEmpty());
            EXPECT_EQ(w.text, QString(w.text.size(), u'#'));
        } else {
            EXPECT_EQ(w.text, amount);
            const double height = w.yMax - w.yMin;
            if (c.shown == NarrowNumber::Smaller) {
                EXPECT_LT(height, 8 * 0.85) << "drawn smaller than the 8 pt of the row";
            } else {
                EXPECT_GE(height, 8 * 0.85);
            }
        }
    }
    EXPECT_TRUE(std::any_of(page.begin(), page.end(), [](const Word &w) {
        return w.text.endsWith(u'…');
    })) << "text still cut with an ellipsis";

    // The preview draws the same.
    PageStore store;
    {
        PagedReportSink sink(std::make_unique<PageStoreCanvas>(store));
        ASSERT_TRUE(runWithSummary(def, db, sink, {}, {}).ok);
    }
    int numbers = 0;
    for (const TextRecorder::Item &item : replay(store).value(0)) {
        if (item.text.startsWith(u"16.") || item.text.startsWith(u'#')) {
            ++numbers;
            EXPECT_EQ(item.text,
                      c.shown == NarrowNumber::Hashes ? QString(item.text.size(), u'#') : amount);
            if (c.shown == NarrowNumber::Smaller) {
                EXPECT_LT(item.size, 8);
            }
            EXPECT_GE(item.size, 8 * 0.6);
        }
    }
    EXPECT_EQ(numbers, 2);
}

INSTANTIATE_TEST_SUITE_P(Widths, ReportNumberFit,
                         ::testing::Values(NarrowNumber{"wide", 40, NarrowNumber::FullSize},
                                           NarrowNumber{"narrow", 15, NarrowNumber::Smaller},
                                           NarrowNumber{"tooNarrow", 7, NarrowNumber::Hashes}),
                         narrowNumberName);

TEST(ReportPageHeader, ASummaryLongerThanThePageLosesNoRow)
{
    // The summary keeps a third of the page, its last line cut with "…": every row stays on paper.
    DATABASE_OR_SKIP(Engine::Sqlite, db);
    const ReportDefinition def = definitionOf(manyRows);
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines.append(u"Filtro %1: um valor"_s.arg(i));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"resumo.pdf"_s);
    {
        PagedReportSink sink(std::make_unique<PdfStreamWriter>());
        ASSERT_TRUE(runWithSummary(def, db, sink, lines.join(u'\n'), pdf).ok);
    }
    QSet<int> rows;
    const double footerLine = 841.89 - 10 * pointsPerMm - 10; // the page footer's rule
    for (const Page &page : pdfWords(pdf)) {
        for (const Word &w : page) {
            if (w.text == u"texto"_s) {
                EXPECT_LE(w.yMax, footerLine) << "a row above the page footer";
            }
        }
        const QStringList text = linesOf(page);
        for (const QString &line : text) {
            if (line.endsWith(u" texto"_s) || line.endsWith(u" linha 1"_s))
                rows.insert(line.section(u' ', 0, 0).toInt());
        }
        EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](const QString &l) {
            return l.startsWith(u"Filtro "_s) && l.endsWith(u'…');
        }));
    }
    EXPECT_EQ(rows.size(), 900);
    EXPECT_TRUE(rows.contains(1) && rows.contains(900));
}
