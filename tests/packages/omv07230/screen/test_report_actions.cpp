// The base screen's report actions on the real screen: the report list of its code, save-as in
// every format behind the gate, the filter summary in the output, and "Arq_Rel_Err" for a
// definition whose file is gone (a broken one: test_report_titles).
#include "support/MessageRecorder.h"
#include "support/ReportRuns.h"
#include "support/ReportScreenFixture.h"

#include <components/TDateEditPlus.h>
#include <reportbase/HostOutputRule.h>
#include <reportbase/ReportActions.h>
#include <reportui/ReportPreviewWindow.h>
#include <reportui/PagePrintJob.h>
#include <reportui/ReportPrinting.h>
#include <reports/PageStore.h>
#include <reports/ReportDefinitionLoader.h>
#include <reports/ReportQueryParameters.h>
#include <reports/ReportStore.h>
#include <vcl/TComboBox.h>
#include <vcl/TEdit.h>
#include <vcl/TMaskEdit.h>
#include <vcl/TRadioButton.h>
#include <vcl/TSpeedButton.h>

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>

#include <functional>

using namespace Qt::StringLiterals;
using namespace reporttest;

namespace {

// Takes the summary along the same path as an output: a definition is loaded or built, its queries
// are bound by the screen's own handler, and the bound result is given to DescribeFilters. The
// summary thus depends on both the filters and the parameters that the definition declares.
class ReportActionsTest : public ReportScreenFixture
{
protected:
    // The summary the outputs of a definition carry: its queries bound by the screen's handler.
    QString summaryOf(const ReportDefinition &definition)
    {
        return screen->DescribeFilters(
            bindReportParameters(definition, u"QSQLITE"_s, *screen->rpddPadrao));
    }
    QString summaryOf(const QString &demoFile)
    {
        // Loads from the folder that the screen's own list uses. The check is not fatal because
        // ASSERT cannot be used in a function that returns a value.
        const ReportLoadResult r = loadReportDefinition(reports.filePath(u"Omv072/"_s + demoFile));
        EXPECT_TRUE(r.ok()) << r.error.message.toStdString();
        return summaryOf(r.definition);
    }
    // The demo definition that takes every parameter of the screen.
    QString fullSummary() { return summaryOf(u"pedidos-por-cliente.json"_s); }
};

// The name serves as the test's suffix and in failure messages, so it must be unique and made of
// letters, digits or underscores.
struct SaveCase
{
    const char *name;
    ReportFileFormat format;
};

void PrintTo(const SaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class SaveAsTest : public ReportActionsTest, public ::testing::WithParamInterface<SaveCase>
{
};

// A change to the filters, and what the summary then says (or, with present false, no longer
// says).
struct SummaryCase
{
    // The expected fragment is UTF-16, as the accents and the middle dot need, and is turned into
    // a QString when compared. Leaving out present means that the fragment must appear.
    const char *name;
    std::function<void(TfrmMovPed &)> change;
    const char16_t *says;
    bool present = true;
};

void PrintTo(const SummaryCase &c, std::ostream *os)
{
    *os << c.name;
}

// Runs one change on a fresh screen and looks for a fragment in the full summary, so a case states
// just the part it is about.
class FilterSummaryTest : public ReportActionsTest,
                          public ::testing::WithParamInterface<SummaryCase>
{
};

} // namespace

TEST_F(ReportActionsTest, ListsTheDefinitionsOfTheScreensCodeByTitle)
{
    QStringList titles;
    for (int i = 0; i < screen->cbbReportNames->count(); ++i)
        titles.append(screen->cbbReportNames->itemText(i));
    // The whole list is compared, so a missing title, an extra one or a different order fails. The
    // expected order is alphabetical by title.
    EXPECT_EQ(titles, (QStringList{u"Pedidos por cliente (analítico)"_s,
                                   u"Pedidos por data de entrega"_s, u"Resumo por vendedor"_s,
                                   u"Vendas por mês"_s}));
}

TEST_F(ReportActionsTest, DescribesTheFiltersInForce)
{
    // These are the filters as the fixture leaves them. No delivery dates are filled in, and the
    // summary leaves that part out instead of showing an empty range.
    EXPECT_EQ(fullSummary(),
              u"Filial: 0001 - MATRIZ SÃO PAULO · Movimento: Liquidação · "
              u"Produto: 1.01.001 a 9.03.012 · Clientes: Todos · Locais de entrega: Todos · "
              u"Vendedores: Todos · Data do pedido: 01/01/2022 a 31/12/2026 · "
              u"Ord. alfabética: Não"_s);
}

TEST_P(FilterSummaryTest, SaysWhatTheBindingSends)
{
    GetParam().change(*screen);
    const QString summary = fullSummary();
    // The presence of the fragment must equal the expected flag, so one check serves both the
    // cases that look for a text and the one that wants it gone.
    EXPECT_EQ(summary.contains(QString::fromUtf16(GetParam().says)), GetParam().present)
        << summary.toStdString();
}

// The fragments include the separators where neighbours matter. The one for the initial product
// ends with a separator, so no end of range may follow: the z filling that the binding sends for
// an empty final code is not shown to the reader. Clearing one end of the order dates removes that
// part entirely, in line with the binding, which treats half a range as empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterSummaryTest,
    ::testing::Values(
        SummaryCase{"ClientsCounted",
                    [](TfrmMovPed &s) {
                        // Codes are kept between commas, with one more at each end. The text here
                        // has four commas and three codes, and the summary must say 3.
                        s.rbtLCliente->SetChecked(true);
                        Cli_omv07230::stCliente = u",000001,000002,000007,"_s;
                    },
                    u"Movimento: Liquidação · Produto: 1.01.001 a 9.03.012 · Clientes: 3 selecionados"},
        SummaryCase{"OneSeller",
                    [](TfrmMovPed &s) {
                        // A single code takes the singular, '1 selecionado'.
                        s.rbtLVendedor->SetChecked(true);
                        Cli_omv07230::stVendedor = u",0002,"_s;
                    },
                    u"Vendedores: 1 selecionado"},
        SummaryCase{"AListIsNotInForceWithTodos",
                    [](TfrmMovPed &) { Cli_omv07230::stCliente = u",000001,000002,"_s; },
                    u"Clientes: Todos"},
        SummaryCase{"DeliveryPlacesCounted",
                    [](TfrmMovPed &s) {
                        // Picking places is shown together with picking clients, as in the
                        // binding: one client and two places, each with its own count and its own
                        // singular or plural.
                        Cli_omv07230::stCliente = u",000001,"_s;
                        s.rbtLCliente->SetChecked(true);
                        s.rbtListaLocalEntrCli->SetChecked(true);
                        Cli_omv07230::stLocalEntrega = u",3,4,"_s;
                    },
                    u"Clientes: 1 selecionado · Locais de entrega: 2 selecionados"},
        SummaryCase{"HalfADateRangeIsNotInForce",
                    [](TfrmMovPed &s) { s.depAte->Clear(); }, u"Data do pedido", false},
        SummaryCase{"DeliveryDates",
                    [](TfrmMovPed &s) {
                        // Both ends are filled, so the part now appears, and the fragment fixes
                        // its place between the order dates and the alphabetical order.
                        s.depEntregaDe->SetText(u"01/02/2024"_s);
                        s.depEntregaAte->SetText(u"29/02/2024"_s);
                    },
                    u"Data do pedido: 01/01/2022 a 31/12/2026 · Data de entrega: 01/02/2024 a "
                    u"29/02/2024 · Ord. alfabética: Não"},
        SummaryCase{"AlphabeticalOrder", [](TfrmMovPed &s) { s.Sim->SetChecked(true); },
                    u"Ord. alfabética: Sim"},
        SummaryCase{"OnlyTheInitialProduct",
                    [](TfrmMovPed &s) { s.medProdFinal->SetText(QString()); },
                    u"Produto: a partir de 1.01.001 · "}),
    [](const auto &info) { return std::string(info.param.name); });

