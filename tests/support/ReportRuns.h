#pragma once
// Shared pieces of the report tests: the demo databases of both engines, a definition
// built from JSON text, a sink that records the bands, outputs read back by real readers.
#include "support/DemoDatabases.h"
#include "support/Engine.h"
#include "support/ServerRequirement.h"

#include <reports/ReportDefinitionLoader.h>
#include <reports/ReportProgress.h>
#include <reports/ReportQueryParameters.h>
#include <reports/ReportRunner.h>
#include <reports/ReportSink.h>
#include <reports/TReportDesignerDialog.h>
#include <vcl/SqlConnectionSetup.h>
#include <vcl/TParams.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace reporttest {

using namespace Qt::StringLiterals;

using ::Engine;
using ::engineName;

DemoDatabases &demo();

// The connection of the engine's demo database; nullopt with the reason to skip (PostgreSQL not
// configured) in *skip, or with a failure recorded. DATABASE_OR_SKIP skips for that reason, or
// fails under CI, where the server must be there.
std::optional<TConnectionParams> databaseFor(Engine engine, QString *skip);

#define DATABASE_OR_SKIP(engine, params)                                                           \
    QString skip_;                                                                                 \
    const auto params##_ = reporttest::databaseFor(engine, &skip_);                                \
    if (!params##_) {                                                                              \
        if (!skip_.isEmpty())                                                                      \
            OMV_SKIP_OR_FAIL(skip_);                                                               \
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
            out.append(s ? s->toString(2) : QString());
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

// Items of the orders of a period, by order, with the item value summed per order and overall.
inline const QString filterSummary =
    u"Filial: 0002 - FILIAL CAMPINAS · Movimento: Confirmação · Data do pedido: 01/01/2022 a 31/12/2022"_s;

inline const QByteArray itemsByOrder = R"({
  "title": "Itens por pedido",
  "queries": [
    {"name": "itens",
     "sql": "SELECT P.CDFILIAL, P.NRPEDIDO, P.DTPEDIDO, I.NRITEMPEDIDO, I.QTITEMPEDIDO * I.VRUNITITEMPEDIDO AS VRITEM, 'a;b\"c' AS TXT FROM PEDIDO P JOIN ITEMPEDIDO I ON I.CDFILIAL = P.CDFILIAL AND I.NRPEDIDO = P.NRPEDIDO WHERE P.CDFILIAL = :P_CDFILIAL AND P.DTPEDIDO BETWEEN :P_PERIODODE AND :P_PERIODOATE ORDER BY P.CDFILIAL, P.NRPEDIDO, I.NRITEMPEDIDO",
     "parameters": [{"name": "P_PERIODODE", "type": "datetime"},
                    {"name": "P_PERIODOATE", "type": "datetime"},
                    {"name": "P_CDFILIAL", "type": "string"}]},
    {"name": "filial",
     "sql": "SELECT NMFILIAL FROM FILIAL WHERE CDFILIAL = :P_CDFILIAL",
     "parameters": [{"name": "P_CDFILIAL", "type": "string"}]}
  ],
  "columns": [
    {"field": "NRPEDIDO", "caption": "Pedido", "format": "integer"},
    {"field": "DTPEDIDO", "caption": "Data", "format": "date"},
    {"field": "NRITEMPEDIDO", "caption": "Item", "format": "integer"},
    {"field": "VRITEM", "caption": "Valor do item", "format": "number:2"},
    {"field": "TXT", "caption": "Texto"}
  ],
  "groups": [{"field": "NRPEDIDO", "header": "Pedido {NRPEDIDO}", "footer": "Total do pedido {NRPEDIDO}",
              "subtotals": ["VRITEM"]}],
  "totals": ["VRITEM"]
})";

// The handler a screen would give: the branch and a period, and what each call received.
struct Binder
{
    QString branch = u"0002"_s;
    QDate from{2022, 1, 1};
    QDate to{2030, 12, 31};
    bool leaveEndUnset = false;
    QList<QStringList> calls; // per call: "NAME:type" of each parameter

    void attach(TReportDesignerDialog &dialog)
    {
        dialog.BeforeGetQueryParams = [this](TObject *, TParams &params, bool &) {
            QStringList seen;
            for (int i = 0; i < params.Count(); ++i)
                seen.append(u"%1:%2"_s.arg(params.Items(i)->Name()).arg(params.Items(i)->DataType()));
            calls.append(seen);
            if (TParam *p = params.FindParam(u"P_CDFILIAL"_s))
                p->SetText(branch);
            if (TParam *p = params.FindParam(u"P_PERIODODE"_s))
                p->SetAsDateTime(TDateTime::fromDate(from));
            if (TParam *p = params.FindParam(u"P_PERIODOATE"_s); p && !leaveEndUnset)
                p->SetAsDateTime(TDateTime::fromDate(to) + TDateTime::endOfDay());
        };
    }
};

inline ReportRunResult run(const ReportDefinition &def, const TConnectionParams &db, ReportSink &sink,
                    Binder &binder, const QString &target = {}, ReportProgress *progress = nullptr)
{
    TReportDesignerDialog dialog;
    binder.attach(dialog);
    ReportRunRequest request;
    request.definition = &def;
    request.parameters = bindReportParameters(def, db.driver, dialog);
    request.database = db;
    request.filterSummary = filterSummary;
    request.target = target;
    return runReport(request, sink, progress);
}

// A statement's rows as text, over a connection of the test's own.
inline QList<QStringList> select(const TConnectionParams &db, const QString &sql,
                          const QVariantList &values = {})
{
    const QString name = u"check-"_s + QUuid::createUuid().toString();
    QList<QStringList> rows;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(db.driver, name);
        applyConnectionParams(c, db);
        EXPECT_TRUE(c.open());
        QSqlQuery q(c);
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        EXPECT_TRUE(q.prepare(sql));
        for (const QVariant &v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString();
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row.append(q.value(i).toString());
            rows.append(row);
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Runs a Python 3 snippet of the system (where python3-openpyxl lives) on a file; its output.
QString runReader(const QString &program, const QStringList &arguments, bool *ok);
// The rows of a CSV file as Python's csv module reads it with ';' (the BOM stripped).
QList<QStringList> readCsv(const QString &path);

} // namespace reporttest
