#pragma once
// A surface that report pages are drawn on, in points (1/72 inch) from the page's top-left
// corner: a PDF file, the preview's page images, a printer. The page layout draws through it, so
// every paged output looks the same. The total page count is known only when the run ends:
// drawWithPageCount leaves it to the surface to fill in later (a forward reference in PDF).
#include "reports_export.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringView>

class OMV_REPORTS_EXPORT ReportCanvas
{
public:
    enum class Font { Regular, Bold };

    virtual ~ReportCanvas();

    // What a file names itself: the report's title and when it was made. Called before open;
    // surfaces without such information ignore it.
    virtual void setDocumentInfo(const QString &title, const QDateTime &createdAt);
    // path: the file to write, for surfaces that write one.
    virtual bool open(const QString &path, QSizeF pageSize, QString *error) = 0;
    virtual double textWidth(QStringView text, Font font, double size) const = 0;
    virtual void beginPage() = 0;
    virtual void drawText(double x, double baseline, QStringView text, Font font,
                          double size) = 0;
    // Draws prefix followed by the total page count, the whole line ending at right however
    // many digits the count takes.
    virtual void drawWithPageCount(double right, double baseline, QStringView prefix, Font font,
                                   double size) = 0;
    virtual void drawLine(double x1, double y1, double x2, double y2, double width) = 0;
    // gray: 0 black to 1 white
    virtual void fillRect(double x, double y, double width, double height, double gray) = 0;
    // Charts: a filled polygon; a line through the points (dash: the length of each dash and of
    // each gap, 0 for a solid line); text turned by degrees counter-clockwise about its start.
    virtual void fillPolygon(const QList<QPointF> &points, const QColor &color) = 0;
    virtual void strokePolyline(const QList<QPointF> &points, double width, const QColor &color,
                                double dash) = 0;
    virtual void drawRotatedText(double x, double baseline, QStringView text, Font font,
                                 double size, double degrees) = 0;
    virtual void endPage() = 0;
    virtual bool close(QString *error) = 0;
};