// A definition taking exactly these parameters (text unless named otherwise), some with a value
// of their own, and what its outputs then say of the screen's filters.
struct TakenCase
{
    const char *name;
    // An entry is either a bare name, which the screen may fill, or name=value, which gives the
    // parameter a value of its own in the definition.
    QStringList parameters;
    std::function<void(TfrmMovPed &)> change;
    const char16_t *summary;
};

void PrintTo(const TakenCase &c, std::ostream *os)
{
    *os << c.name;
}

// Compares complete summaries, not fragments, because what a report must leave out matters as much
// as what it says.
class FiltersTheReportTakes : public ReportActionsTest,
                              public ::testing::WithParamInterface<TakenCase>
{
};

// Builds a one-query definition in memory that uses exactly the given parameters. For P_ORDEM
// alone the statement is SELECT 1 AS A WHERE 1 = 1 AND :P_ORDEM IS NOT NULL.
ReportDefinition definitionTaking(const QStringList &parameters)
{
    // The constant condition comes first so that WHERE has something to hold when the list of
    // parameters is empty, and so that the join with AND works for one name or many.
    QStringList uses{u"1 = 1"_s};
    QJsonArray declared;
    for (const QString &p : parameters) {
        // 'P_VENDEDORLISTA=,0001,' splits into the name and ',0001,'. 'P_TNRLOCALENTRCLIENTE='
        // also gives two pieces, the second one empty, so it is declared with an empty value and
        // not without one. A value must not contain an equals sign itself, since what follows a
        // second one would be dropped.
        const QStringList nameAndValue = p.split(u'=');
        QJsonObject declaration{{u"name"_s, nameAndValue.first()}};
        if (nameAndValue.size() > 1)
            declaration[u"value"_s] = nameAndValue.at(1);
        declared.append(declaration);
        // The name is also used in the statement, so that the declaration matches a parameter the
        // query really has.
        uses.append(u":%1 IS NOT NULL"_s.arg(nameAndValue.first()));
    }
    const QJsonObject json{
        {u"title"_s, u"Parâmetros"_s},
        {u"queries"_s,
         QJsonArray{QJsonObject{{u"sql"_s, QString(u"SELECT 1 AS A WHERE "_s + uses.join(u" AND "_s))},
                                {u"parameters"_s, declared}}}},
        {u"columns"_s, QJsonArray{QJsonObject{{u"field"_s, u"A"_s}}}}};
    return definitionOf(QJsonDocument(json).toJson());
}

