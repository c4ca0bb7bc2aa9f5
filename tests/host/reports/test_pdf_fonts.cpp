// The PDF's fonts as real readers see them: a report whose text WinAnsi holds embeds nothing;
// other characters come from embedded subsets (named "ABCDEF+Face", a few KB) whose codes copy
// back as the very characters drawn, also outside the BMP, in bold, and where several characters
// share a glyph; poppler draws them; qpdf finds the file sound; the document information names
// the report, the program and the time.
#include "support/ReportRuns.h"

#include <reports/PagedReportSink.h>
#include <reports/PdfStreamWriter.h>
#include <reports/TrueTypeSubset.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace reporttest;

namespace {

// Produces PDFs and inspects them with outside tools: pdftotext for what copies back, pdffonts and
// qpdf for what is embedded and whether the file is sound, pdftoppm for what is visibly drawn,
// pdfinfo for the document information. The parameterised test and the test of the title run whole
// reports, while the others call PdfStreamWriter directly: open, pages with their text, close, and
// then the file is read. Text, structure and ink are checked apart because a PDF can copy back
// correctly and still draw nothing. The last test feeds damaged fonts straight to the subsetter.
struct FontCase
{
    const char *name;
    QString text;
    QStringList faces; // the embedded faces expected, by name without the prefix
};

void PrintTo(const FontCase &c, std::ostream *os)
{
    *os << c.name;
}

// The name becomes part of the test's name, where GoogleTest takes letters, digits and
// underscores, so case names hold no blanks or hyphens.
std::string fontCaseName(const ::testing::TestParamInfo<FontCase> &info)
{
    return info.param.name;
}

class PdfFonts : public ::testing::TestWithParam<FontCase>
{
};

// Each embedded font file as stored: {"name": "ABCDEF+Face", "stored": bytes in the PDF,
// "length": bytes once inflated}, read through qpdf's JSON.
QJsonArray embeddedFontFiles(const QString &pdf)
{
    // The script lists all objects as JSON, picks the font descriptors and follows /FontFile2, a
    // reference such as "12 0 R" of which it takes the object number 12. It fetches that stream
    // twice, raw and inflated, to measure both sizes. check=True ends the script with an error if
    // qpdf reports one.
    bool ok = false;
    const QString json = runReader(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import json, subprocess, sys\n"
         u"f = sys.argv[1]\n"
         u"def qpdf(*a): return subprocess.run(['qpdf', *a, f], capture_output=True, "
         u"check=True).stdout\n"
         u"objs = json.loads(qpdf('--json=2', '--json-stream-data=none'))['qpdf'][1]\n"
         u"out = []\n"
         u"for o in objs.values():\n"
         u"    v = o.get('value')\n"
         u"    if isinstance(v, dict) and v.get('/Type') == '/FontDescriptor':\n"
         u"        n = v['/FontFile2'].split()[0]\n"
         u"        out.append({'name': v['/FontName'][1:],\n"
         u"                    'stored': len(qpdf('--show-object=' + n, '--raw-stream-data')),\n"
         u"                    'length': len(qpdf('--show-object=' + n, "
         u"'--filtered-stream-data'))})\n"
         u"print(json.dumps(out))\n"_s,
         pdf},
        &ok);
    EXPECT_TRUE(ok) << json.toStdString();
    return QJsonDocument::fromJson(json.toUtf8()).array();
}

// pdffonts' table: one line per font after the two header lines.
QStringList fontLines(const QString &pdf)
{
    bool ok = false;
    const QString out = runReader(u"pdffonts"_s, {pdf}, &ok);
    EXPECT_TRUE(ok) << out.toStdString();
    // Blank lines are dropped before the two header lines are skipped, so the empty piece after
    // the last line break does not count as a font.
    return out.split(u'\n', Qt::SkipEmptyParts).mid(2);
}

// The "-" sends the text to standard output. The flag is not looked at here; callers compare the
// text itself, and an empty result fails them.
QString pdfText(const QString &pdf)
{
    bool ok = false;
    return runReader(u"pdftotext"_s, {pdf, u"-"_s}, &ok);
}

