#pragma once
// The page of a definition as bands (title, page header, column header, group headers, detail,
// group footers, summary, page footer), drawn to scale, in which the columns are chosen, resized
// (dragging a column's right edge) and reordered (dragging the column) with the mouse, or with
// the keyboard: Left/Right choose, Alt+Left/Right move, Alt+Shift+Left/Right narrow and widen,
// Delete asks to remove. Every change goes through the document as one undoable step. A bold
// column's caption and sample are drawn in bold; the sums of a column marked too narrow for its
// totals are drawn on an amber ground. Each chart is a band of its own where it stands (after
// its group's footer, after the summary, or as a page of its own at the end), saying what it
// draws.
#include "reportui_export.h"

#include <QWidget>

class ReportDesignerDocument;

class OMV_REPORTUI_EXPORT ReportBandView : public QWidget
{
    Q_OBJECT
public:
    explicit ReportBandView(ReportDesignerDocument &document, QWidget *parent = nullptr);

    static constexpr double PixelsPerMm = 3.0;
    int selectedColumn() const { return selected_; }
    void selectColumn(int index);
    // The columns whose totals do not fit them (the designer's warning names them).
    void setNarrowTotals(const QList<int> &columns);
    // Where column index is drawn in the detail band (widget coordinates).
    QRect columnRect(int index) const;
    // The band rows, top to bottom, by caption; for tests and for the choice of a group.
    QStringList bandCaptions() const;
    QRect bandRect(int band) const;
    // The font of the cells' texts: the engine's size, drawn to the view's scale.
    QFont cellFont(bool bold) const;

    QSize sizeHint() const override;

signals:
    void columnSelected(int index);
    void groupSelected(int index);
    void removeColumnRequested(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Band
    {
        QString caption;
        enum class Kind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter,
                          Summary, Chart, PageFooter } kind;
        int group = -1;
        int chart = -1;
    };
    QList<Band> bands() const;
    double columnLeftMm(int index) const;
    int columnAt(int x) const;
    bool nearRightEdge(int index, int x) const;
    int xOfMm(double mm) const;

    ReportDesignerDocument &document_;
    int selected_ = -1;
    QList<int> narrowTotals_;
    enum class Drag { None, Resize, Move } drag_ = Drag::None;
    int dragColumn_ = -1;
    int pressX_ = 0;
    int dragX_ = 0;
    int gesture_ = 0;
};
