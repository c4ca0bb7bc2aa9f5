#pragma once
// Bare PDF-writing loops over the benchmark's rows, for choosing the PDF writer: the same rows,
// the same page of seven columns and about seventy lines, with "Página X" on every page.
#include <vcl/TConnectionParams.h>

#include <QString>

struct PdfLoopResult
{
    qint64 rows = 0;
    int pages = 0;
    QString error;
};

PdfLoopResult qpdfWriterLoop(const TConnectionParams &db, const QString &statement, qint64 rows,
                             const QString &out);
// PoDoFo's streamed document: pages go to the file as they are finished.
PdfLoopResult podofoLoop(const TConnectionParams &db, const QString &statement, qint64 rows,
                         const QString &out);
// An error when libharu (or PoDoFo) was not there at build time.
PdfLoopResult libharuLoop(const TConnectionParams &db, const QString &statement, qint64 rows,
                          const QString &out);
