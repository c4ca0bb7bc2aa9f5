/*
 * Builds a speed button that switches itself flat on construction.
 */
#include "TButtonFlat.h"

TButtonFlat::TButtonFlat(QWidget *parent) : TSpeedButton(parent)
{
    SetFlat(true);
}

TButtonFlat::~TButtonFlat() = default;