// qpdf exits with 0 when it finds neither errors nor warnings, so a file that merely draws a
// warning fails as well. Both output streams are shown, as its findings may be on either.
void expectSound(const QString &pdf)
{
    QProcess qpdf;
    qpdf.start(u"qpdf"_s, {u"--check"_s, pdf});
    ASSERT_TRUE(qpdf.waitForFinished(30000));
    EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().toStdString()
                                  << qpdf.readAllStandardError().toStdString();
}

} // namespace

TEST_P(PdfFonts, EmbedsOnlyTheGlyphsDrawnAndCopiesBackAsTheText)
{
    DATABASE_OR_SKIP(Engine::Sqlite, db);
    // The text goes unescaped into an SQL literal inside JSON, so a case must not contain an
    // apostrophe, a straight double quote or a backslash; the curly quotes of LatinOnly are fine.
    const FontCase &c = GetParam();
    // The same text in a regular and in a bold column.
    const ReportDefinition def = definitionOf(
        R"({"title": "Fontes", "queries": [{"sql": "SELECT ')" + c.text.toUtf8() + R"(' AS T, ')" +
        c.text.toUtf8() +
        R"(' AS B"}], "columns": [{"field": "T", "width": 80}, {"field": "B", "width": 80, "fontWeight": "bold"}]})");
    QTemporaryDir dir;
    const QString target = dir.filePath(u"fontes.pdf"_s);
    Binder binder;
    PagedReportSink sink(std::make_unique<PdfStreamWriter>());
    const ReportRunResult result = run(def, db, sink, binder, target);
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    const QString text = pdfText(target);
    // Once from the regular column and once from the bold one. Bold drawn by writing the text
    // twice would raise the count.
    EXPECT_EQ(text.count(c.text), 2) << "regular and bold copy back as the text:\n"
                                     << text.toStdString();
    expectSound(target);

    // pdffonts: Helvetica faces not embedded, each embedded one a subset with a ToUnicode map.
    QStringList embedded;
    for (const QString &line : fontLines(target)) {
        const QStringList cols = line.split(u' ', Qt::SkipEmptyParts);
        // Columns are counted from the end because a font type may contain a blank. In
        // "ABCDEF+DejaVuSans CID TrueType Identity-H yes yes yes 9 0" there are nine pieces; the
        // last two are the object number, and the three from index 4 are emb, sub and uni.
        ASSERT_GE(cols.size(), 7) << line.toStdString();
        if (cols[0].startsWith(u"Helvetica"_s)) {
            EXPECT_EQ(cols.mid(cols.size() - 5, 3), (QStringList{u"no"_s, u"no"_s, u"no"_s}))
                << line.toStdString();
            continue;
        }
        // Six capitals and a plus sign mark a subset in PDF; the rest is the face's own name,
        // which is kept for the comparison.
        const QRegularExpressionMatch m =
            QRegularExpression(u"^[A-Z]{6}\\+(\\w+)$"_s).match(cols[0]);
        ASSERT_TRUE(m.hasMatch()) << "a subset name: " << line.toStdString();
        EXPECT_EQ(cols.mid(cols.size() - 5, 3), (QStringList{u"yes"_s, u"yes"_s, u"yes"_s}))
            << "emb sub uni: " << line.toStdString();
        embedded.append(m.captured(1));
    }
    embedded.sort();
    // Each face is expected once although the text is drawn in two weights, so regular and bold
    // share one embedded subset.
    EXPECT_EQ(embedded, c.faces);

    const QJsonArray files = embeddedFontFiles(target);
    EXPECT_EQ(files.size(), c.faces.size());
    for (const QJsonValue &file : files) {
        // The whole faces weigh 740 KB and 3.9 MB.
        EXPECT_LT(file[u"stored"_s].toInt(), 20'000) << file[u"name"_s].toString().toStdString();
        // The inflated size is bounded too; otherwise good compression could hide a subset that
        // carries far more glyphs than were drawn.
        EXPECT_LT(file[u"length"_s].toInt(), 30'000) << file[u"name"_s].toString().toStdString();
    }
}

// The faces of a case must be listed in sorted order, since the embedded names are sorted before
// they are compared. An empty list means that the Helvetica faces alone were enough.
INSTANTIATE_TEST_SUITE_P(
    Texts, PdfFonts,
    ::testing::Values(
        FontCase{"LatinOnly", u"Ação São João – café € 1.234,56 “aspas” Œuvre"_s, {}},
        FontCase{"Chinese", u"中文"_s, {u"DroidSansFallbackFull"_s}},
        FontCase{"GreekCyrillicComposite", u"Ωμέγα Привет Ёж ǘ"_s, {u"DejaVuSans"_s}},
        FontCase{"MixedLatinChineseGreekEmoji",
                 u"Cliente 中文 Ltda – Ωμέγα 😀 fim"_s,
                 {u"DejaVuSans"_s, u"DroidSansFallbackFull"_s}},
        // No face has these: they share the missing-glyph box and still copy as themselves.
        FontCase{"MissingGlyphsShared", u"Códigos က-𐌰-ༀ fim"_s, {u"DejaVuSans"_s}}),
    fontCaseName);

TEST(PdfFontsDrawn, ChineseBoldAndCompositeGlyphsLeaveInkWhereTheyStand)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"tinta.pdf"_s);
    PdfStreamWriter pdf;
    QString error;
    // The page is 200 by 150 points and the three baselines lie at 35, 85 and 135, so each line of
    // text falls into its own 50-point band.
    ASSERT_TRUE(pdf.open(path, QSizeF(200, 150), &error)) << error.toStdString();
    pdf.beginPage();
    pdf.drawText(10, 35, u"中文中文"_s, ReportCanvas::Font::Regular, 24);
    pdf.drawText(10, 85, u"中文中文"_s, ReportCanvas::Font::Bold, 24);
    pdf.drawText(10, 135, u"ЁЙǘЁЙǘ"_s, ReportCanvas::Font::Regular, 24); // composite glyphs
    pdf.endPage();
    ASSERT_TRUE(pdf.close(&error)) << error.toStdString();

    // At 72 dpi one pixel is one point, so the bands are plain pixel rows counted from the top.
    // The split takes the PGM header apart into type, width, height and maximum, leaving the raw
    // gray bytes as the fifth part; below 128 counts as dark.
    bool ok = false;
    // Dark pixels in each 50-point band as poppler renders the page at 72 dpi.
    const QString ink = runReader(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import subprocess, sys\n"
         u"pgm = subprocess.run(['pdftoppm', '-gray', '-r', '72', '-singlefile', sys.argv[1]], "
         u"capture_output=True, check=True).stdout\n"
         u"parts = pgm.split(maxsplit=4)\n"
         u"w, h, pixels = int(parts[1]), int(parts[2]), parts[4]\n"
         u"dark = lambda top, bottom: sum(1 for y in range(top, bottom) for x in range(w) "
         u"if pixels[y * w + x] < 128)\n"
         u"print(dark(0, 50), dark(50, 100), dark(100, 150))\n"_s,
         path},
        &ok);
    ASSERT_TRUE(ok) << ink.toStdString();
    const QStringList counts = ink.split(u' ');
    ASSERT_EQ(counts.size(), 3) << ink.toStdString();
    const int chinese = counts[0].toInt(), bold = counts[1].toInt(), composite = counts[2].toInt();
    // A glyph that was lost or left empty would leave the band nearly white while the text still
    // copied back, which is why ink is counted at all.
    EXPECT_GT(chinese, 300) << ink.toStdString();
    // The same characters at the same size, so the weight is the only difference: 1000 dark pixels
    // in regular call for more than 1150 in bold.
    EXPECT_GT(bold, chinese * 1.15) << "bold draws visibly heavier: " << ink.toStdString();
    EXPECT_GT(composite, 200) << "composite glyphs keep their parts: " << ink.toStdString();
    // One match per line; the heavier bold must not come from writing its text a second time.
    EXPECT_EQ(pdfText(path).count(u"中文中文"_s), 2);
}

