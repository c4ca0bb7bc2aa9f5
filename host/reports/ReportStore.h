#pragma once
// The stored report definitions of one report code: the JSON files in <reports dir>/<code>/.
// The reports dir comes from the host settings ([reports] dir, relative to the settings file's
// folder); without it, the folder "reports" beside the settings file.
#include "ReportDefinitionLoader.h"
#include "reports_export.h"

#include <QList>
#include <QString>

struct StoredReport
{
    QString title; // the definition's title; the file name when the file cannot be read
    QString file;  // absolute path
};

class OMV_REPORTS_EXPORT ReportStore
{
public:
    ReportStore(QString reportsDir, QString reportCode);

    // The reports dir of the current host settings (see above).
    static QString configuredReportsDir();
    static constexpr QStringView ReportsDirKey = u"reports/dir";

    QString reportsDir() const { return reportsDir_; }
    QString reportCode() const { return reportCode_; }
    // <reports dir>/<report code>
    QString directory() const;

    // Every *.json file of the directory, by title (then file name). A file that cannot be read
    // or parsed is still listed, under its file name, so that choosing it reports why.
    QList<StoredReport> list() const;

    // The definition of the listed report with this title; a title that is not listed gives
    // FileNotFound.
    ReportLoadResult load(const QString &title) const;

    // Writes a new definition with this title and a starting query, in a file named after the
    // title; returns the path, or an empty text with the reason in *error.
    QString create(const QString &title, QString *error) const;

    // A file of the directory, not yet taken, named after the title: its ASCII letters and digits,
    // the rest as '-' (so a title never names a path outside the directory), with "-2", "-3"...
    // when the name is taken.
    QString freeFileFor(const QString &title) const;

private:
    QString reportsDir_;
    QString reportCode_;
};
