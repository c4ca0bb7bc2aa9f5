#pragma once
// A label for a status text that changes: it never asks for more width than a few characters, so
// a longer text does not widen its window; each line (a text of several lines shows each) that
// does not fit ends in "…", and the whole text shows as its tooltip. text() is the whole text.
#include "components_export.h"

#include <QLabel>

class OMV_COMPONENTS_EXPORT ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether the text is shown cut at the current width.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString shownText() const;
};