TEST(PdfFontsDrawn, ControlCharactersAreNotDrawnNorEmbedAFont)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"controles.pdf"_s);
    PdfStreamWriter pdf;
    QString error;
    ASSERT_TRUE(pdf.open(path, QSizeF(400, 100), &error)) << error.toStdString();
    pdf.beginPage();
    // Holds a line feed, a tab, a carriage return, DEL, U+0085 and U+0001 among ordinary letters.
    // If one of them were looked up as a glyph, it could pull in an embedded face for nothing.
    const QString text = u"Linha 1\nLinha 2\tfim\r\u007f\u0085\u0001."_s;
    pdf.drawText(10, 30, text, ReportCanvas::Font::Regular, 10);
    pdf.endPage();
    ASSERT_TRUE(pdf.close(&error)) << error.toStdString();
    EXPECT_TRUE(pdfText(path).contains(u"Linha 1Linha 2fim."_s)) << pdfText(path).toStdString();
    for (const QString &line : fontLines(path))
        EXPECT_TRUE(line.startsWith(u"Helvetica"_s)) << "nothing embedded: " << line.toStdString();
    // Measuring has to skip the same characters as drawing; otherwise text aligned by its width
    // would be placed off by the characters that do not appear.
    EXPECT_DOUBLE_EQ(pdf.textWidth(text, ReportCanvas::Font::Regular, 10),
                     pdf.textWidth(u"Linha 1Linha 2fim."_s, ReportCanvas::Font::Regular, 10));
}

