// The PDF writer hands finished pages to a thread of its own that compresses and writes them:
// the cross-reference table must still point at every object exactly, pages must come in the
// order they were laid out, and a writer dropped before close (a cancelled run) must end cleanly.
#include "support/ReportRuns.h"

#include <reports/PdfStreamWriter.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

void writePages(PdfStreamWriter &pdf, int pages)
{
    for (int p = 1; p <= pages; ++p) {
        pdf.beginPage();
        for (int line = 0; line < 40; ++line)
            pdf.drawText(40, 60 + line * 18, u"Página %1 linha %2 · ação"_s.arg(p).arg(line),
                         ReportCanvas::Font::Regular, 9);
        pdf.drawWithPageCount(560, 40, u"de "_s, ReportCanvas::Font::Regular, 8);
        pdf.endPage();
    }
}

} // namespace

TEST(PdfStreamWriter, CrossReferencePointsAtEveryObjectAndPagesKeepTheirOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"paginas.pdf"_s);
    constexpr int pages = 60; // many times the pages that wait for the page thread
    {
        PdfStreamWriter pdf;
        QString error;
        ASSERT_TRUE(pdf.open(path, QSizeF(595, 842), &error)) << error.toStdString();
        writePages(pdf, pages);
        ASSERT_TRUE(pdf.close(&error)) << error.toStdString();
        EXPECT_EQ(pdf.pageCount(), pages);
    }

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const qsizetype start = bytes.lastIndexOf("startxref\n");
    ASSERT_GT(start, 0);
    const qint64 xref = bytes.mid(start + 10, bytes.indexOf('\n', start + 10) - start - 10).toLongLong();
    ASSERT_TRUE(bytes.mid(xref).startsWith("xref\n0 "));
    const QList<QByteArray> lines = bytes.mid(xref).split('\n');
    const int count = lines.at(1).split(' ').at(1).toInt();
    ASSERT_GT(count, 2 * pages);
    for (int id = 1; id < count; ++id) {
        const qint64 offset = lines.at(2 + id).left(10).toLongLong();
        EXPECT_TRUE(bytes.mid(offset).startsWith(QByteArray(QByteArray::number(id) + " 0 obj\n")))
            << "object " << id << " at " << offset;
    }

    bool ok = false;
    const QString info = reporttest::runReader(u"pdfinfo"_s, {path}, &ok);
    ASSERT_TRUE(ok) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(u"Pages:\\s+%1\\b"_s.arg(pages)))) << info.toStdString();
    for (const int page : {1, 31, pages}) {
        const QString text = reporttest::runReader(
            u"pdftotext"_s,
            {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), path, u"-"_s}, &ok);
        ASSERT_TRUE(ok) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Página %1 linha 39 · ação"_s.arg(page))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::number(pages))) << "the page count, filled in at the end";
    }
}

TEST(PdfStreamWriter, DroppedBeforeCloseEndsItsPageThread)
{
    QTemporaryDir dir;
    for (const int pages : {0, 1, 25}) {
        PdfStreamWriter pdf;
        QString error;
        ASSERT_TRUE(pdf.open(dir.filePath(u"cancelado-%1.pdf"_s.arg(pages)), QSizeF(595, 842), &error))
            << error.toStdString();
        writePages(pdf, pages);
    } // no close: the destructor must wait for the page thread, not hang or leave it running
    SUCCEED();
}
