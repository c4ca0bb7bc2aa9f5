// omv-host's batch mode over the real screen package and the demo reports: a report written
// without a display, saved options restored, lists picked through the list picker (the delivery
// locations over a real application server), the filter summary on the outputs, and the exit
// codes of a refused filter and of bad command lines.
#include "HostProcess.h"
#include "packages/omv07230/module/TestSettingsFile.h"
#include "support/AppServerProcess.h"
#include "support/DemoDatabases.h"
#include "support/ReportRuns.h"
#include "support/ServerRequirement.h"

#include <reportbase/SavedOptions.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test composes arguments and passes them to batch(), which runs omv-host on the settings
// file and data folder of the fixture; the tests then judge the exit code, standard error and the
// file written. clientsOfRun builds on batch() to turn a report into comparable lists. The
// settings object is the shared state: a test changes it with settings.set() before the run that
// should see the change, and its folder also holds saved options and outputs.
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
        // Saved options are read from the test's own folder, never the user's.
        QProcessEnvironment environment;
        environment.insert(u"OMV_DATA_DIR"_s, settings.folder());
        return HostProcess::run(QStringList{u"--config"_s, settings.path(), u"--open"_s,
                                            u"OMV07230"_s} +
                                    arguments,
                                true, environment);
    }

    // The path lies below the folder that batch() passes as OMV_DATA_DIR, so a set written here is
    // what the next run finds for this screen.
    QString optionsFile() const { return settings.folder() + u"/opcoes/OMV07230.opc"_s; }

    // A set written as the screen's save button writes it.
    void saveOptionSet(const QString &name, const QStringList &lines)
    {
        QDir().mkpath(settings.folder() + u"/opcoes"_s);
        SavedOptionsContent content;
        content.put({name, lines});
        // write() reports its error as text, so an empty string means that the set was saved.
        ASSERT_EQ(SavedOptionsFile(optionsFile()).write(content), QString());
    }

    // The report "Pedidos por data de entrega" as CSV; its client column, one entry per row.
    QStringList clientsOfRun(const QStringList &arguments, const QString &name,
                             QStringList *locations = nullptr)
    {
        const QString file = out(name + u".csv"_s);
        const HostRun run = batch(arguments + QStringList{u"--report"_s, byDelivery,
                                                          u"--save-as"_s, file});
        EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
        const QList<QStringList> rows = reporttest::readCsv(file);
        // A report file without rows yields an empty list. The early return also keeps first()
        // from being called on an empty list, which Qt does not allow.
        QStringList clients;
        if (rows.isEmpty())
            return clients;
        // Columns are found by their heading, so the report may reorder them. For a heading that
        // is absent indexOf gives -1, and value(-1) then yields empty strings instead of reading
        // out of range.
        const qsizetype client = rows.first().indexOf(u"Cliente"_s);
        const qsizetype location = rows.first().indexOf(u"Local de entrega"_s);
        EXPECT_GE(client, 0);
        // Row 0 is the heading. Both lists grow in the same step, so clients.at(i) and
        // locations->at(i) describe the same row; this holds when the caller passes in an empty
        // locations list.
        for (qsizetype i = 1; i < rows.size(); ++i) {
            clients.append(rows.at(i).value(client));
            if (locations)
                locations->append(rows.at(i).value(location));
        }
        return clients;
    }

    // Keeps the order of first appearance, so [B, A, B] becomes [B, A]. Tests rely on this when
    // they choose clients by position.
    static QStringList distinct(const QStringList &values)
    {
        QStringList result;
        for (const QString &v : values) {
            if (!result.contains(v))
                result.append(v);
        }
        return result;
    }

    const QString byDelivery = u"Pedidos por data de entrega"_s;

    QString out(const QString &name) const { return settings.folder() + u'/' + name; }

    // The filters that pass the gate: settled orders of branch 0001, every product.
    const QStringList valid{u"--set"_s, u"rbtLiquidacao=true"_s, u"--set"_s, u"medProdIni=101001"_s,
                            u"--set"_s, u"medProdFinal=903012"_s};

    TestSettingsFile settings{false};
};

