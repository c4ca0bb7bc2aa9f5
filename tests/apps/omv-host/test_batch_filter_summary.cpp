// The filter summary of the outputs against what the report really took, through omv-host's batch
// mode over the demo reports and a demo database, read back from the PDF with pdftotext and from
// the XLSX "Filtros" sheet with openpyxl; and a declared parameter's own value standing where the
// screen leaves it unset.
#include "HostProcess.h"
#include "packages/omv07230/module/TestSettingsFile.h"
#include "support/ReportRuns.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A report of the orders of branch 0001 by seller, taking the seller list alone: the binding
// skips the seller group (P_VENDEDORTODOS is not declared), so the list is the definition's own
// when it gives one. valueMember is the JSON text after "P_VENDEDORLISTA"'s name, if any.
QByteArray sellerListReport(const QByteArray &title, const QByteArray &valueMember)
{
    return R"({"title": ")" + title + R"(",
  "queries": [{"sql": "SELECT P.NRPEDIDO, P.CDVENDEDOR FROM PEDIDO P WHERE P.CDFILIAL = :P_CDFILIAL AND :P_VENDEDORLISTA LIKE '%,' || P.CDVENDEDOR || ',%' ORDER BY P.NRPEDIDO",
               "parameters": [{"name": "P_CDFILIAL", "type": "string"},
                              {"name": "P_VENDEDORLISTA", "type": "string")" +
           valueMember + R"(}]}],
  "columns": [{"field": "NRPEDIDO", "caption": "Pedido", "format": "integer"},
              {"field": "CDVENDEDOR", "caption": "Vendedor"}]})";
}

class BatchFilterSummaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The demo definitions and a few of the test's own, in a reports folder of its own.
        const QString folder = settings.folder() + u"/relatorios/Omv072"_s;
        QDir().mkpath(folder);
        const QDir demo(qEnvironmentVariable("OMV_SOURCE_DIR") + u"/demo/reports/Omv072"_s);
        for (const QString &name : demo.entryList({u"*.json"_s}))
            ASSERT_TRUE(QFile::copy(demo.filePath(name), folder + u'/' + name));
        write(folder + u"/filiais.json"_s, R"json({"title": "Filiais (sem parâmetros)",
            "queries": [{"sql": "SELECT CDFILIAL, NMFILIAL FROM FILIAL ORDER BY CDFILIAL"}],
            "columns": [{"field": "CDFILIAL", "caption": "Filial"},
                        {"field": "NMFILIAL", "caption": "Nome"}]})json");
        write(folder + u"/vendedor-proprio.json"_s,
              sellerListReport("Pedidos do vendedor da definição", R"(, "value": ",0002,")"));
        write(folder + u"/vendedor-sem-valor.json"_s,
              sellerListReport("Pedidos sem vendedor", ""));
        settings.set({{u"packages/OMV07230"_s, TestSettingsFile::screenPackage()},
                      {u"reports/dir"_s, QVariant(settings.folder() + u"/relatorios"_s)}});
    }

    static void write(const QString &path, const QByteArray &json)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }

    HostRun batch(const QStringList &arguments)
    {
        QProcessEnvironment environment;
        environment.insert(u"OMV_DATA_DIR"_s, settings.folder());
        return HostProcess::run(QStringList{u"--config"_s, settings.path(), u"--open"_s,
                                            u"OMV07230"_s} +
                                    arguments,
                                true, environment);
    }

    // The report run into a file of the given extension; its exit code must be 0.
    QString save(const QString &title, const QStringList &filters, const QString &extension)
    {
        const QString file = settings.folder() + u"/saida."_s + extension;
        QFile::remove(file);
        const HostRun run =
            batch(filters + QStringList{u"--report"_s, title, u"--save-as"_s, file});
        EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
        return file;
    }

    // The PDF's text as one line: the filter paragraph wraps where the page needs it to.
    static QString pdfText(const QString &file)
    {
        bool ok = false;
        return reporttest::runReader(u"pdftotext"_s, {file, u"-"_s}, &ok).simplified();
    }

    // Every cell of the workbook's "Filtros" sheet, as openpyxl reads them, one text.
    static QString filtersSheet(const QString &file)
    {
        bool ok = false;
        return reporttest::runReader(
                   u"/usr/bin/python3"_s,
                   {u"-c"_s,
                    u"import sys, openpyxl\n"
                    u"ws = openpyxl.load_workbook(sys.argv[1], read_only=True)['Filtros']\n"
                    u"print(' '.join(str(c) for r in ws.iter_rows(values_only=True) for c in r "
                    u"if c is not None))\n"_s,
                    file},
                   &ok)
            .simplified();
    }

    // The filters that pass the gate: settled orders of branch 0001, every product.
    const QStringList valid{u"--set"_s, u"rbtLiquidacao=true"_s, u"--set"_s, u"medProdIni=101001"_s,
                            u"--set"_s, u"medProdFinal=903012"_s};
    const QStringList pickSeller{u"--set"_s, u"rbtLVendedor=true"_s, u"--pick"_s,
                                 u"sbtVendedor=0003"_s};

    TestSettingsFile settings{false};
};