// The change to the screen comes before the binding, since the binding reads the filters at the
// time it runs.
TEST_P(FiltersTheReportTakes, DescribesOnlyWhatItsQueriesReceived)
{
    GetParam().change(*screen);
    EXPECT_EQ(summaryOf(definitionTaking(GetParam().parameters)),
              QString::fromUtf16(GetParam().summary));
}

// Besides the two seller parameters this also leaves out the three P_PERIODO names. Cases that use
// it therefore concern the order dates as well as the sellers.
const QStringList allButSellers{
    u"P_CDFILIAL"_s,       u"P_IDSITATUHIST"_s,        u"P_IGNORAR_SITATU"_s,
    u"P_CLIENTELISTA"_s,   u"P_CLIENTETODOS"_s,        u"P_NRLOCALENTRCLIENTE"_s,
    u"P_TNRLOCALENTRCLIENTE"_s, u"P_PRODUTOINI"_s,     u"P_PRODUTOFIN"_s,
    u"P_ENTREGADE"_s,      u"P_ENTREGAATE"_s,          u"P_ENTREGATODOS"_s,
    u"P_ORDEM"_s};

INSTANTIATE_TEST_SUITE_P(
    Cases, FiltersTheReportTakes,
    ::testing::Values(
        TakenCase{"NoParametersNoFilter", {}, [](TfrmMovPed &) {},
                  u"Nenhum filtro da tela é aplicado por este relatório."},
        TakenCase{"OnlyOwnValuesNoFilter", {u"P_CDFILIAL_X=0001"_s}, [](TfrmMovPed &) {},
                  u"Nenhum filtro da tela é aplicado por este relatório."},
        TakenCase{"OrderDatesSetButNotTaken", allButSellers, [](TfrmMovPed &) {},
                  u"Filial: 0001 - MATRIZ SÃO PAULO · Movimento: Liquidação · Produto: 1.01.001 a "
                  u"9.03.012 · Clientes: Todos · Locais de entrega: Todos · Data do pedido: não "
                  u"aplicado por este relatório · Ord. alfabética: Não"},
        TakenCase{"SellersPickedButNotTaken", allButSellers,
                  [](TfrmMovPed &s) {
                      // Half a range is not in force, so the order dates drop out of the summary.
                      // Without this line they would be listed as not applied, as in the case
                      // above.
                      s.depAte->Clear();
                      s.rbtLVendedor->SetChecked(true);
                      Cli_omv07230::stVendedor = u",0002,"_s;
                      s.Sim->SetChecked(true);
                  },
                  u"Filial: 0001 - MATRIZ SÃO PAULO · Movimento: Liquidação · Produto: 1.01.001 a "
                  u"9.03.012 · Clientes: Todos · Locais de entrega: Todos · Vendedores: não "
                  u"aplicado por este relatório · Ord. alfabética: Sim"},
        // A group the definition declares only in part is skipped by the binding: its own value
        // stands, and the screen's pick is not what the report used.
        TakenCase{"AGroupDeclaredInPartIsNotTaken",
                  {u"P_CDFILIAL"_s, u"P_VENDEDORLISTA=,0001,"_s},
                  [](TfrmMovPed &s) {
                      // P_VENDEDORTODOS is not declared, so the seller group is incomplete. The
                      // query runs with its own ',0001,', and a summary that spoke of the seller
                      // picked here would be wrong.
                      s.rbtLVendedor->SetChecked(true);
                      Cli_omv07230::stVendedor = u",0002,"_s;
                  },
                  u"Filial: 0001 - MATRIZ SÃO PAULO · Movimento: não aplicado por este relatório · "
                  u"Produto: não aplicado por este relatório · Vendedores: não aplicado por este "
                  u"relatório · Data do pedido: não aplicado por este relatório"},
        TakenCase{"DeliveryPlacesNeedTheClientGroup",
                  {u"P_CLIENTELISTA=,000009,"_s, u"P_NRLOCALENTRCLIENTE=,1,"_s, u"P_TNRLOCALENTRCLIENTE="_s,
                   u"P_ORDEM"_s},
                  [](TfrmMovPed &s) {
                      // With the branch empty there is nothing to report about it, so the expected
                      // text starts at the movement.
                      s.edtCdFilial->Clear();
                      s.rbtLCliente->SetChecked(true);
                      Cli_omv07230::stCliente = u",000001,"_s;
                      // Both names of the delivery group are declared, but P_CLIENTETODOS is not.
                      // The delivery group is skipped along with the client group, so the summary
                      // must mark both as not applied.
                      s.rbtListaLocalEntrCli->SetChecked(true);
                      Cli_omv07230::stLocalEntrega = u",3,"_s;
                  },
                  u"Movimento: não aplicado por este relatório · Produto: não aplicado por este "
                  u"relatório · Clientes: não aplicado por este relatório · Locais de entrega: não "
                  u"aplicado por este relatório · Data do pedido: não aplicado por este relatório · "
                  u"Ord. alfabética: Não"},
        TakenCase{"OneEndOfTheProductRange",
                  {u"P_PRODUTOFIN"_s, u"P_PERIODODE"_s, u"P_PERIODOATE"_s, u"P_PERIODOTODOS"_s},
                  [](TfrmMovPed &) {},
                  u"Filial: não aplicado por este relatório · Movimento: não aplicado por este "
                  u"relatório · Produto: até 9.03.012 · Data do pedido: 01/01/2022 a 31/12/2026"}),
    [](const auto &info) { return std::string(info.param.name); });

