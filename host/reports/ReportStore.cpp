#include "ReportStore.h"

#include <components/Environment.h>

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

QString ReportStore::configuredReportsDir()
{
    const Environment &env = Environment::current();
    const QString settingsFile = env.fileName();
    const QDir base = settingsFile.isEmpty() ? QDir::current()
                                             : QFileInfo(settingsFile).absoluteDir();
    const QString configured =
        env.isLoaded() ? env.value(ReportsDirKey).toString().trimmed() : QString();
    return QDir::cleanPath(base.absoluteFilePath(configured.isEmpty() ? u"reports"_s : configured));
}

QString ReportStore::directory() const
{
    return QDir(reportsDir_).absoluteFilePath(reportCode_);
}

QList<StoredReport> ReportStore::list() const
{
    QList<StoredReport> reports;
    const QDir dir(directory());
    const QFileInfoList files =
        dir.entryInfoList({u"*.json"_s}, QDir::Files | QDir::Readable | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : files) {
        const ReportLoadResult loaded = loadReportDefinition(info.absoluteFilePath());
        reports.append({loaded.ok() ? loaded.definition.title : info.fileName(),
                        info.absoluteFilePath()});
    }
    QCollator collator(QLocale(QLocale::Portuguese, QLocale::Brazil));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(reports.begin(), reports.end(), [&](const auto &a, const auto &b) {
        return collator.compare(a.title, b.title) < 0;
    });
    return reports;
}

ReportLoadResult ReportStore::load(const QString &title) const
{
    for (const StoredReport &report : list()) {
        if (report.title == title)
            return loadReportDefinition(report.file);
    }
    ReportLoadResult missing;
    missing.error.code = ReportError::Code::FileNotFound;
    missing.error.file = directory();
    missing.error.message =
        u"Não há relatório \"%1\" em '%2'."_s.arg(title, directory());
    return missing;
}

QString ReportStore::freeFileFor(const QString &title) const
{
    QString stem;
    for (const QChar c : title.normalized(QString::NormalizationForm_KD)) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            stem += c.toLower();
        else if (c.isSpace() || c == u'-' || c == u'_')
            stem += u'-';
    }
    if (stem.isEmpty())
        stem = u"relatorio"_s;
    const QDir dir(directory());
    QString path = dir.absoluteFilePath(stem + u".json"_s);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.absoluteFilePath(u"%1-%2.json"_s.arg(stem).arg(n));
    return path;
}

QString ReportStore::create(const QString &title, QString *error) const
{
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
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(QJsonDocument(definition).toJson(QJsonDocument::Indented)) < 0 || !out.commit()) {
        if (error)
            *error = u"Não foi possível gravar '%1': %2"_s.arg(path, out.errorString());
        return {};
    }
    return path;
}