TEST(PdfFontsDrawn, ThousandsOfCharactersKeepTheirCodes)
{
    // 3,000 distinct ideographs: the ToUnicode map runs over many blocks and the subset past
    // what short glyph offsets can address.
    QStringList lines;
    for (int line = 0; line < 30; ++line) {
        QString text;
        for (int i = 0; i < 100; ++i)
            text += QChar(char16_t(0x4E00 + line * 100 + i));
        lines.append(text);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ideogramas.pdf"_s);
    PdfStreamWriter pdf;
    QString error;
    // Large enough for it all: 100 ideographs of 12 points take about 1200 of the 1500 in width,
    // and the last baseline is at 30 + 29 * 30 = 900 of the 1000 in height.
    ASSERT_TRUE(pdf.open(path, QSizeF(1500, 1000), &error)) << error.toStdString();
    pdf.beginPage();
    for (int line = 0; line < lines.size(); ++line)
        pdf.drawText(10, 30 + line * 30, lines[line], ReportCanvas::Font::Regular, 12);
    pdf.endPage();
    ASSERT_TRUE(pdf.close(&error)) << error.toStdString();
    // pdftotext ends a page with a form feed, which would otherwise count as one more line.
    const QStringList read = pdfText(path).remove(u'\f').split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(read.size(), lines.size());
    // Comparing line by line shows where the codes begin to go wrong, as a slip at a block
    // boundary of the map would shift only part of the characters.
    for (qsizetype line = 0; line < lines.size(); ++line)
        EXPECT_EQ(read[line], lines[line]) << "line " << line;
    expectSound(path);
}

TEST(PdfDocumentInfo, NamesTheReportTheProgramAndTheTimeOfTheRun)
{
    DATABASE_OR_SKIP(Engine::Sqlite, db);
    struct Case
    {
        QString title;
        QString file;
    };
    // The first title has parentheses and a backslash, which delimit and escape strings in PDF.
    // The second has characters that PDF's single-byte text encoding lacks, one of them outside
    // the BMP.
    for (const Case &c : {Case{u"Pedidos (2024) \\ total"_s, u"ascii.pdf"_s},
                          Case{u"Relatório de entregas – 中文 😀"_s, u"unicode.pdf"_s}}) {
        // Built as JSON objects and not as text, so that the backslash in the title is escaped
        // properly.
        QJsonObject root{{u"title"_s, c.title},
                         {u"queries"_s, QJsonArray{QJsonObject{{u"sql"_s, u"SELECT 1 AS N"_s}}}},
                         {u"columns"_s, QJsonArray{QJsonObject{{u"field"_s, u"N"_s}}}}};
        const ReportDefinition def = definitionOf(QJsonDocument(root).toJson());
        QTemporaryDir dir;
        const QString target = dir.filePath(c.file);
        Binder binder;
        PagedReportSink sink(std::make_unique<PdfStreamWriter>());
        // The PDF date holds whole seconds: a run at 10:00:05.7 is written as 10:00:05, earlier
        // than the moment taken here. The second of slack on both sides allows for that.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        ASSERT_TRUE(run(def, db, sink, binder, target).ok);
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        bool ok = false;
        const QString info = runReader(u"pdfinfo"_s, {u"-isodates"_s, target}, &ok);
        ASSERT_TRUE(ok) << info.toStdString();
        QHash<QString, QString> fields;
        for (const QString &line : info.split(u'\n')) {
            // Cut at the first colon, since values such as the creation time contain colons
            // themselves.
            const qsizetype colon = line.indexOf(u':');
            if (colon > 0)
                fields.insert(line.left(colon), line.mid(colon + 1).trimmed());
        }
        EXPECT_EQ(fields.value(u"Title"_s), c.title);
        EXPECT_TRUE(fields.value(u"Producer"_s).startsWith(u"omv "_s)) << info.toStdString();
        const QDateTime created =
            QDateTime::fromString(fields.value(u"CreationDate"_s), Qt::ISODate);
        ASSERT_TRUE(created.isValid()) << info.toStdString();
        EXPECT_LE(before, created) << info.toStdString();
        EXPECT_LE(created, after) << info.toStdString();
        expectSound(target);
    }
}

TEST(PdfDocumentInfo, CreationDateCarriesTheOffsetFromUtc)
{
    struct Case
    {
        int offsetSeconds;
        const char *written;
    };
    // The offsets are in seconds: -10800 gives -03'00', 19800 gives +05'30' with its half hour,
    // and zero is written out as +00'00'. The local time stays 23:59:59 in all three, so
    // converting it to UTC would fail.
    for (const Case &c : {Case{-3 * 3600, "/CreationDate (D:20240131235959-03'00')"},
                          Case{5 * 3600 + 1800, "/CreationDate (D:20240131235959+05'30')"},
                          Case{0, "/CreationDate (D:20240131235959+00'00')"}}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"data.pdf"_s);
        PdfStreamWriter pdf;
        pdf.setDocumentInfo(u"Datas"_s, QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59),
                                                  QTimeZone(c.offsetSeconds)));
        QString error;
        ASSERT_TRUE(pdf.open(path, QSizeF(200, 100), &error)) << error.toStdString();
        pdf.beginPage();
        pdf.endPage();
        ASSERT_TRUE(pdf.close(&error)) << error.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Searches the raw bytes, so the entry has to stand in the file uncompressed and in
        // exactly this form.
        EXPECT_TRUE(file.readAll().contains(c.written)) << c.written;
    }
}

