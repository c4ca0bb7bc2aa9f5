#pragma once
// A statement's rows as a set: the statement without its final ORDER BY, for the reads that need
// which rows a statement gives and not their order (the keys "Marcar todos" marks). Sorting a
// million rows, or walking them in an index's order all over the file, is most of what such a
// read costs. The ORDER BY stays when anything follows it (LIMIT, OFFSET, FETCH, FOR ...) or when
// the statement picks rows by their order (DISTINCT ON): then the order decides which rows.
#include "pickers_export.h"

#include <QString>

OMV_PICKERS_EXPORT QString withoutFinalOrderBy(const QString &statement);
