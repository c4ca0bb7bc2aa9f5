// omv-host's batch mode over the real screen package and the demo reports: a report written
// without a display, and the exit codes of a refused filter and of bad command lines.
#include "HostProcess.h"
#include "module/TestSettingsFile.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class BatchRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.set({{u"packages/OMV07230"_s, TestSettingsFile::screenPackage()},
                      {u"reports/dir"_s, QVariant(qEnvironmentVariable("OMV_SOURCE_DIR") +
                                                  u"/demo/reports"_s)}});
    }

    HostRun batch(const QStringList &arguments)
    {
        return HostProcess::run(QStringList{u"--config"_s, settings.path(), u"--open"_s,
                                            u"OMV07230"_s} +
                                    arguments,
                                true);
    }

    QString out(const QString &name) const { return settings.folder() + u'/' + name; }

    // The filters that pass the gate: settled orders of branch 0001, every product.
    const QStringList valid{u"--set"_s, u"rbtLiquidacao=true"_s, u"--set"_s, u"medProdIni=101001"_s,
                            u"--set"_s, u"medProdFinal=903012"_s};

    TestSettingsFile settings{false};
};

struct BadLine
{
    const char *name;
    QStringList arguments;
    const char16_t *says;
};

class BatchBadCommandLine : public BatchRunTest, public ::testing::WithParamInterface<BadLine>
{
};

} // namespace

TEST_F(BatchRunTest, WritesTheReportWithoutADisplayAndSaysHowMuch)
{
    const QString file = out(u"vendedores.pdf"_s);
    const HostRun run = batch(valid + QStringList{u"--set"_s, u"depDe=01/01/2023"_s, u"--set"_s,
                                                  u"depAte=31/12/2024"_s, u"--report"_s,
                                                  u"Resumo por vendedor"_s, u"--save-as"_s, file});
    ASSERT_FALSE(run.crashed) << run.standardError.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardOutput.contains(u"linhas, 1 páginas"_s))
        << run.standardOutput.toStdString();
    QProcess text;
    text.start(u"pdftotext"_s, {file, u"-"_s});
    ASSERT_TRUE(text.waitForFinished());
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(pdf.contains(u"Movimento: Liquidação"_s));
    EXPECT_TRUE(pdf.contains(u"Data do Pedido: 01/01/2023 a 31/12/2024"_s)) << pdf.toStdString();
}

TEST_F(BatchRunTest, TheFormatFollowsTheOptionOrTheExtension)
{
    const QString file = out(u"relatorio.dados"_s);
    const HostRun run = batch(valid + QStringList{u"--report"_s, u"Resumo por vendedor"_s,
                                                  u"--save-as"_s, file, u"--format"_s, u"csv"_s});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readAll().startsWith("\xEF\xBB\xBFVendedor;Nome;Pedidos"));
}

TEST_F(BatchRunTest, ARefusedFilterPrintsTheScreensMessageAndExits3)
{
    const QString file = out(u"x.pdf"_s);
    // Final product missing: the gate refuses before anything is written.
    const HostRun run = batch({u"--set"_s, u"rbtLiquidacao=true"_s, u"--set"_s,
                               u"medProdIni=101001"_s, u"--report"_s, u"Resumo por vendedor"_s,
                               u"--save-as"_s, file});
    EXPECT_EQ(run.exitCode, 3) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(u"Produto final deve ser informado."_s))
        << run.standardError.toStdString();
    EXPECT_FALSE(QFile::exists(file));

    // A branch that does not exist: its exit handler refuses it as it is left.
    const HostRun branch = batch(valid + QStringList{u"--set"_s, u"edtCdFilial=987"_s,
                                                     u"--report"_s, u"Resumo por vendedor"_s,
                                                     u"--save-as"_s, file});
    EXPECT_EQ(branch.exitCode, 3) << branch.standardError.toStdString();
    EXPECT_TRUE(branch.standardError.contains(u"Filial não cadastrada."_s))
        << branch.standardError.toStdString();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_P(BatchBadCommandLine, ExitsWith2AndAClearMessage)
{
    const HostRun run = batch(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 2) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QString::fromUtf16(GetParam().says)))
        << run.standardError.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchBadCommandLine,
    ::testing::Values(
        BadLine{"NoSaveAs", {u"--report"_s, u"Resumo por vendedor"_s}, u"--save-as ARQUIVO"},
        BadLine{"UnknownFormat",
                {u"--report"_s, u"Resumo por vendedor"_s, u"--save-as"_s, u"/tmp/x.pdf"_s,
                 u"--format"_s, u"doc"_s},
                u"--format 'doc'"},
        BadLine{"ExtensionWithoutFormat",
                {u"--report"_s, u"Resumo por vendedor"_s, u"--save-as"_s, u"/tmp/x.txt"_s},
                u"a extensão não diz o formato"},
        BadLine{"UnknownControl",
                {u"--set"_s, u"edtNada=1"_s, u"--report"_s, u"Resumo por vendedor"_s,
                 u"--save-as"_s, u"/tmp/x.pdf"_s},
                u"não há controle com esse nome"},
        BadLine{"RadioNotTrue",
                {u"--set"_s, u"rbtLiquidacao=false"_s, u"--report"_s, u"Resumo por vendedor"_s,
                 u"--save-as"_s, u"/tmp/x.pdf"_s},
                u"só aceita =true"},
        BadLine{"UnknownReport",
                {u"--report"_s, u"Nenhum"_s, u"--save-as"_s, u"/tmp/x.pdf"_s},
                u"não há relatório \"Nenhum\""},
        BadLine{"PickNotAvailable",
                {u"--pick"_s, u"sbtCliente=000001"_s, u"--report"_s, u"Resumo por vendedor"_s,
                 u"--save-as"_s, u"/tmp/x.pdf"_s},
                u"--pick"}),
    [](const auto &info) { return std::string(info.param.name); });
