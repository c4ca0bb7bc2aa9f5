#pragma once
// A report statement's :NAME placeholders as PostgreSQL's $1, $2, ... for libpq, found with the
// same rules as TParams::placeholderNames (quoted text, identifiers, comments and "::" casts are
// skipped). Each occurrence is a parameter of its own, as the Qt driver numbers them, so that the
// server infers each one's type from where it stands.
#include "reports_export.h"

#include <QString>
#include <QStringList>

struct OMV_REPORTS_EXPORT PositionalStatement
{
    QString text;      // the statement with $n in place of each placeholder
    QStringList names; // names[n - 1] is the placeholder that $n stands for
};

OMV_REPORTS_EXPORT PositionalStatement toPositionalPlaceholders(const QString &statement);
