#pragma once
// A one-line status text that never widens its window: it takes the width the layout gives it
// and shows as much of the text as fits, ending in "…"; the whole text is its tooltip. A text of
// several lines shows each line so.
#include "reportbase_export.h"

#include <QLabel>

class OMV_REPORTBASE_EXPORT ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return full_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    QString full_;
};
