// The PDF writer's fast path for Latin text (a table lookup per UTF-16 unit) measured and drawn
// against the per-character path (each code point looked up in WinAnsi, then in the embedded faces):
// widths must agree, and the drawn text must read back whole, on text that mixes the two.
#include "support/ReportRuns.h"

#include <reports/PdfFontMetrics.h>
#include <reports/PdfStreamWriter.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The width the way each character is drawn, one code point at a time.
double referenceWidth(const PdfFontMetrics &metrics, QStringView text, bool bold, double size)
{
    double width = 0;
    forEachCodePoint(text, [&](char32_t c) {
        if (PdfFontMetrics::isControl(c))
            return;
        if (const auto byte = PdfFontMetrics::winAnsi(c))
            width += metrics.winAnsiWidth(*byte, bold);
        else
            width += metrics.glyphWidth(metrics.unicodeGlyph(c));
    });
    return width * size / 1000.0;
}

const QStringList trickyTexts{
    u"Pedido 12345"_s,
    u"Ação São João – café € 1.234,56"_s,
    u"“aspas” ‘simples’ … • ™ Œuvre žluť"_s,
    u"Ωμέγα e Кириллица"_s,
    u"(parênteses) \\ barra"_s,
    u"ÿ þ fim de Latin-1"_s,
    QString(200, u'W') + u"ç"_s,
};

} // namespace

TEST(PdfTextFastPath, WidthsAgreeWithThePerCharacterPath)
{
    PdfFontMetrics metrics;
    QString error;
    ASSERT_TRUE(metrics.load(&error)) << error.toStdString();
    for (const QString &text : trickyTexts) {
        for (const bool bold : {false, true}) {
            EXPECT_DOUBLE_EQ(metrics.textWidth(text, bold, 8),
                             referenceWidth(metrics, text, bold, 8))
                << text.toStdString() << (bold ? " bold" : " regular");
        }
    }
    // Outside the table: a surrogate pair, a lone surrogate, control characters, no-break space.
    for (const QString &text : QStringList{u"😀 par"_s, QString(QChar(0xD800)) + u"a"_s, u"\t\x7f\u00A0"_s})
        EXPECT_DOUBLE_EQ(metrics.textWidth(text, false, 10), referenceWidth(metrics, text, false, 10));
}

TEST(PdfTextFastPath, MixedTextReadsBackWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"texto.pdf"_s);
    PdfStreamWriter pdf;
    QString error;
    ASSERT_TRUE(pdf.open(path, QSizeF(2000, 842), &error)) << error.toStdString();
    pdf.beginPage();
    double y = 20;
    for (const QString &text : trickyTexts) {
        pdf.drawText(10, y, text, ReportCanvas::Font::Regular, 8);
        y += 12;
    }
    pdf.endPage();
    ASSERT_TRUE(pdf.close(&error)) << error.toStdString();

    bool ok = false;
    const QString read =
        reporttest::runReader(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s}, &ok);
    ASSERT_TRUE(ok) << read.toStdString();
    for (const QString &text : trickyTexts) {
        EXPECT_TRUE(read.contains(text)) << text.toStdString() << "\n" << read.toStdString();
    }
}