// Goes through the real button once per format, with the destination set beforehand. The result
// and the file are checked first, then the content as far as each format can be read here.
TEST_P(SaveAsTest, SavesTheChosenReportBehindTheGate)
{
    choose(u"Resumo por vendedor"_s);
    const QString file =
        out.filePath(u"resumo."_s + reportFormatExtension(GetParam().format));
    screen->reportActions()->setSaveTarget(file, GetParam().format);
    QTest::mouseClick(screen->sbtSalvarComo, Qt::LeftButton);
    const ReportRunResult &result = screen->reportActions()->lastResult();
    // The last message recorded is added to the failure text, because a refusal by the validation
    // is told through a message.
    ASSERT_TRUE(result.ok) << result.error.toStdString() << " "
                           << recorder.lastText().toStdString();
    EXPECT_GT(result.rows, 0);
    ASSERT_TRUE(QFile::exists(file));
    const QString summary = u"Filial: 0001 - MATRIZ SÃO PAULO · Movimento: Liquidação"_s;
    bool ok = false;
    switch (GetParam().format) {
    case ReportFileFormat::Pdf:
        // A PDF cannot be searched as plain text, so an external reader extracts it first.
        EXPECT_TRUE(runReader(u"pdftotext"_s, {file, u"-"_s}, &ok).contains(summary));
        break;
    case ReportFileFormat::Csv:
        // One line more than the rows, for the captions. The filter summary must therefore not be
        // written into the CSV, where it would count as a further line.
        EXPECT_EQ(readCsv(file).size(), result.rows + 1);
        break;
    // Xlsx and Html arrive here. Both must not be empty, and the HTML is searched for the summary
    // as well; the content of the Xlsx file is not looked into.
    default: {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_GT(f.size(), 0);
        if (GetParam().format == ReportFileFormat::Html) {
            EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(summary));
        }
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SaveAsTest,
                         ::testing::Values(SaveCase{"Pdf", ReportFileFormat::Pdf},
                                           SaveCase{"Xlsx", ReportFileFormat::Xlsx},
                                           SaveCase{"Csv", ReportFileFormat::Csv},
                                           SaveCase{"Html", ReportFileFormat::Html}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReportActionsTest, AFailedValidationSavesNothing)
{
    choose(u"Resumo por vendedor"_s);
    // An empty branch fails the screen's validation. The destination is valid, so the absence of
    // the file can be put down to the validation alone.
    screen->edtCdFilial->Clear();
    const QString file = out.filePath(u"resumo.pdf"_s);
    screen->reportActions()->setSaveTarget(file, ReportFileFormat::Pdf);
    QTest::mouseClick(screen->sbtSalvarComo, Qt::LeftButton);
    EXPECT_EQ(recorder.lastText(), u"Filial deve ser informada."_s);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ReportActionsTest, AMissingDefinitionSaysWhereItWasLookedFor)
{
    // The report is chosen while its file still exists and the file is removed afterwards. The
    // list goes on offering the title, and the click then meets the missing file.
    choose(u"Resumo por vendedor"_s);
    QFile::remove(reports.filePath(u"Omv072/resumo-por-vendedor.json"_s));
    screen->reportActions()->setSaveTarget(out.filePath(u"x.pdf"_s), ReportFileFormat::Pdf);
    QTest::mouseClick(screen->sbtSalvarComo, Qt::LeftButton);
    // Exactly one message is expected, and the check is fatal because the first entry is read
    // right after.
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].kind, TMsgKind::Error);
    // The two places in the catalogue's text are filled with the code of the report and the folder
    // that was searched, not with the name of the missing file.
    EXPECT_EQ(recorder.messages[0].text,
              u"O arquivo contendo a definição do relatório de código 'Omv072' não foi encontrado "
              u"no diretório '%1'."_s.arg(reports.filePath(u"Omv072"_s)));
    EXPECT_FALSE(QFile::exists(out.filePath(u"x.pdf"_s)));
}

