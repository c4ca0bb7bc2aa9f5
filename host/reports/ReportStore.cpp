/*
 * Keeps the report definitions of one report code as JSON files in one directory, which is read
 * again on every lookup: nothing is cached, so files added or edited by hand show up at the next
 * call. Choosing a report goes from list, which sorts and labels, through named, which matches the
 * label or title, to load, which parses the one file left or says why there is not exactly one.
 * Creating goes the other way, from a title to a file name not yet in use and a small starting
 * definition.
 */
#include "ReportStore.h"

#include "ReportFileName.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>

using namespace Qt::StringLiterals;

ReportStore::ReportStore(QString reportsDir, QString reportCode)
    : reportsDir_(std::move(reportsDir)), reportCode_(std::move(reportCode))
{
}

QString ReportStore::directory() const
{
    // Absolute even when the reports dir was given as a relative path, so list hands out absolute
    // paths too.
    return QDir(reportsDir_).absoluteFilePath(reportCode_);
}

QList<StoredReport> ReportStore::list() const
{
    QList<StoredReport> reports;
    const QDir dir(directory());
    // Name order matters here: the stable sort below keeps it among equal titles, so they stay
    // listed by file name.
    const QFileInfoList files =
        dir.entryInfoList({u"*.json"_s}, QDir::Files | QDir::Readable | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : files) {
        // Each file is parsed in full just to get its title. One that does not load takes its file
        // name as title, so load can still find it and return the loader's own error.
        const ReportLoadResult loaded = loadReportDefinition(info.absoluteFilePath());
        reports.append({loaded.ok() ? loaded.definition.title : info.fileName(),
                        info.absoluteFilePath(), QString()});
    }
    // Portuguese collation puts accented titles beside their unaccented letters, where a plain
    // comparison by code would put them after Z.
    QCollator collator(QLocale(QLocale::Portuguese, QLocale::Brazil));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(reports.begin(), reports.end(), [&](const auto &a, const auto &b) {
        return collator.compare(a.title, b.title) < 0;
    });
    // Sorted by title, the reports that share one are neighbours.
    for (qsizetype i = 0; i < reports.size(); ++i) {
        const bool shared =
            (i > 0 && reports.at(i - 1).title == reports.at(i).title) ||
            (i + 1 < reports.size() && reports.at(i + 1).title == reports.at(i).title);
        StoredReport &report = reports[i];
        report.label = shared ? u"%1 (%2)"_s.arg(report.title, QFileInfo(report.file).fileName())
                              : report.title;
    }
    return reports;
}

QList<StoredReport> ReportStore::named(const QString &name) const
{
    const QList<StoredReport> reports = list();
    QList<StoredReport> titled;
    for (const StoredReport &report : reports) {
        // A label match ends the search at once. A title held by one report is its own label; a
        // shared one matches no label of its holders ("Resumo" against "Resumo (resumo-2.json)"),
        // so all of them are collected.
        if (report.label == name)
            return {report};
        if (report.title == name)
            titled.append(report);
    }
    return titled;
}

QString ReportStore::ambiguityMessage(const QString &title,
                                      const QList<StoredReport> &reports) const
{
    QStringList files;
    for (const StoredReport &report : reports)
        files.append(u"'%1'"_s.arg(QFileInfo(report.file).fileName()));
    // The count is filled in first, then the texts in a single arg call: a title that contains
    // "%3" is thus not taken for a place marker. The list must not be empty, since its first label
    // serves as the example.
    return u"Há %1 relatórios com o título \"%2\" em '%3': %4. Escolha um deles pelo nome com o "
           u"arquivo, como \"%5\", ou dê a cada um título próprio."_s.arg(reports.size())
               .arg(title, directory(), files.join(u", "_s), reports.first().label);
}

ReportLoadResult ReportStore::load(const QString &name) const
{
    const QList<StoredReport> found = named(name);
    if (found.size() == 1)
        return loadReportDefinition(found.first().file);
    ReportLoadResult failed;
    failed.error.file = directory();
    if (found.isEmpty()) {
        failed.error.code = ReportError::Code::FileNotFound;
        failed.error.message = u"Não há relatório \"%1\" em '%2'."_s.arg(name, directory());
    } else {
        failed.error.code = ReportError::Code::AmbiguousTitle;
        failed.error.message = ambiguityMessage(name, found);
    }
    return failed;
}

QString ReportStore::freeFileFor(const QString &title) const
{
    QString stem;
    // Compatibility decomposition splits "ê" into "e" and a combining accent; the accent is
    // neither letter nor space and is dropped. Slashes and dots are dropped as well, so
    // "Vendas/Mês 2" gives "vendasmes-2".
    for (const QChar c : title.normalized(QString::NormalizationForm_KD)) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            stem += c.toLower();
        else if (c.isSpace() || c == u'-' || c == u'_')
            stem += u'-';
    }
    // ASCII only: a byte per character.
    stem.truncate(reportFileStemMaxBytes);
    // Done after the cut, which may itself leave a hyphen at the end.
    while (stem.endsWith(u'-'))
        stem.chop(1);
    // A title with no ASCII letter or digit, such as "***", still needs a name.
    if (stem.isEmpty())
        stem = u"relatorio"_s;
    const QDir dir(directory());
    QString path = dir.absoluteFilePath(stem + u".json"_s);
    // With resumo.json and resumo-2.json present, the result is resumo-3.json.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.absoluteFilePath(u"%1-%2.json"_s.arg(stem).arg(n));
    return path;
}

QString ReportStore::create(const QString &title, QString *error) const
{
    // Checked before the disk is touched, so a refused title creates neither directory nor file.
    if (const QString problem = reportTitleProblem(title); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return {};
    }
    // QSaveFile does not create missing directories. The result is not tested here: if the
    // directory could not be made, the open below fails and reports it.
    QDir().mkpath(directory());
    const QString path = freeFileFor(title);

    const QJsonObject definition{
        {u"title"_s, title},
        {u"queries"_s, QJsonArray{QJsonObject{{u"name"_s, u"dados"_s},
                                              {u"sql"_s, u"SELECT CDFILIAL, NMFILIAL FROM FILIAL"_s},
                                              {u"parameters"_s, QJsonArray{}}}}},
        {u"columns"_s, QJsonArray{QJsonObject{{u"field"_s, u"CDFILIAL"_s},
                                              {u"caption"_s, u"Filial"_s},
                                              {u"width"_s, 20}},
                                  QJsonObject{{u"field"_s, u"NMFILIAL"_s},
                                              {u"caption"_s, u"Nome"_s},
                                              {u"width"_s, 80}}}},
    };
    // The content goes to a temporary file that takes the final name only at commit, which runs
    // only after a successful write; a failure leaves no half-written definition for list to find.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(QJsonDocument(definition).toJson(QJsonDocument::Indented)) < 0 || !out.commit()) {
        if (error)
            *error = u"Não foi possível gravar '%1': %2"_s.arg(path, out.errorString());
        return {};
    }
    return path;
}
