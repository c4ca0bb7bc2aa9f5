#pragma once
// The stored report definitions of one report code: the JSON files in <reports dir>/<code>/.
// The reports dir is the caller's (the host's comes from its settings).
#include "ReportDefinitionLoader.h"
#include "reports_export.h"

#include <QList>
#include <QString>

struct StoredReport
{
    QString title; // the definition's title; the file name when the file cannot be read
    QString file;  // absolute path
    // What a list shows: the title, followed by the file's name when another definition of the
    // code has the same title ("Resumo (resumo-2.json)"), so that both can be told apart.
    QString label;
};

class OMV_REPORTS_EXPORT ReportStore
{
public:
    ReportStore(QString reportsDir, QString reportCode);

    QString reportsDir() const { return reportsDir_; }
    QString reportCode() const { return reportCode_; }
    // <reports dir>/<report code>
    QString directory() const;

    // Every *.json file of the directory, by title (then file name). A file that cannot be read
    // or parsed is still listed, under its file name, so that choosing it reports why.
    QList<StoredReport> list() const;
    // The listed reports a name chooses: the one of that label, else those of that title (more
    // than one when definitions share the title).
    QList<StoredReport> named(const QString &name) const;
    // "Há 2 relatórios \"X\" em '<dir>': 'a.json', 'b.json'. ..." for a title that several
    // definitions share.
    QString ambiguityMessage(const QString &title, const QList<StoredReport> &reports) const;

    // The definition of the listed report with this label or title; a name that is not listed
    // gives FileNotFound, a title that several definitions share gives AmbiguousTitle.
    ReportLoadResult load(const QString &name) const;

    // Writes a new definition with this title and a starting query, in a file named after the
    // title; returns the path, or an empty text with the reason in *error (also for a title
    // that no definition may have: see reportTitleProblem).
    QString create(const QString &title, QString *error) const;

    // A file of the directory, not yet taken, named after the title: its ASCII letters and digits,
    // the rest as '-' (so a title never names a path outside the directory), at most
    // reportFileStemMaxBytes of them, with "-2", "-3"... when the name is taken.
    QString freeFileFor(const QString &title) const;

private:
    QString reportsDir_;
    QString reportCode_;
};