// A report, the screen's filters, what every output must say of them and what none may say.
struct SummaryCase
{
    const char *name;
    const char16_t *report;
    QStringList filters;
    const char16_t *says;
    const char16_t *neverSays;
};

void PrintTo(const SummaryCase &c, std::ostream *os)
{
    *os << c.name;
}

class SummaryOfWhatTheReportTook : public BatchFilterSummaryTest,
                                   public ::testing::WithParamInterface<SummaryCase>
{
};

} // namespace

TEST_P(SummaryOfWhatTheReportTook, InThePdfAndTheFiltersSheet)
{
    const SummaryCase &c = GetParam();
    const QStringList filters = valid + c.filters;
    const QString pdf = pdfText(save(QString::fromUtf16(c.report), filters, u"pdf"_s));
    const QString sheet = filtersSheet(save(QString::fromUtf16(c.report), filters, u"xlsx"_s));
    for (const QString &text : {pdf, sheet}) {
        EXPECT_TRUE(text.contains(QString::fromUtf16(c.says))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf16(c.neverSays))) << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryOfWhatTheReportTook,
    ::testing::Values(
        // The delivery report takes no order dates: a range set on the screen did not filter it.
        SummaryCase{"OrderDatesOnTheDeliveryReport",
                    u"Pedidos por data de entrega",
                    {u"--set"_s, u"depDe=01/01/2024"_s, u"--set"_s, u"depAte=31/12/2024"_s},
                    u"Data do pedido: não aplicado por este relatório",
                    u"01/01/2024 a 31/12/2024"},
        SummaryCase{"DeliveryDatesOnTheDeliveryReport",
                    u"Pedidos por data de entrega",
                    {u"--set"_s, u"depEntregaDe=01/01/2024"_s, u"--set"_s,
                     u"depEntregaAte=31/12/2024"_s},
                    u"Data de entrega: 01/01/2024 a 31/12/2024",
                    u"não aplicado"},
        SummaryCase{"SellerPickOnTheDeliveryReport",
                    u"Pedidos por data de entrega",
                    {u"--set"_s, u"rbtLVendedor=true"_s, u"--pick"_s, u"sbtVendedor=0003"_s},
                    u"Vendedores: não aplicado por este relatório",
                    u"1 selecionado"},
        SummaryCase{"SellerPickOnTheSellerReport",
                    u"Resumo por vendedor",
                    {u"--set"_s, u"rbtLVendedor=true"_s, u"--pick"_s, u"sbtVendedor=0003"_s},
                    u"Vendedores: 1 selecionado",
                    u"não aplicado"},
        SummaryCase{"ADefinitionWithoutParameters",
                    u"Filiais (sem parâmetros)",
                    {},
                    u"Nenhum filtro da tela é aplicado por este relatório.",
                    u"Filial: 0001"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BatchFilterSummaryTest, AParametersOwnValueStandsWhereTheScreenLeavesItUnset)
{
    const QString csv =
        save(u"Pedidos do vendedor da definição"_s, valid + pickSeller, u"csv"_s);
    const QList<QStringList> rows = reporttest::readCsv(csv);
    ASSERT_GT(rows.size(), 1);
    QSet<QString> sellers;
    for (qsizetype i = 1; i < rows.size(); ++i)
        sellers.insert(rows.at(i).value(1));
    EXPECT_EQ(sellers, QSet<QString>{u"0002"_s}) << "the definition's seller, not the screen's";

    // Every order of that seller in the branch, as the database counts them.
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        db.setDatabaseName(qEnvironmentVariable("OMV_TEST_DB"));
        ASSERT_TRUE(db.open());
        QSqlQuery count(u"SELECT COUNT(*) FROM PEDIDO WHERE CDFILIAL = '0001' AND "
                        u"CDVENDEDOR = '0002'"_s,
                        db);
        ASSERT_TRUE(count.next());
        EXPECT_EQ(rows.size() - 1, count.value(0).toInt());
    }
    QSqlDatabase::removeDatabase(connection);

    // The screen's pick did not reach the report, and its outputs say so.
    const QString pdf =
        pdfText(save(u"Pedidos do vendedor da definição"_s, valid + pickSeller, u"pdf"_s));
    EXPECT_TRUE(pdf.contains(u"Filial: 0001 - MATRIZ SÃO PAULO · Movimento: não aplicado por "
                             u"este relatório"_s))
        << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(u"Vendedores: não aplicado por este relatório"_s)) << pdf.toStdString();
}

TEST_F(BatchFilterSummaryTest, WithoutAValueTheUnsetParameterIsRefusedByName)
{
    const QString file = settings.folder() + u"/recusado.csv"_s;
    const HostRun run = batch(valid + pickSeller +
                              QStringList{u"--report"_s, u"Pedidos sem vendedor"_s,
                                          u"--save-as"_s, file});
    EXPECT_EQ(run.exitCode, 1) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(u"o parâmetro 'P_VENDEDORLISTA' ficou sem valor"_s))
        << run.standardError.toStdString();
    EXPECT_FALSE(QFile::exists(file));
}
