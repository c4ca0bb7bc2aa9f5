/*
 * Draws the report as a stack of bands with its columns to scale, and turns mouse and keys into
 * changes of the document. bands gives the order of the bands, and painting, hit testing and the
 * size all follow from it and from the column widths in the document, with no layout kept in
 * between. A press chooses a column and starts a drag: a resize writes to the document at every
 * move, a column move only at the release. The document's changed signal then corrects the choice,
 * the size and the picture. Selection goes through selectColumn, which keeps it in range and
 * announces it.
 */
#include "ReportBandView.h"

#include <reports/ReportChartNames.h>
#include <reports/ReportDefinitionLoader.h>
#include <reports/ReportDesignerDocument.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QUndoStack>

using namespace Qt::StringLiterals;

namespace {

constexpr int labelWidth = 200; // the band captions, left of the page
// The same for every band, so a band's top is its index times this, and dividing y by it finds the
// band again.
constexpr int bandHeight = 26;
constexpr int edgeGrip = 4;     // pixels either side of a column's right edge that resize it
constexpr int cellPadding = 3;  // the engine's 2 pt inside a cell, and the cell's border
constexpr double engineTextPoints = 8; // the size the engine prints captions and rows at

// What a chart band says: the kind of chart, its series over its category, its size.
QString chartSummary(const QJsonObject &chart)
{
    const QString kind = reportChartCaption(reportChartTypes(), chart.value(u"type"_s).toString());
    QStringList series;
    for (const QJsonValue &s : chart.value(u"series"_s).toArray()) {
        // A series that names no aggregate is read as a sum.
        const QString aggregate = s[u"aggregate"_s].toString(u"sum"_s);
        const int how = reportChartChoiceIndex(reportChartAggregates(), aggregate);
        // An aggregate not in the list, with an index below 0, is shown by the first caption
        // there.
        const QString shown = reportChartAggregates().at(qMax(0, how)).caption.toLower();
        series.append(u"%1 de %2"_s.arg(shown, s[u"field"_s].toString()));
    }
    // One arg call with all the values fills the places in a single pass, so a "%1" inside a field
    // name is not replaced again. A chart without a size counts as 180 × 90 mm.
    QString text = u"%1: %2 por %3 · %4 × %5 mm"_s.arg(
        kind, series.join(u", "_s), chart.value(u"category"_s).toString(),
        QString::number(chart.value(u"width"_s).toDouble(180)),
        QString::number(chart.value(u"height"_s).toDouble(90)));
    // A limit that is missing or 0 adds nothing; 10 adds "os 10 maiores e "Outros"".
    if (const int limit = chart.value(u"limit"_s).toInt(); limit > 0)
        text += u" · os %1 maiores e \"Outros\""_s.arg(limit);
    return text;
}

// A column without a caption is headed by its field name.
QString columnText(const QJsonObject &column, const QString &key)
{
    const QString text = column.value(key).toString();
    return text.isEmpty() ? column.value(u"field"_s).toString() : text;
}

} // namespace

ReportBandView::ReportBandView(ReportDesignerDocument &document, QWidget *parent)
    : QWidget(parent), document_(document)
{
    setObjectName(u"bandView"_s);
    // Moves must arrive with no button down too, for the cursor to change over a column's edge.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    connect(&document_, &ReportDesignerDocument::changed, this, [this] {
        // With the last of five columns chosen, index 4, removing one leaves four and the choice
        // falls to 3; removing the only column leaves -1.
        if (selected_ >= document_.columnCount())
            selectColumn(document_.columnCount() - 1);
        // Groups, charts and widths may have changed, and with them the height or width the view
        // needs.
        resize(sizeHint());
        update();
    });
    resize(sizeHint());
}