TEST(TrueTypeSubset, RefusesWhatIsNotATrueTypeFont)
{
    QFile dejaVu(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"_s);
    ASSERT_TRUE(dejaVu.open(QIODevice::ReadOnly));
    const QByteArray whole = dejaVu.readAll();
    QByteArray cff = whole;
    // The first four bytes tell the kind of font; "OTTO" stands for CFF outlines, which have no
    // glyf table to take a subset from.
    cff.replace(0, 4, "OTTO");
    QByteArray badLoca = whole; // maxp claiming more glyphs than loca holds
    const qsizetype maxp = whole.indexOf("maxp");
    ASSERT_GT(maxp, 0);
    // The first "maxp" in the file is its entry in the table directory: four bytes of tag, four of
    // checksum, then the table's offset in big-endian order at bytes 8 to 11.
    const quint32 maxpAt = (quint8(whole[maxp + 8]) << 24) | (quint8(whole[maxp + 9]) << 16) |
                           (quint8(whole[maxp + 10]) << 8) | quint8(whole[maxp + 11]);
    // The glyph count is the two bytes after the table's four-byte version; both set to 0xFF claim
    // 65535 glyphs.
    badLoca[maxpAt + 4] = char(0xFF);
    badLoca[maxpAt + 5] = char(0xFF);
    for (const QByteArray &font : {QByteArray(), whole.left(1000), cff, badLoca})
        EXPECT_TRUE(subsetTrueType(font, {1, 2, 3}).file.isEmpty()) << font.size();
    // The same glyph numbers succeed on the untouched font, so the refusals above come from the
    // damage and not from the request.
    EXPECT_FALSE(subsetTrueType(whole, {1, 2, 3}).file.isEmpty());
}
