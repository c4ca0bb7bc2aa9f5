#pragma once
// Laid-out pages kept for the screen (preview, print): each page is a list of drawing operations,
// compressed and appended to a temporary file as soon as it is finished, so memory holds only an
// index however long the report. Pages are written by the run's worker thread and read by the UI
// thread; both sides may work at once.
#include "ReportCanvas.h"
#include "reports_export.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSizeF>
#include <QTemporaryFile>
#include <memory>

class QPainter;

// The operations of one page, in points from the top-left corner.
struct OMV_REPORTS_EXPORT PageOps
{
    QByteArray bytes; // QDataStream of the operations below

    // Replays the page on a painter whose unit is the point; pageCount fills "Y" (0: not known).
    void paint(QPainter &painter, int pageCount) const;
};

class OMV_REPORTS_EXPORT PageStore
{
public:
    PageStore();
    ~PageStore();

    bool open(QString *error);
    void append(const PageOps &page);
    int count() const;
    PageOps page(int index) const; // 0-based

private:
    mutable QMutex mutex_;
    QTemporaryFile file_;
    QList<QPair<qint64, qint64>> index_; // offset, length
};

// The canvas that records pages into a store; text widths as in the PDF, so both look alike.
class OMV_REPORTS_EXPORT PageStoreCanvas : public ReportCanvas
{
public:
    explicit PageStoreCanvas(PageStore &store);
    ~PageStoreCanvas() override;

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

    QSizeF pageSize() const { return size_; }

private:
    struct Private;
    std::unique_ptr<Private> d;
    PageStore &store_;
    QSizeF size_;
};
