#pragma once
// Texts of the data as a paged report draws them: a line break (LF, CR, CR LF, VT, FF, NEL, the
// Unicode line and paragraph separators) starts a new line; a tab is a space; any other control
// character is left out, so that no font draws it as a box.
#include "reports_export.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// True when the text holds a character that reportTextLines changes (a fast test for the rows).
OMV_REPORTS_EXPORT bool hasReportControlCharacters(QStringView text);
// The lines of a text as drawn; at least one (empty for an empty text).
OMV_REPORTS_EXPORT QStringList reportTextLines(QStringView text);
// The text on one line: its lines joined with a space.
OMV_REPORTS_EXPORT QString reportTextOneLine(QStringView text);
