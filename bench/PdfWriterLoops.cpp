/*
 * Runs one query and draws its rows as a paged table through three PDF libraries. readRows owns
 * the database connection, the paging and the row positions; each loop hands it two callbacks, one
 * that starts a page and one that draws a row, and closes its document once readRows returns.
 * Positions are in points measured down from the top of the page, which two of the loops turn
 * round for their library.
 */
#include "PdfWriterLoops.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <functional>

#ifdef OMV_HAVE_LIBHARU
#include <hpdf.h>
#endif
#ifdef OMV_HAVE_PODOFO
#include <podofo/podofo.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr double pageWidth = 595.28, pageHeight = 841.89, margin = 28.35, line = 10.5;
// Offsets from the left margin, one for each of the seven cells readRows collects; a row with more
// cells would index past the end.
constexpr double columnX[] = {0, 40, 91, 153, 215, 272, 470};

// Reads the rows and hands each to row(); page() is called before the first row of every page.
PdfLoopResult readRows(const TConnectionParams &params, const QString &statement, qint64 rows,
                       const std::function<void(int)> &page,
                       const std::function<void(double y, const QStringList &)> &row)
{
    PdfLoopResult result;
    // A connection name of its own keeps this run from replacing another open connection.
    const QString name = u"bench-"_s + QUuid::createUuid().toString();
    {
        // The inner block destroys the query and the connection handle before removeDatabase,
        // which needs that no object still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(params.databaseName);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (!db.open()) {
            result.error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // Forward-only lets the driver drop rows already passed, instead of caching the whole
            // result and adding that to the cost measured.
            q.setForwardOnly(true);
            q.prepare(statement);
            q.bindValue(u":P_LIMITE"_s, rows);
            if (!q.exec())
                result.error = q.lastError().text();
            // The 60 points leave room for the heading: (841.89 - 56.7 - 60) / 10.5 = 69.06, so 69
            // rows fit. The last one lies at 88.35 + 68 * 10.5 = 802.35, above the bottom margin
            // at 813.54.
            const int perPage = int((pageHeight - 2 * margin - 60) / line);
            while (result.error.isEmpty() && q.next()) {
                // Rows drawn so far double as the index of the next one: rows 0, 69 and 138 start
                // pages 1, 2 and 3. An empty result starts no page and leaves the count at 0.
                if (result.rows % perPage == 0)
                    page(++result.pages);
                QStringList cells;
                for (int c = 0; c < 7; ++c)
                    cells.append(q.value(c).toString());
                row(margin + 60 + (result.rows % perPage) * line, cells);
                ++result.rows;
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

PdfLoopResult qpdfWriterLoop(const TConnectionParams &db, const QString &statement, qint64 rows,
                             const QString &out)
{
    QPdfWriter writer(out);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one painter unit is one point, so the shared constants apply unscaled.
    // It has to be set before the painter begins.
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont(u"Liberation Sans"_s, 8));
    const auto page = [&](int number) {
        // QPdfWriter already has its first page when painting begins; a break for page 1 would
        // leave a blank sheet in front.
        if (number > 1)
            writer.newPage();
        painter.drawText(QPointF(margin, margin + 12), u"Pedidos (benchmark)"_s);
        painter.drawText(QPointF(pageWidth - 120, margin + 12), u"Página %1"_s.arg(number));
    };
    const auto row = [&](double y, const QStringList &cells) {
        for (int c = 0; c < cells.size(); ++c)
            painter.drawText(QPointF(margin + columnX[c], y), cells[c]);
    };
    PdfLoopResult r = readRows(db, statement, rows, page, row);
    painter.end();
    return r;
}

PdfLoopResult libharuLoop(const TConnectionParams &db, const QString &statement, qint64 rows,
                          const QString &out)
{
#ifdef OMV_HAVE_LIBHARU
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    HPDF_Font font = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
    HPDF_Page current = nullptr;
    const auto page = [&](int number) {
        // Text may only be written between BeginText and EndText, so the previous page's text
        // object is closed first; on the first page there is none.
        if (current)
            HPDF_Page_EndText(current);
        current = HPDF_AddPage(pdf);
        HPDF_Page_SetSize(current, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
        HPDF_Page_BeginText(current);
        HPDF_Page_SetFontAndSize(current, font, 8);
        HPDF_Page_TextOut(current, margin, pageHeight - margin - 12, "Pedidos (benchmark)");
        HPDF_Page_TextOut(current, pageWidth - 120, pageHeight - margin - 12,
                          (u"Página %1"_s.arg(number)).toLatin1().constData());
    };
    const auto row = [&](double y, const QStringList &cells) {
        // PDF counts y from the bottom edge, hence the subtraction: the first row's 88.35 becomes
        // 753.54. The text goes over as Latin-1 to suit the font's single-byte encoding.
        for (int c = 0; c < cells.size(); ++c)
            HPDF_Page_TextOut(current, margin + columnX[c], pageHeight - y,
                              cells[c].toLatin1().constData());
    };
    PdfLoopResult r = readRows(db, statement, rows, page, row);
    // No further page call closes the last page's text, so it is done here; current is still null
    // when there were no rows.
    if (current)
        HPDF_Page_EndText(current);
    HPDF_SaveToFile(pdf, QFile::encodeName(out).constData());
    HPDF_Free(pdf);
    return r;
#else
    (void)db;
    (void)statement;
    (void)rows;
    (void)out;
    return {0, 0, u"libharu (libhpdf-dev) was not installed when the benchmarks were built"_s};
#endif
}

PdfLoopResult podofoLoop(const TConnectionParams &db, const QString &statement, qint64 rows,
                         const QString &out)
{
#ifdef OMV_HAVE_PODOFO
    using namespace PoDoFo;
    PdfStreamedDocument doc(QFile::encodeName(out).constData());
    PdfFont *font = doc.CreateFont("Helvetica", false, PdfEncodingFactory::GlobalWinAnsiEncodingInstance(),
                                   PdfFontCache::eFontCreationFlags_AutoSelectBase14, false);
    font->SetFontSize(8);
    PdfPainter painter;
    // Tells whether a page is under way, so that FinishPage is called only for a page that was
    // set.
    bool open = false;
    const auto page = [&](int number) {
        if (open)
            painter.FinishPage();
        painter.SetPage(doc.CreatePage(PdfPage::CreateStandardPageSize(ePdfPageSize_A4)));
        painter.SetFont(font);
        open = true;
        painter.DrawText(margin, pageHeight - margin - 12, PdfString("Pedidos (benchmark)"));
        painter.DrawText(pageWidth - 120, pageHeight - margin - 12,
                         PdfString((u"Página %1"_s.arg(number)).toLatin1().constData()));
    };
    const auto row = [&](double y, const QStringList &cells) {
        for (int c = 0; c < cells.size(); ++c)
            painter.DrawText(margin + columnX[c], pageHeight - y,
                             PdfString(cells[c].toLatin1().constData()));
    };
    PdfLoopResult r = readRows(db, statement, rows, page, row);
    // The last page has to be finished before Close completes the file; without rows there is
    // none.
    if (open)
        painter.FinishPage();
    doc.Close();
    return r;
#else
    (void)db;
    (void)statement;
    (void)rows;
    (void)out;
    return {0, 0, u"PoDoFo (libpodofo-dev) was not installed when the benchmarks were built"_s};
#endif
}
