#pragma once
// Ajusta: the stored form of a code of the given width. The text is trimmed; a text of digits
// only is left-padded with '0' to width ("1" -> "0001" for width 4); any other text is
// upper-cased ("sp1" -> "SP1"). A text already as long as width or longer is not padded or cut.
// An empty or blank text gives the empty text (never a code of zeros).
#include "components_export.h"

#include <QString>

OMV_COMPONENTS_EXPORT QString Ajusta(const QString &text, int width);
