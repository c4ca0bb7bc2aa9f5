/*
 * Sets up a sunken horizontal line that never takes the focus.
 */
#include "TBevel.h"

TBevel::TBevel(QWidget *parent) : QFrame(parent), TControl(this)
{
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
    setFocusPolicy(Qt::NoFocus);
}

TBevel::~TBevel() = default;
