#pragma once
// The glyph of the screen's lookup and list buttons: a hand pointing at a list, and its greyed
// image for the disabled state.
#include <QPixmap>

QPixmap pickListGlyph(bool disabled);
