#pragma once
// A canvas that writes what is drawn on it as one inline SVG image of the given size (points),
// for the HTML output's charts. Texts are measured as in the PDF and written in the same faces
// (Helvetica's metrics); every text is escaped. Bars and slices are <rect> and <path> elements.
#include "PdfFontMetrics.h"
#include "ReportCanvas.h"
#include "reports_export.h"

#include <QString>

class OMV_REPORTS_EXPORT SvgChartCanvas : public ReportCanvas
{
public:
    bool open(const QString &path, QSizeF pageSize, QString *error) override;
    double textWidth(QStringView text, Font font, double size) const override;
    void beginPage() override;
    void drawText(double x, double baseline, QStringView text, Font font, double size) override;
    void drawWithPageCount(double right, double baseline, QStringView prefix, Font font,
                           double size) override;
    void drawLine(double x1, double y1, double x2, double y2, double width) override;
    void fillRect(double x, double y, double width, double height, double gray) override;
    void fillPolygon(const QList<QPointF> &points, const QColor &color) override;
    void strokePolyline(const QList<QPointF> &points, double width, const QColor &color,
                        double dash) override;
    void drawRotatedText(double x, double baseline, QStringView text, Font font, double size,
                         double degrees) override;
    void endPage() override;
    bool close(QString *error) override;

    // The <svg> element of the last page.
    const QString &svg() const { return svg_; }

private:
    void text(double x, double baseline, QStringView text, Font font, double size,
              const QString &transform);

    PdfFontMetrics metrics_;
    QSizeF size_;
    QString svg_;
};