TEST_F(ReportActionsTest, PreviewShowsPagesAsTheyComeAndPrintsThemAll)
{
    choose(u"Pedidos por cliente (analítico)"_s);
    QTest::mouseClick(screen->sbtPreview, Qt::LeftButton);
    auto *preview = screen->findChild<ReportPreviewWindow *>();
    ASSERT_NE(preview, nullptr) << recorder.lastText().toStdString();
    EXPECT_TRUE(preview->isWindow()) << "a window of its own";
    // Waits for the first page by itself, before waiting for the end of the report.
    QTRY_COMPARE(preview->currentPage(), 1);
    QTRY_VERIFY(preview->isFinished());
    ASSERT_TRUE(preview->result().ok) << preview->result().error.toStdString();
    const int pages = preview->pagesLaidOut();
    // Three pages or more are needed for the keys below to be told apart. With three, End, PageUp
    // and Home land on 3, 2 and 1; with two, PageUp would already reach the first page.
    ASSERT_GT(pages, 2);
    EXPECT_EQ(preview->result().pages, pages);
    EXPECT_EQ(preview->findChild<QLabel *>(u"lblPaginas"_s)->text(), u"de %1"_s.arg(pages));

    QTest::keyClick(preview, Qt::Key_End);
    EXPECT_EQ(preview->currentPage(), pages);
    QTest::keyClick(preview, Qt::Key_PageUp);
    EXPECT_EQ(preview->currentPage(), pages - 1);
    QTest::keyClick(preview, Qt::Key_Home);
    EXPECT_EQ(preview->currentPage(), 1);

    // Compared with the scale after the change, because the starting value is not fixed here.
    const double widthScale = preview->scale();
    preview->findChild<QComboBox *>(u"cbbZoom"_s)->setCurrentText(u"200%"_s);
    EXPECT_NE(preview->scale(), widthScale);

    // Printing replays every page; a PDF printer stands in for a real one.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = out.filePath(u"impresso.pdf"_s);
    printer.setOutputFileName(file);
    // Prints here in the test's own thread and returns when it is done, so the file can be read at
    // once.
    ASSERT_TRUE(printPages(preview->pages(), preview->pageSize(), printer));
    bool ok = false;
    const QString text = runReader(u"pdftotext"_s, {file, u"-"_s}, &ok);
    // The first and the last footer are both looked for, and both must carry the full count, which
    // was not known when the first page was laid out.
    EXPECT_TRUE(text.contains(u"Página 1 de %1"_s.arg(pages))) << text.left(600).toStdString();
    EXPECT_TRUE(text.contains(u"Página %1 de %1"_s.arg(pages)));
    EXPECT_TRUE(text.contains(u"Movimento: Liquidação"_s));
    preview->close();
}