struct BadLine
{
    // Becomes the suffix of the test name, so it must be unique among the cases and made of
    // letters and digits, as GoogleTest requires.
    const char *name;
    QStringList arguments;
    // A fragment of the expected message, looked for anywhere in standard error. The UTF-16
    // literal carries the accented letters whatever the narrow encoding of the compiler is.
    const char16_t *says;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const BadLine &c, std::ostream *os)
{
    *os << c.name;
}

// Joins the fixture with the parameter interface, so that a TEST_P can call batch() and GetParam()
// together.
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
    // A crash is ruled out first, because the exit code of a crashed process means nothing.
    ASSERT_FALSE(run.crashed) << run.standardError.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    // The number of rows is left open by starting at the space before "linhas"; the page count is
    // fixed at one.
    EXPECT_TRUE(run.standardOutput.contains(u" linhas, 1 página."_s))
        << run.standardOutput.toStdString();
    QProcess text;
    text.start(u"pdftotext"_s, {file, u"-"_s});
    ASSERT_TRUE(text.waitForFinished());
    // The filter paragraph wraps where it must: read it as one text.
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    EXPECT_TRUE(pdf.contains(u"Movimento: Liquidação"_s));
    EXPECT_TRUE(pdf.contains(u"Data do pedido: 01/01/2023 a 31/12/2024"_s)) << pdf.toStdString();
    // Portuguese text, the version stamp's line break included, needs no embedded font.
    QProcess fonts;
    fonts.start(u"pdffonts"_s, {file});
    ASSERT_TRUE(fonts.waitForFinished());
    const QStringList lines =
        QString::fromUtf8(fonts.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // pdffonts prints two heading lines, the column titles and a rule, and then one line per font:
    // 2 + 2 = 4. A further font would make it five.
    ASSERT_EQ(lines.size(), 4) << "Helvetica and Helvetica-Bold only";
    // The blank after "Helvetica" matters: without it the first test would also accept the line of
    // Helvetica-Bold.
    EXPECT_TRUE(lines[2].startsWith(u"Helvetica "_s) && lines[3].startsWith(u"Helvetica-Bold "_s));
    QProcess info;
    info.start(u"pdfinfo"_s, {file});
    ASSERT_TRUE(info.waitForFinished());
    // With the multiline option ^ and $ match at each line of the output, so the title must fill
    // its line exactly. The " +" takes up the padding after the label.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(u"^Title: +Resumo por vendedor$"_s,
                                                 QRegularExpression::MultilineOption)));
}