// Group headers run from the outermost group in and footers from the innermost out. Groups A and B
// give header A, header B, detail, footer B, footer A, with a group's charts right after its
// footer.
QList<ReportBandView::Band> ReportBandView::bands() const
{
    using K = Band::Kind;
    QList<Band> out{{u"Título"_s, K::Title},
                    {u"Cabeçalho da página"_s, K::PageHeader},
                    {u"Cabeçalho das colunas"_s, K::ColumnHeader}};
    const QJsonArray groups = document_.groups();
    for (int g = 0; g < groups.size(); ++g)
        out.append({u"Cabeçalho do grupo %1"_s.arg(groups.at(g)[u"field"_s].toString()),
                    K::GroupHeader, g});
    out.append({u"Detalhe"_s, K::Detail});
    const QJsonArray charts = document_.charts();
    // An empty group means no test on the group, as for the summary and page charts. A chart that
    // gives no position belongs to the summary.
    const auto chartsAt = [&](const QString &position, const QString &group) {
        for (int c = 0; c < charts.size(); ++c) {
            const QJsonObject chart = charts.at(c).toObject();
            const QString at = chart.value(u"position"_s).toString(u"summary"_s);
            if (at != position ||
                (!group.isEmpty() &&
                 chart.value(u"group"_s).toString().compare(group, Qt::CaseInsensitive) != 0))
                continue;
            const QString title = chart.value(u"title"_s).toString();
            // A chart band carries -1 as its group, so a click on its caption chooses no group;
            // the last number is its index among the document's charts.
            out.append({position == u"page"_s ? u"Página do gráfico %1"_s.arg(title)
                                              : u"Gráfico %1"_s.arg(title),
                        K::Chart, -1, c});
        }
    };
    for (int g = int(groups.size()) - 1; g >= 0; --g) {
        out.append({u"Rodapé do grupo %1"_s.arg(groups.at(g)[u"field"_s].toString()),
                    K::GroupFooter, g});
        chartsAt(u"groupFooter"_s, groups.at(g)[u"field"_s].toString());
    }
    out.append({u"Sumário"_s, K::Summary});
    chartsAt(u"summary"_s, QString());
    chartsAt(u"page"_s, QString());
    out.append({u"Rodapé da página"_s, K::PageFooter});
    return out;
}

QStringList ReportBandView::bandCaptions() const
{
    QStringList captions;
    for (const Band &band : bands())
        captions.append(band.caption);
    return captions;
}

QRect ReportBandView::bandRect(int band) const
{
    return QRect(0, band * bandHeight, width(), bandHeight);
}

// Rounds the position and not a width, so neighbouring columns share the same edge pixel and
// rounding errors do not add up across the page.
int ReportBandView::xOfMm(double mm) const
{
    return labelWidth + int(std::lround(mm * PixelsPerMm));
}

// The left margin plus the widths of the columns before index. With a margin of 10 and widths 30
// and 40, index 2 gives 80. An index equal to the column count is valid and gives the right edge
// of the last column, which callers use by asking for index + 1.
double ReportBandView::columnLeftMm(int index) const
{
    const QJsonObject page = document_.json().value(u"page"_s).toObject();
    double mm = page.value(u"margins"_s).toObject().value(u"left"_s).toDouble(10);
    for (int i = 0; i < index; ++i)
        mm += document_.column(i).value(u"width"_s).toDouble(30);
    return mm;
}

// The column's cell in the detail band, in the same place as paintEvent draws it. With two groups
// the detail is band 5, so the cell's top is 5 × 26 + 3 = 133 and its height 20.
QRect ReportBandView::columnRect(int index) const
{
    const QList<Band> all = bands();
    int detail = 0;
    while (detail < all.size() && all.at(detail).kind != Band::Kind::Detail)
        ++detail;
    const int left = xOfMm(columnLeftMm(index));
    const int right = xOfMm(columnLeftMm(index + 1));
    return QRect(left, detail * bandHeight + 3, right - left, bandHeight - 6);
}

// A column includes its left edge pixel but not its right one, so a shared edge belongs to the
// column on its right. Left of the first column or past the last the answer is -1.
int ReportBandView::columnAt(int x) const
{
    for (int i = 0; i < document_.columnCount(); ++i) {
        if (x >= xOfMm(columnLeftMm(i)) && x < xOfMm(columnLeftMm(i + 1)))
            return i;
    }
    return -1;
}

bool ReportBandView::nearRightEdge(int index, int x) const
{
    return index >= 0 && std::abs(x - xOfMm(columnLeftMm(index + 1))) <= edgeGrip;
}

// As wide as the paper, or wider when the columns run past it, so that they can still be seen and
// reached. On A4 portrait with a margin of 10, seven columns of 30 mm end at 220 and the view
// covers 230 mm, not 210.
QSize ReportBandView::sizeHint() const
{
    const QJsonObject page = document_.json().value(u"page"_s).toObject();
    const bool letter = page.value(u"size"_s).toString().compare(u"Letter"_s, Qt::CaseInsensitive) == 0;
    const bool landscape = page.value(u"orientation"_s).toString() == u"landscape"_s;
    const double shortSide = letter ? 215.9 : 210, longSide = letter ? 279.4 : 297;
    const double pageMm = std::max(landscape ? longSide : shortSide, columnLeftMm(document_.columnCount()) + 10);
    // The 8 pixels added to the width are taken off again in paintEvent to find the page's right
    // edge.
    return QSize(xOfMm(pageMm) + 8, int(bands().size()) * bandHeight + 8);
}