TEST_F(ReportActionsTest, ANewDefinitionAsksItsTitleAndIsChosen)
{
    QStringList asked;
    // Answers in place of the title dialog and notes the caption and prompt it was given, which
    // are compared afterwards.
    screen->reportActions()->askTitle = [&](const QString &caption, const QString &prompt) {
        asked << caption << prompt;
        return std::optional<QString>(u"Relação de filiais"_s);
    };
    auto *create = screen->cbbReportNames->findChild<QAction *>(u"actNovoRelatorio"_s);
    // The action is found by its object name, and the check is fatal because it is triggered next.
    ASSERT_NE(create, nullptr);
    create->trigger();
    EXPECT_EQ(asked, (QStringList{u"Título do relatório"_s, u"Informe o título do relatório:"_s}));
    EXPECT_EQ(screen->cbbReportNames->currentText(), u"Relação de filiais"_s);
    // The four demo definitions and the new one.
    EXPECT_EQ(screen->cbbReportNames->count(), 5);
    // The file name is derived from the title in lower case, without accents and with hyphens for
    // spaces: 'Relação de filiais' becomes relacao-de-filiais.
    EXPECT_TRUE(QFile::exists(reports.filePath(u"Omv072/relacao-de-filiais.json"_s)));

    // Its starting query runs as it is.
    const QString file = out.filePath(u"filiais.csv"_s);
    screen->reportActions()->setSaveTarget(file, ReportFileFormat::Csv);
    QTest::mouseClick(screen->sbtSalvarComo, Qt::LeftButton);
    EXPECT_EQ(readCsv(file).size(), 7) << "the captions and the six branches";
}

