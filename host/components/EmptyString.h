#pragma once
// EmptyString: true when text holds no significant character. Not significant are white space
// (blanks, tabs, line breaks) and the characters a cleared mask edit or date edit shows: the blank
// '_' and the literals . , / - : ( ) of date, time, code and registration-number masks. So "",
// "   ", "__/__/____", "  /  /    ", " .  .   " and "___.___.___-__" are empty; any letter, digit
// or other character ("0", "a", "%", ",K1,") makes the text significant.
#include "components_export.h"

#include <QString>

OMV_COMPONENTS_EXPORT bool EmptyString(const QString &text);