QFont ReportBandView::cellFont(bool bold) const
{
    // The engine's size at the view's scale: a caption that fits the printed column fits here.
    const double pixelsPerPoint = PixelsPerMm * 25.4 / 72.0;
    QFont cells = font();
    // Qt scales point sizes by the screen's resolution; 72 / logicalDpiY cancels that. The text is
    // thus 8 × 25.4 / 72, about 2.8 mm at the view's scale, on any screen.
    cells.setPointSizeF(engineTextPoints * pixelsPerPoint * 72.0 / logicalDpiY());
    cells.setBold(bold);
    return cells;
}

// Limits the index to the columns there are, -1 being no choice and the sole result when there are
// no columns. An unchanged index emits nothing; callers that need the signal regardless set
// selected_ to -1 first.
void ReportBandView::selectColumn(int index)
{
    index = qBound(-1, index, document_.columnCount() - 1);
    if (index == selected_)
        return;
    // Set before the signal, so that a slot asking for the selected column gets the new one.
    selected_ = index;
    update();
    emit columnSelected(index);
}

// Takes column indexes; their cells in the summary and the group footers get an amber ground,
// unless the column is the chosen one.
void ReportBandView::setNarrowTotals(const QList<int> &columns)
{
    if (columns == narrowTotals_)
        return;
    narrowTotals_ = columns;
    update();
}