// Walks the pages in order and remembers in client which header is still open. A page that starts
// with a client open must repeat that header with "(continuação)", a page that starts with none
// must not, and the last band of a page must be neither a client nor an order header.
TEST_F(BatchRunTest, GroupHeadersNeverEndAPageAndContinuedClientsSaySo)
{
    // The demo report with two nested groups (client, order) over several pages.
    const QString file = out(u"clientes.pdf"_s);
    const HostRun run = batch(valid + QStringList{u"--report"_s, u"Pedidos por cliente (analítico)"_s,
                                                  u"--save-as"_s, file});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    bool ok = false;
    // pdftotext ends each page with a form feed, so the split gives one piece per page, and the
    // empty piece after the last one is dropped.
    const QStringList pages =
        reporttest::runReader(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s}, &ok)
            .split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GT(pages.size(), 3);
    QString client; // the header of the client open at the end of the page before
    int continued = 0;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        QStringList lines;
        for (const QString &line : pages.at(p).split(u'\n')) {
            if (!line.trimmed().isEmpty())
                lines.append(line.simplified());
        }
        // The column heading marks where the bands begin; the lines above it, such as the title
        // and filters, vary in number. The comparison works because each line was simplified,
        // which turns the runs of blanks left by -layout into single ones.
        const qsizetype columns = lines.indexOf(
            u"Item Produto Descrição Quantidade Valor unitário Valor do item"_s);
        ASSERT_GE(columns, 0) << "page " << p + 1;
        ASSERT_GE(lines.size(), columns + 3) << "page " << p + 1;
        const QString last = lines.at(lines.size() - 2); // the last band, above the page footer
        EXPECT_FALSE(last.startsWith(u"Cliente: "_s) || last.startsWith(u"Pedido "_s))
            << "page " << p + 1 << " ends with " << last.toStdString();
        const QString first = lines.at(columns + 1);
        if (!client.isEmpty()) {
            // client holds the header without the suffix, so "Cliente: A" open at the end of one
            // page calls for "Cliente: A (continuação)" on the next.
            EXPECT_EQ(first.toStdString(), QString(client + u" (continuação)"_s).toStdString())
                << "page " << p + 1;
            ++continued;
        } else {
            EXPECT_FALSE(first.contains(u"continuação"_s)) << "page " << p + 1;
        }
        // Runs from the first band to the line before the footer. A repeated header is passed over
        // so that client keeps its plain form for the page after; the client's total line closes
        // it, and the next page then expects no continuation.
        for (qsizetype i = columns + 1; i < lines.size() - 1; ++i) {
            if (lines.at(i).startsWith(u"Cliente: "_s) && !lines.at(i).endsWith(u"(continuação)"_s))
                client = lines.at(i);
            else if (lines.at(i).startsWith(u"Total do cliente "_s))
                client.clear();
        }
    }
    // Without this the test would also pass on data where no client crosses a page break, and the
    // continuation check would never have run.
    EXPECT_GT(continued, 0) << "a client that runs over a page";
}

// The extension .dados names no format, so the CSV can come from --format alone. The case
// ExtensionWithoutFormat below covers the same situation without the option.
TEST_F(BatchRunTest, TheFormatFollowsTheOptionOrTheExtension)
{
    const QString file = out(u"relatorio.dados"_s);
    const HostRun run = batch(valid + QStringList{u"--report"_s, u"Resumo por vendedor"_s,
                                                  u"--save-as"_s, file, u"--format"_s, u"csv"_s});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The file opens with the UTF-8 byte order mark, followed by headings separated by semicolons.
    // The escape \xBF ends where it does because V is not a hex digit; a heading starting with A
    // to F would be swallowed into it.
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
    // The second half uses the same file name, so this also shows that it starts with no file
    // there.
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

// Exit code 1 stands for a run that failed and 3 for filters the screen refused. The filters here
// are the valid ones, so the database is the one thing that can stop the run.
TEST_F(BatchRunTest, ADatabaseThatCannotBeOpenedIsAFailureOfTheRunNotARefusal)
{
    const QString missing = out(u"sumiu.db"_s);
    settings.set({{u"database/path"_s, missing}});
    const QString file = out(u"x.pdf"_s);
    const HostRun run = batch(valid + QStringList{u"--report"_s, u"Resumo por vendedor"_s,
                                                  u"--save-as"_s, file});
    EXPECT_EQ(run.exitCode, 1) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(missing)) << run.standardError.toStdString();
    EXPECT_FALSE(QFile::exists(file));
    // SQLite creates a missing database file when it is opened in its default mode, so a mistyped
    // path could otherwise pass as an empty database.
    EXPECT_FALSE(QFile::exists(missing)) << "no empty database made in its place";
}

// The exit code alone would not tell one bad line from another, so the message is checked as well.
TEST_P(BatchBadCommandLine, ExitsWith2AndAClearMessage)
{
    const HostRun run = batch(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 2) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QString::fromUtf16(GetParam().says)))
        << run.standardError.toStdString();
}

