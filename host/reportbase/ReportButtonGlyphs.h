#pragma once
// The images of the base report screen's buttons, drawn here so that they need no image files:
// a normal glyph and its greyed twin for the disabled state. Internal to reportbase.
#include <QPixmap>

enum class ReportGlyph { Print, Preview, SaveAs, ReportEdit, SaveOptions, LoadOptions, Close };

QPixmap reportGlyph(ReportGlyph glyph);
QPixmap disabledGlyph(const QPixmap &glyph);