// Save-as, a background run and printing to a PDF file refuse what the host lives on (here a
// definition of the reports folder, and a folder) before anything runs, and leave it as it was.
TEST_F(ReportActionsTest, EveryOutputRefusesTheHostsOwnFilesAndTouchesNothing)
{
    choose(u"Resumo por vendedor"_s);
    const QString definition = reports.filePath(u"Omv072/resumo-por-vendedor.json"_s);
    QFile file(definition);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are kept before the first attempt, so that later comparisons can show any change
    // to the content and not just whether the file exists.
    const QByteArray original = file.readAll();
    file.close();
    // Opens the file anew on each call to see what is on disk at that moment. A file that has been
    // deleted cannot be opened and so counts as changed.
    const auto unchanged = [&] {
        QFile again(definition);
        return again.open(QIODevice::ReadOnly) && again.readAll() == original;
    };

    // The destination is the definition of the very report being saved, so a save that went
    // through would overwrite its own source.
    screen->reportActions()->setSaveTarget(definition, ReportFileFormat::Csv);
    QTest::mouseClick(screen->sbtSalvarComo, Qt::LeftButton);
    EXPECT_FALSE(screen->reportActions()->lastResult().ok);
    EXPECT_TRUE(
        recorder.lastText().contains(u"'%1': fica na pasta dos relatórios"_s.arg(definition)))
        << recorder.lastText().toStdString();
    EXPECT_TRUE(unchanged());

    screen->reportActions()->setSaveTarget(out.path(), ReportFileFormat::Csv);
    // A refused background run returns 0, and the reason goes to the message recorder. The target
    // here is an existing folder.
    EXPECT_EQ(screen->reportActions()->runInBackground(), 0);
    EXPECT_TRUE(recorder.lastText().contains(u"é uma pasta"_s))
        << recorder.lastText().toStdString();

    // Printing into a PDF file goes through the same rule.
    PageStore pages;
    const auto printTo = [&](const QString &file) {
        PrintDestination destination;
        destination.pdfFile = file;
        // The rule travels with the destination, and the job applies it. This is the piece that
        // makes the first call below fail.
        destination.rule = hostOutputRule();
        PagePrintJob job(pages, QSizeF(595, 842), destination);
        PrintOutcome outcome;
        QEventLoop loop;
        // The outcome arrives by signal, so the event loop runs until then. With the loop as the
        // receiver, the lambda is called in this thread and may fill the local outcome and end the
        // loop.
        QObject::connect(&job, &PagePrintJob::finished, &loop, [&](const PrintOutcome &o) {
            outcome = o;
            loop.quit();
        });
        job.start();
        loop.exec();
        return outcome;
    };
    // The refusal is read from the outcome and not from a message, since the job is used here
    // without the screen.
    EXPECT_TRUE(printTo(definition).error.contains(u"fica na pasta dos relatórios"_s));
    EXPECT_TRUE(unchanged());
    // A file that may be written gets the PDF, and nothing else is left beside it.
    const QString printed = out.filePath(u"impresso.pdf"_s);
    const PrintOutcome done = printTo(printed);
    EXPECT_TRUE(done.ok) << done.error.toStdString();
    // Hidden files are included and the list must hold this one name, so a leftover temporary file
    // would fail the check.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"impresso.pdf"_s});
    QFile pdf(printed);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file begins with this signature, so the file is more than an empty one opened for
    // writing.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}