// None of these lines gives the product filters, a lack that would end in exit code 3 once the
// screen validates. Getting 2 therefore shows that the command line is judged first.
// PickWithoutKeys switches the list radio on, so that the empty key list is what gets refused and
// not the radio, which has its own case. The closing lambda names each test after its case.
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
        BadLine{"PickWithoutKeys",
                {u"--set"_s, u"rbtLCliente=true"_s, u"--pick"_s, u"sbtCliente="_s, u"--report"_s,
                 u"Resumo por vendedor"_s, u"--save-as"_s, u"/tmp/x.pdf"_s},
                u"use BOTÃO=CHAVE"},
        BadLine{"PickUnknownButton",
                {u"--pick"_s, u"sbtNada=1"_s, u"--report"_s, u"Resumo por vendedor"_s,
                 u"--save-as"_s, u"/tmp/x.pdf"_s},
                u"--pick sbtNada: não há botão"},
        BadLine{"PickWhileTheListRadioIsOff",
                {u"--pick"_s, u"sbtCliente=000001"_s, u"--report"_s, u"Resumo por vendedor"_s,
                 u"--save-as"_s, u"/tmp/x.pdf"_s},
                u"--set rbtLCliente=true"},
        BadLine{"PickOnASingleCodeLookup",
                {u"--pick"_s, u"btnFilial=0001"_s, u"--report"_s, u"Resumo por vendedor"_s,
                 u"--save-as"_s, u"/tmp/x.pdf"_s},
                u"pesquisa um só código"},
        BadLine{"UnknownOptionsSet",
                {u"--options"_s, u"Nenhum"_s, u"--report"_s, u"Resumo por vendedor"_s,
                 u"--save-as"_s, u"/tmp/x.pdf"_s},
                u"não há conjunto de opções \"Nenhum\" em '"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BatchRunTest, ATitleThatTwoDefinitionsShareExits2NamingBothFiles)
{
    // The demo definitions, and a copy of one under another file name.
    const QString folder = settings.folder() + u"/relatorios/Omv072"_s;
    // The subfolder Omv072 repeats the layout of the demo folder, since reports/dir is pointed at
    // its parent below.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDir demo(qEnvironmentVariable("OMV_SOURCE_DIR") + u"/demo/reports/Omv072"_s);
    for (const QString &name : demo.entryList({u"*.json"_s}))
        ASSERT_TRUE(QFile::copy(demo.filePath(name), folder + u'/' + name));
    // A plain copy has the same title inside, so the two definitions differ in nothing but their
    // file name.
    ASSERT_TRUE(QFile::copy(demo.filePath(u"resumo-por-vendedor.json"_s),
                            folder + u"/resumo-copia.json"_s));
    // Must come before the first run, which would otherwise read the demo folder, where the copy
    // does not exist.
    settings.set({{u"reports/dir"_s, QVariant(settings.folder() + u"/relatorios"_s)}});

    const QString file = out(u"resumo.csv"_s);
    const HostRun shared =
        batch(valid + QStringList{u"--report"_s, u"Resumo por vendedor"_s, u"--save-as"_s, file});
    EXPECT_EQ(shared.exitCode, 2) << shared.standardError.toStdString();
    EXPECT_TRUE(shared.standardError.contains(u"'resumo-copia.json'"_s))
        << shared.standardError.toStdString();
    EXPECT_TRUE(shared.standardError.contains(u"'resumo-por-vendedor.json'"_s))
        << shared.standardError.toStdString();
    // Neither of the two may be picked silently, so no output is expected until the caller says
    // which one is meant.
    EXPECT_FALSE(QFile::exists(file));

    // Named with its file, as the screen lists it, one of them runs.
    const HostRun chosen =
        batch(valid + QStringList{u"--report"_s, u"Resumo por vendedor (resumo-copia.json)"_s,
                                  u"--save-as"_s, file});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.standardError.toStdString();
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(BatchRunTest, RestoresANamedOptionsSetWithTheScreensOwnLines)
{
    // A run without a client filter tells which clients the demo data has, so the test needs no
    // fixed codes.
    const QStringList all = distinct(clientsOfRun(valid, u"todos"_s));
    ASSERT_GE(all.size(), 3) << "the demo data has orders of several clients";
    // The client in between is left out on purpose: a filter that treated the two codes as a range
    // would let it through and fail the comparison below. Index 2 is why at least three clients
    // are needed.
    const QStringList chosen{all.at(0), all.at(2)};
    // The list value has a comma before the first code and after the last. Codes 000001 and 000003
    // give "stCliente=,000001,000003,".
    saveOptionSet(u"Mensal"_s, {u"ctl:rbtLiquidacao=1"_s, u"ctl:medProdIni=101001"_s,
                                u"ctl:medProdFinal=903012"_s, u"ctl:rbtLCliente=1"_s,
                                u"stCliente=,"_s + chosen.join(u',') + u","_s});

    // The client list comes back through the screen's own load handler.
    const QStringList clients = clientsOfRun({u"--options"_s, u"Mensal"_s}, u"mensal"_s);
    ASSERT_FALSE(clients.isEmpty());
    // Compared as sets, because a client has one entry per report row and the row order is of no
    // interest here.
    EXPECT_EQ(QSet<QString>(clients.cbegin(), clients.cend()),
              QSet<QString>(chosen.cbegin(), chosen.cend()));

    // The HTML head says which filters were in force.
    const QString html = out(u"mensal.html"_s);
    const HostRun run = batch({u"--options"_s, u"Mensal"_s, u"--report"_s, byDelivery,
                               u"--save-as"_s, html});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    QFile page(html);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // Takes the text between the first and the second "</h1>", or up to the end if there is no
    // second, and keeps 600 characters: the part right below the title where the filters stand.
    const QString head = QString::fromUtf8(page.readAll()).section(u"</h1>"_s, 1, 1).left(600);
    // The product codes appear in their edit mask, 101001 as 1.01.001 and 903012 as 9.03.012, and
    // the count of 2 is the number of clients in the saved set.
    EXPECT_TRUE(head.contains(u"Movimento: Liquidação · Produto: 1.01.001 a 9.03.012 · "
                              u"Clientes: 2 selecionados · Locais de entrega: Todos"_s))
        << head.toStdString();
}

// The saved set names client 0 and the pick clients 1 and 3. If the pick were added to the list
// the report would show three clients, and if it were ignored just client 0, so the expected pair
// proves a replacement.
TEST_F(BatchRunTest, PicksExactlyTheGivenClientsAfterTheOptions)
{
    const QStringList all = distinct(clientsOfRun(valid, u"todos"_s));
    ASSERT_GE(all.size(), 4);
    // The set brings one list; the pick, run after it, replaces it.
    saveOptionSet(u"Base"_s, {u"ctl:rbtLiquidacao=1"_s, u"ctl:medProdIni=101001"_s,
                              u"ctl:medProdFinal=903012"_s, u"ctl:rbtLCliente=1"_s,
                              u"stCliente=,"_s + all.at(0) + u","_s});
    const QStringList pick{u"--options"_s, u"Base"_s, u"--pick"_s,
                           u"sbtCliente="_s + all.at(1) + u","_s + all.at(3)};
    const QStringList clients = clientsOfRun(pick, u"escolhidos"_s);
    ASSERT_FALSE(clients.isEmpty());
    EXPECT_EQ(QSet<QString>(clients.cbegin(), clients.cend()),
              (QSet<QString>{all.at(1), all.at(3)}));

    const QString pdf = out(u"escolhidos.pdf"_s);
    const HostRun run = batch(pick + QStringList{u"--report"_s, byDelivery, u"--save-as"_s, pdf});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    bool ok = false;
    const QString text = reporttest::runReader(u"pdftotext"_s, {pdf, u"-"_s}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(text.contains(u"Clientes: 2 selecionados"_s)) << text.left(800).toStdString();
    // Neither the saved set nor the arguments name a branch, so 0001 is the value the screen
    // starts with.
    EXPECT_TRUE(text.contains(u"Filial: 0001"_s)) << text.left(800).toStdString();
}

TEST_F(BatchRunTest, UnknownKeysAndOptionsFilesStopTheRunNamingWhatIsWrong)
{
    const QString file = out(u"nada.csv"_s);
    const QStringList tail{u"--report"_s, byDelivery, u"--save-as"_s, file};
    // The list radio has to be set here: with it off the pick is refused for that reason and the
    // keys are never looked up. Two unknown keys are given to see that the message counts and
    // names both.
    const HostRun unknown = batch(valid + QStringList{u"--set"_s, u"rbtLCliente=true"_s,
                                                      u"--pick"_s, u"sbtCliente=NAOHA1,NAOHA2"_s} +
                                  tail);
    EXPECT_EQ(unknown.exitCode, 2) << unknown.standardError.toStdString();
    EXPECT_TRUE(unknown.standardError.contains(
        u"--pick sbtCliente: chaves não encontradas (2): NAOHA1, NAOHA2."_s))
        << unknown.standardError.toStdString();
    EXPECT_FALSE(QFile::exists(file));

    // A damaged options file is named and left as it is.
    QDir().mkpath(settings.folder() + u"/opcoes"_s);
    QFile damaged(optionsFile());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // One line without the form of an entry and one heading that is never closed.
    damaged.write("linha sem forma\n[Aberto\n");
    damaged.close();
    const HostRun broken = batch(QStringList{u"--options"_s, u"Mensal"_s} + tail);
    // Unlike the unknown key above, which is an error of the command line with code 2, an
    // unreadable options file is a failure of the run.
    EXPECT_EQ(broken.exitCode, 1) << broken.standardError.toStdString();
    EXPECT_TRUE(broken.standardError.contains(optionsFile())) << broken.standardError.toStdString();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(BatchRunTest, PicksDeliveryLocationsThroughTheApplicationServer)
{
    AppServerProcess server(settings.path());
    if (const QString whyNot = server.start(); !whyNot.isEmpty())
        OMV_SKIP_OR_FAIL(whyNot);
    // The port is asked for after the start and written to the settings, where the host runs that
    // follow read it.
    settings.set({{u"server/port"_s, server.port()}});

    // A client whose orders go to more than one place.
    QStringList locations;
    const QStringList clients = clientsOfRun(valid, u"todos"_s, &locations);
    QString client;
    QString place;
    // Looks for the first client with two different places. With clients [A, B, A] and locations
    // [X, Y, Z], A collects [X, Z], so client is A and place is X. A client with a single place
    // would not do, because picking the location would then filter nothing away.
    for (const QString &candidate : distinct(clients)) {
        QStringList places;
        for (qsizetype i = 0; i < clients.size(); ++i) {
            if (clients.at(i) == candidate)
                places.append(locations.at(i));
        }
        if (distinct(places).size() > 1) {
            client = candidate;
            place = places.first();
            break;
        }
    }
    ASSERT_FALSE(client.isEmpty()) << "the demo data has a client with two delivery places";
    // The report shows the description of a location while --pick takes its number, so the number
    // is read from the demo database.
    QString number;
    {
        // The inner block destroys the query and the connection object before removeDatabase,
        // which Qt requires; otherwise it warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"locais"_s);
        db.setDatabaseName(qEnvironmentVariable("OMV_TEST_DB"));
        // Read-only, so the lookup cannot change the demo database, and a wrong path fails to open
        // instead of creating a file. Options take effect when set before open().
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        query.prepare(u"SELECT NRLOCALENTRCLIENTE FROM LOCALENTRCLIENTE WHERE CDCLIENTE = :C "
                      u"AND DSLOCALENTRCLIENTE = :D"_s);
        query.bindValue(u":C"_s, client);
        query.bindValue(u":D"_s, place);
        ASSERT_TRUE(query.exec() && query.next());
        number = query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(u"locais"_s);

    QStringList picked;
    // Both list radios are switched on, since a pick is refused while the radio of its list is
    // off.
    const QStringList only = clientsOfRun(
        valid + QStringList{u"--set"_s, u"rbtLCliente=true"_s, u"--set"_s,
                            u"rbtListaLocalEntrCli=true"_s, u"--pick"_s,
                            u"sbtCliente="_s + client, u"--pick"_s,
                            u"btpLocalEntrega="_s + number},
        u"local"_s, &picked);
    ASSERT_FALSE(only.isEmpty());
    EXPECT_EQ(distinct(only), QStringList{client});
    // The client alone has at least two places, so a single one here shows that the location pick
    // took effect and not just the client pick.
    EXPECT_EQ(distinct(picked), QStringList{place});
}

// A password file others may read is accepted with a warning, which a run from cron must see on
// standard error (no box reaches anyone there).
TEST_F(BatchRunTest, APasswordFileOthersMayReadIsWarnedAboutOnStandardError)
{
    const QString passwordFile = settings.folder() + u"/senha"_s;
    QFile password(passwordFile);
    ASSERT_TRUE(password.open(QIODevice::WriteOnly));
    password.write("segredo\n");
    password.close();
    // Read permission for others is the condition the warning is about.
    ASSERT_TRUE(password.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    settings.set({{u"database/driver"_s, u"QPSQL"_s},
                  {u"database/host"_s, u"127.0.0.1"_s},
                  {u"database/port"_s, 1}, // nobody listens there: the run then fails
                  {u"database/name"_s, u"omv"_s},
                  {u"database/user"_s, u"omv"_s},
                  {u"database/passwordFile"_s, passwordFile}});
    const HostRun run = batch({u"--report"_s, u"Resumo por vendedor"_s, u"--save-as"_s,
                               settings.folder() + u"/r.csv"_s});
    // The run still fails, but because of the connection: the warning does not replace the error
    // or stop the attempt.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.contains(u"O arquivo de senha %1 pode ser lido por outros usuários"_s
                                               .arg(passwordFile)))
        << run.standardError.toStdString();
    // The warning names the file and must not quote its content.
    EXPECT_FALSE(run.standardError.contains(u"segredo"_s));
}

// The same demo data on SQLite and on PostgreSQL (through PgBouncer when OMV_PG_PORT names
// one): the batch mode validates the filters on the host's connection and reads the report on its
// own, and writes the same rows from both.
TEST_F(BatchRunTest, WritesTheSameReportFromPostgresAsFromSqlite)
{
    DemoDatabases demo{500, 3000}; // every product code the filters name
    demo.build();
    ASSERT_TRUE(demo.sqliteError.isEmpty()) << demo.sqliteError.toStdString();
    // A server that is not available is kept apart from a build that went wrong: the first may
    // skip the test, the second fails it.
    if (!demo.postgresSkip.isEmpty())
        OMV_SKIP_OR_FAIL(demo.postgresSkip);
    ASSERT_TRUE(demo.postgresError.isEmpty()) << demo.postgresError.toStdString();

    // Runs the same report on the given database and returns its rows. Both runs write to one file
    // name, so the old file is removed first; if the second run failed, the rows of the first
    // would otherwise be read again and compare as equal.
    const auto rowsFrom = [&](const TestSettingsFile::Values &database) {
        settings.set(database);
        const QString file = out(u"vendedores.csv"_s);
        QFile::remove(file);
        const HostRun run = batch(
            valid + QStringList{u"--report"_s, u"Resumo por vendedor"_s, u"--save-as"_s, file});
        EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
        return reporttest::readCsv(file);
    };
    const QList<QStringList> fromSqlite = rowsFrom(
        {{u"database/driver"_s, u"QSQLITE"_s}, {u"database/path"_s, demo.sqlite.databaseName}});
    const QList<QStringList> fromPostgres =
        rowsFrom({{u"database/driver"_s, u"QPSQL"_s},
                  {u"database/host"_s, demo.postgres.hostName},
                  {u"database/port"_s, demo.postgres.port},
                  {u"database/name"_s, demo.postgres.databaseName},
                  {u"database/user"_s, demo.postgres.userName},
                  {u"database/passwordFile"_s, qEnvironmentVariable("OMV_PG_PASSWORD_FILE")}});
    // The heading and at least two rows of data. Two empty reports would be equal too and prove
    // nothing.
    ASSERT_GT(fromSqlite.size(), 2);
    // Compares cell by cell as text and in order, so a difference in sorting, number format or
    // trailing blanks between the two databases fails as well.
    EXPECT_EQ(fromPostgres, fromSqlite);
}