void ReportBandView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QList<Band> all = bands();
    // Read once per paint; the group and chart indexes kept in the bands point into the document's
    // arrays as they stand now.
    const QJsonArray groups = document_.groups();
    const QStringList totals = document_.totals();
    const int pageRight = sizeHint().width() - 8;
    for (int b = 0; b < all.size(); ++b) {
        const Band &band = all.at(b);
        const QRect row = bandRect(b);
        p.fillRect(QRect(0, row.top(), labelWidth - 4, row.height()),
                   band.kind == Band::Kind::Detail ? QColor(0xdd, 0xe8, 0xf4) : QColor(0xee, 0xee, 0xee));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRect(4, row.top(), labelWidth - 10, row.height()),
                   Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(band.caption, Qt::ElideRight, labelWidth - 10));
        p.setPen(QColor(0xc0, 0xc0, 0xc0));
        p.drawLine(labelWidth, row.bottom(), pageRight, row.bottom());
        const QRect page(labelWidth + 4, row.top(), pageRight - labelWidth - 8, row.height());
        p.setPen(palette().color(QPalette::Text));
        switch (band.kind) {
        case Band::Kind::Title: {
            QFont bold = font();
            bold.setBold(true);
            p.setFont(bold);
            p.drawText(page, Qt::AlignCenter, document_.title());
            p.setFont(font());
            break;
        }
        case Band::Kind::PageHeader:
            p.drawText(page, Qt::AlignVCenter | Qt::AlignLeft, u"Filtros em uso"_s);
            break;
        case Band::Kind::PageFooter:
            p.drawText(page, Qt::AlignVCenter | Qt::AlignRight, u"Página X de Y"_s);
            break;
        case Band::Kind::GroupHeader:
            p.drawText(page, Qt::AlignVCenter | Qt::AlignLeft,
                       groups.at(band.group)[u"header"_s].toString());
            break;
        case Band::Kind::GroupFooter:
            p.drawText(page, Qt::AlignVCenter | Qt::AlignLeft,
                       groups.at(band.group)[u"footer"_s].toString());
            break;
        case Band::Kind::Chart: {
            // Three small bars, then what the chart draws.
            const QColor bars(0x1f, 0x3d, 0x7a);
            const int base = row.bottom() - 5;
            // Top and height change together by 4 per bar, so the bars, 6, 10 and 14 pixels high,
            // stand on one base line. They take up 16 pixels, and the text starts at 24.
            for (int i = 0; i < 3; ++i)
                p.fillRect(QRect(page.left() + i * 6, base - 5 - i * 4, 4, 6 + i * 4), bars);
            const QRect text = page.adjusted(24, 0, 0, 0);
            p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                       fontMetrics().elidedText(
                           chartSummary(document_.charts().at(band.chart).toObject()),
                           Qt::ElideRight, text.width()));
            break;
        }
        // The column header, the detail and the summary have no text of their own across the page,
        // just the column cells below.
        default:
            break;
        }
        // The columns, in the bands that show them.
        for (int c = 0; c < document_.columnCount(); ++c) {
            const QJsonObject column = document_.column(c);
            const QString field = column.value(u"field"_s).toString();
            // A field VALOR reads "[VALOR]" in the detail and "Σ VALOR" where it is summed. In the
            // summary and the group footers a column that is not summed gets no cell at all.
            QString text;
            if (band.kind == Band::Kind::ColumnHeader)
                text = columnText(column, u"caption"_s);
            else if (band.kind == Band::Kind::Detail)
                text = u"[%1]"_s.arg(field);
            else if (band.kind == Band::Kind::Summary && totals.contains(field))
                text = u"Σ %1"_s.arg(field);
            else if (band.kind == Band::Kind::GroupFooter &&
                     groups.at(band.group)[u"subtotals"_s].toArray().contains(field))
                text = u"Σ %1"_s.arg(field);
            else
                continue;
            // The width is the difference of two rounded edges, not a rounded width, so cells meet
            // without gaps or overlaps.
            QRect cell(xOfMm(columnLeftMm(c)), row.top() + 3,
                       xOfMm(columnLeftMm(c + 1)) - xOfMm(columnLeftMm(c)), row.height() - 6);
            // While a column is being moved just its picture follows the pointer, in each band
            // that shows it; the document keeps the old order until the release.
            if (drag_ == Drag::Move && c == dragColumn_)
                cell.translate(dragX_ - pressX_, 0);
            const bool chosen = c == selected_;
            const bool narrow = (band.kind == Band::Kind::Summary ||
                                 band.kind == Band::Kind::GroupFooter) &&
                                narrowTotals_.contains(c);
            p.fillRect(cell.adjusted(1, 0, -1, 0), chosen   ? palette().color(QPalette::Highlight)
                                                   : narrow ? QColor(0xff, 0xd8, 0x9c)
                                                            : QColor(0xff, 0xff, 0xf0));
            p.setPen(chosen ? palette().color(QPalette::HighlightedText)
                            : palette().color(QPalette::Text));
            // As the engine prints it: without "align", by the column's format.
            const QString alignText = column.value(u"align"_s).toString();
            // An "align" that is present but neither right nor center counts as left; the format
            // decides only when the member is missing.
            const ReportAlign align =
                !column.contains(u"align"_s) ? defaultReportAlign(column.value(u"format"_s).toString())
                : alignText == u"right"_s    ? ReportAlign::Right
                : alignText == u"center"_s   ? ReportAlign::Center
                                             : ReportAlign::Left;
            const Qt::Alignment h = align == ReportAlign::Right    ? Qt::AlignRight
                                    : align == ReportAlign::Center ? Qt::AlignHCenter
                                                                   : Qt::AlignLeft;
            // A bold column shows its caption and its sample in bold.
            const bool bold = column.value(u"fontWeight"_s).toString() == u"bold"_s &&
                              (band.kind == Band::Kind::ColumnHeader ||
                               band.kind == Band::Kind::Detail);
            const QFont shownFont = cellFont(bold);
            p.setFont(shownFont);
            // As the engine fits a cell: a text too long keeps its start and ends in "…"; the
            // clip of a right-aligned text would keep its end instead ("uantidade").
            const QRect inside = cell.adjusted(cellPadding, 0, -cellPadding, 0);
            const QFontMetrics metrics(shownFont, this);
            p.drawText(inside, Qt::AlignVCenter | h,
                       metrics.elidedText(text, Qt::ElideRight, inside.width()));
            // Back to the view's own font, in which the next band's caption is measured and drawn.
            p.setFont(font());
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawRect(cell.adjusted(1, 0, -1, -1));
        }
    }
}

