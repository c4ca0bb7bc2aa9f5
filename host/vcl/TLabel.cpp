/*
 * Fits the label to its text when the caption changes or AutoSize is turned on; turning it off
 * keeps the current size.
 */
#include "TLabel.h"

TLabel::TLabel(QWidget *parent) : QLabel(parent), TControl(this)
{
    setFocusPolicy(Qt::NoFocus);
}

TLabel::~TLabel() = default;

void TLabel::SetCaption(const QString &caption)
{
    setText(caption);
    if (autoSize_)
        adjustSize();
}

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    if (autoSize_)
        adjustSize();
}
