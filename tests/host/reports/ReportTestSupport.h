#pragma once
// Shared pieces of the report engine's tests: the demo databases of both engines, a definition
// built from JSON text, a sink that records the bands, outputs read back by real readers.
#include "support/DemoDatabases.h"

#include <reports/ReportDefinitionLoader.h>
#include <reports/ReportProgress.h>
#include <reports/ReportSink.h>

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace reporttest {

using namespace Qt::StringLiterals;

enum class Engine { Sqlite, Postgres };

inline std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

DemoDatabases &demo();

// The connection of the engine's demo database; nullopt with the reason to skip (PostgreSQL not
// configured) in *skip, or with a failure recorded.
std::optional<TConnectionParams> databaseFor(Engine engine, QString *skip);

#define DATABASE_OR_SKIP(engine, params)                                                           \
    QString skip_;                                                                                 \
    const auto params##_ = reporttest::databaseFor(engine, &skip_);                                \
    if (!params##_) {                                                                              \
        if (!skip_.isEmpty())                                                                      \
            GTEST_SKIP() << skip_.toStdString();                                                   \
        return;                                                                                    \
    }                                                                                              \
    const TConnectionParams &params = *params##_

inline ReportDefinition definitionOf(const QByteArray &json)
{
    const ReportLoadResult r = parseReportDefinition(json, u"test.json"_s);
    EXPECT_TRUE(r.ok()) << r.error.message.toStdString();
    return r.definition;
}

// Every band as a line of text: "H0 text", "D v1|v2", "F0 text|sum1|sum2", "S sum1|...".
class RecordingSink : public ReportSink
{
public:
    bool begin(const ReportRunInfo &info, const QString &, QString *) override
    {
        summaryText = info.filterSummary;
        return true;
    }
    void groupHeader(int level, const QString &text) override
    {
        bands.append(u"H%1 %2"_s.arg(level).arg(text));
    }
    void detail(const QVariantList &values) override
    {
        QStringList cells;
        for (const QVariant &v : values)
            cells.append(v.toString());
        bands.append(u"D "_s + cells.join(u'|'));
    }
    void groupFooter(int level, const QString &text, const ReportSums &sums) override
    {
        bands.append(u"F%1 %2|%3"_s.arg(level).arg(text, sumsText(sums)));
    }
    void summary(const ReportSums &totals) override { bands.append(u"S "_s + sumsText(totals)); }
    bool finish(QString *) override { return true; }

    static QString sumsText(const ReportSums &sums)
    {
        QStringList out;
        for (const auto &s : sums)
            out.append(s ? QString::number(*s, 'f', 2) : QString());
        return out.join(u'|');
    }

    QStringList bands;
    QString summaryText;
};

// Cancels once the run has reported rows.
class CancelAfterFirstProgress : public ReportProgress
{
public:
    void progress(qint64 rows, int) override { seen = rows; }
    bool cancelRequested() const override { return seen > 0; }
    qint64 seen = 0;
};

// Runs a Python 3 snippet of the system (where python3-openpyxl lives) on a file; its output.
QString runReader(const QString &program, const QStringList &arguments, bool *ok);
// The rows of a CSV file as Python's csv module reads it with ';' (the BOM stripped).
QList<QStringList> readCsv(const QString &path);

} // namespace reporttest