void ReportBandView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A line edit that loses the focus emits editingFinished, so its text is handed over while the
    // former column or group is still chosen.
    setFocus(Qt::MouseFocusReason);
    const int x = event->position().toPoint().x();
    const int band = event->position().toPoint().y() / bandHeight;
    const QList<Band> all = bands();
    // A click on the captions at the left never starts a drag; it chooses a group when the band is
    // that group's header or footer.
    if (band >= 0 && band < all.size() && x < labelWidth) {
        if (all.at(band).group >= 0)
            emit groupSelected(all.at(band).group);
        return;
    }
    pressX_ = dragX_ = x;
    // The edge of the column to the left of the pointer wins over the column it enters.
    const int column = columnAt(x - edgeGrip - 1) >= 0 && nearRightEdge(columnAt(x - edgeGrip - 1), x)
                           ? columnAt(x - edgeGrip - 1)
                           : columnAt(x);
    if (column < 0)
        return;
    selectColumn(column);
    dragColumn_ = column;
    // A press away from the edge counts as a move from the start; the release decides whether it
    // was just a click.
    drag_ = nearRightEdge(column, x) ? Drag::Resize : Drag::Move;
    // A new number for each press. The width changes of one drag carry the same number, which
    // tells them from those of the next drag.
    ++gesture_;
}

void ReportBandView::mouseMoveEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    // With no drag under way the pointer only changes shape, by the same reach around an edge as a
    // press uses.
    if (drag_ == Drag::None) {
        const int left = columnAt(x - edgeGrip - 1);
        setCursor(nearRightEdge(left, x) || nearRightEdge(columnAt(x), x) ? Qt::SizeHorCursor
                                                                          : Qt::ArrowCursor);
        return;
    }
    dragX_ = x;
    if (drag_ == Drag::Resize) {
        // The width is the pointer's distance from the column's left edge, which a resize does not
        // shift, so the right edge stays under the pointer.
        const double widthMm = (x - xOfMm(columnLeftMm(dragColumn_))) / PixelsPerMm;
        document_.setColumnWidth(dragColumn_, widthMm, gesture_);
    }
    update();
}

void ReportBandView::mouseReleaseEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    // A shorter movement is taken as a click: the column was chosen at the press and stays where
    // it is.
    if (drag_ == Drag::Move && std::abs(x - pressX_) >= QApplication::startDragDistance()) {
        // The column goes where its centre is dropped.
        const QRect moved = columnRect(dragColumn_).translated(x - pressX_, 0);
        // Counts the other columns whose centres lie left of the dropped one, which is the
        // column's index once it has been taken out and put back. With centres at 100, 200 and
        // 300, dragging the first by 150 puts it at 250, past one column, so it goes to index 1.
        int to = 0;
        for (int i = 0; i < document_.columnCount(); ++i) {
            if (i != dragColumn_ && columnRect(i).center().x() < moved.center().x())
                ++to;
        }
        const int from = dragColumn_;
        // The drag ends before the document changes, so a repaint that follows does not shift the
        // column a second time.
        drag_ = Drag::None;
        document_.moveColumn(from, to);
        // Makes selectColumn emit even when the column ends at the index that was chosen before.
        selected_ = -1;
        selectColumn(to);
    }
    drag_ = Drag::None;
    dragColumn_ = -1;
    update();
}

void ReportBandView::keyPressEvent(QKeyEvent *event)
{
    const int count = document_.columnCount();
    const bool alt = event->modifiers() & Qt::AltModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // -1 for the left arrow, 1 for the right and 0 for other keys; it serves both as a step in
    // columns and as a step in millimetres.
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    // Tested before Alt alone, which would otherwise take this combination too. One press changes
    // the width by 1 mm, starting from 30 when the column gives none.
    if (step != 0 && alt && shift && selected_ >= 0) {
        document_.setColumnWidth(selected_,
                                 document_.column(selected_).value(u"width"_s).toDouble(30) + step);
    } else if (step != 0 && alt && selected_ >= 0) {
        // At either end the target is the column's own place.
        const int to = qBound(0, selected_ + step, count - 1);
        const int from = selected_;
        document_.moveColumn(from, to);
        selected_ = -1;
        selectColumn(to);
    } else if (step != 0) {
        // With nothing chosen either arrow goes to the first column; with no columns selectColumn
        // turns that 0 into -1.
        selectColumn(selected_ < 0 ? 0 : qBound(0, selected_ + step, count - 1));
    } else if (event->key() == Qt::Key_Delete && selected_ >= 0) {
        // Only asks for the removal; the column stays until the receiver of the signal takes it
        // out of the document.
        emit removeColumnRequested(selected_);
    } else {
        // Keys not used here go to the base class, which leaves them to the parent widget.
        QWidget::keyPressEvent(event);
    }
}
