#pragma once
// Reads a report definition from its JSON file. Never throws: the result holds either the
// definition or an error that says what is wrong, in Portuguese: the reason first (for a JSON
// syntax error with its line), then the file.
#include "ReportDefinition.h"
#include "reports_export.h"

#include <QByteArray>
#include <QString>

struct OMV_REPORTS_EXPORT ReportError
{
    enum class Code {
        None,
        FileNotFound,
        FileUnreadable,
        SyntaxError,
        InvalidDefinition,
        AmbiguousTitle
    };
    Code code = Code::None;
    QString message;
    QString file;
    int line = 0; // 1-based, for a syntax error; 0 otherwise
};

struct OMV_REPORTS_EXPORT ReportLoadResult
{
    ReportDefinition definition;
    ReportError error;
    bool ok() const { return error.code == ReportError::Code::None; }
};

OMV_REPORTS_EXPORT ReportLoadResult loadReportDefinition(const QString &file);
// The same for bytes already read; file only names them in the messages.
OMV_REPORTS_EXPORT ReportLoadResult parseReportDefinition(const QByteArray &json,
                                                          const QString &file);
// Why a title cannot be used (empty, or with a line break or another control character, which
// no list, window title or file name could show), in Portuguese; empty when it can.
OMV_REPORTS_EXPORT QString reportTitleProblem(const QString &title);
// A column's alignment when its "align" is not given: numbers and dates (any "format" but text)
// line up on the right, text on the left. The designer draws columns by the same rule.
OMV_REPORTS_EXPORT ReportAlign defaultReportAlign(const QString &formatText);
