// Report titles and definitions on the real screen: definitions that share a title are both
// listed, told apart by their files, and each runs as itself; a broken definition's message starts
// with its reason and names the file; the designer refuses a title with a line break; and a
// grouped demo report's CSV carries the fields of its groups on every row.
#include "support/ReportRuns.h"
#include "support/ReportScreenFixture.h"

#include <general/TdtmDBGeral.h>
#include <components/ElidedLabel.h>
#include <reportui/ReportDesignerWindow.h>
#include <reports/ReportDesignerDocument.h>
#include <vcl/TADOConnection.h>
#include <vcl/TSpeedButton.h>

#include <QLabel>
#include <QLineEdit>
#include <QSet>

using namespace Qt::StringLiterals;
using namespace reporttest;

namespace {

// The definitions are JSON files in the Omv072 folder below reports. Tests edit those files with
// writeVariant, act through the screen's own list and buttons, then check the list, the CSV that
// was written or the message that recorder caught.
class ReportTitlesTest : public ReportScreenFixture
{
protected:
    QString definitionFile(const QString &name) const
    {
        return reports.filePath(u"Omv072/"_s + name);
    }
    // The demo definition of that file with some text changed, written under another name.
    void writeVariant(const QString &from, const QString &to, const QString &text,
                      const QString &replacement)
    {
        // The whole text is read before the target is opened with Truncate. That order lets from
        // and to name the same file, as the broken-definition cases do; truncating first would
        // leave nothing to read.
        QFile in(definitionFile(from));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QString json = QString::fromUtf8(in.readAll());
        // Without this check, a text no longer present in the demo file would leave the definition
        // unchanged, and the test would go on with a variant that varies nothing. A failed ASSERT
        // here leaves only this helper: the test is marked as failed, but its body continues.
        ASSERT_TRUE(json.contains(text)) << text.toStdString();
        // Replaces each occurrence, not just the first.
        json.replace(text, replacement);
        QFile out(definitionFile(to));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The bytes reach the disk when out is destroyed at the end of the helper, so a caller can
        // load the file as soon as the call returns.
        out.write(json.toUtf8());
    }
    QStringList listed() const
    {
        QStringList labels;
        for (int i = 0; i < screen->cbbReportNames->count(); ++i)
            labels.append(screen->cbbReportNames->itemText(i));
        return labels;
    }
    // File and format are handed over before the click, so the button's handler finds them already
    // set. The result is read as soon as the click returns and is given back as a copy, so a later
    // run in the same test does not alter it.
    ReportRunResult saveCsv(const QString &file)
    {
        screen->reportActions()->setSaveTarget(file, ReportFileFormat::Csv);
        QTest::mouseClick(screen->sbtSalvarComo, Qt::LeftButton);
        return screen->reportActions()->lastResult();
    }
};

// One way of spoiling the definition. The text in from must occur in the file, or writeVariant
// fails; name becomes the test's suffix, so it must be unique and made of letters and digits.
struct BrokenCase
{
    const char *name;
    QString from; // text of the demo definition "resumo-por-vendedor.json"
    QString to;
    // Only the beginning of the message is compared, so the wording after it may change freely. It
    // points to a string literal, which outlives the test.
    const char16_t *start;
};

// GoogleTest finds this by argument lookup and prints the case's name in its output; without it
// the struct would appear as raw bytes.
void PrintTo(const BrokenCase &c, std::ostream *os)
{
    *os << c.name;
}

class BrokenDefinitionOnScreen : public ReportTitlesTest,
                                 public ::testing::WithParamInterface<BrokenCase>
{
};

} // namespace

TEST_F(ReportTitlesTest, DefinitionsSharingATitleAreBothListedAndEachRunsAsItself)
{
    // Only a column caption changes. The title stays equal, which forces the list to tell the two
    // apart, and the caption later shows which file was run.
    writeVariant(u"resumo-por-vendedor.json"_s, u"resumo-copia.json"_s,
                 u"\"caption\": \"Vendedor\""_s, u"\"caption\": \"Vendedor da cópia\""_s);
    // The copy was written after the screen was built, so the list has to be filled again before
    // it can show it.
    screen->reportActions()->listReports();
    // Order and labels are both fixed here: only the shared title gets its file name in brackets,
    // and a title that occurs once stays bare.
    EXPECT_EQ(listed(),
              (QStringList{u"Pedidos por cliente (analítico)"_s, u"Pedidos por data de entrega"_s,
                           u"Resumo por vendedor (resumo-copia.json)"_s,
                           u"Resumo por vendedor (resumo-por-vendedor.json)"_s,
                           u"Vendas por mês"_s}));

    choose(u"Resumo por vendedor (resumo-copia.json)"_s);
    const QString copy = out.filePath(u"copia.csv"_s);
    ASSERT_TRUE(saveCsv(copy).ok) << recorder.lastText().toStdString();
    // value(0) is the header row. If nothing could be read it gives an empty list, so the check
    // fails instead of indexing out of range.
    EXPECT_TRUE(readCsv(copy).value(0).contains(u"Vendedor da cópia"_s));

    choose(u"Resumo por vendedor (resumo-por-vendedor.json)"_s);
    const QString original = out.filePath(u"original.csv"_s);
    ASSERT_TRUE(saveCsv(original).ok) << recorder.lastText().toStdString();
    // contains compares whole cells, so "Vendedor da cópia" would not satisfy a search for
    // "Vendedor". This pair of checks therefore separates the two definitions.
    EXPECT_TRUE(readCsv(original).value(0).contains(u"Vendedor"_s));
    EXPECT_FALSE(readCsv(original).value(0).contains(u"Vendedor da cópia"_s));
}

TEST_P(BrokenDefinitionOnScreen, TheMessageStartsWithTheReasonAndNamesTheFile)
{
    // The report is chosen while its file is still whole and is overwritten in place afterwards,
    // so the fault is met by the run and not by filling the list.
    choose(u"Resumo por vendedor"_s);
    writeVariant(u"resumo-por-vendedor.json"_s, u"resumo-por-vendedor.json"_s, GetParam().from,
                 GetParam().to);
    const QString target = out.filePath(u"x.csv"_s);
    screen->reportActions()->setSaveTarget(target, ReportFileFormat::Csv);
    QTest::mouseClick(screen->sbtSalvarComo, Qt::LeftButton);
    // An ASSERT, because the lines below index the first message; it also rules out a second
    // message for the same fault.
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].kind, TMsgKind::Error);
    const QString text = recorder.messages[0].text;
    EXPECT_TRUE(text.startsWith(QString::fromUtf16(GetParam().start))) << text.toStdString();
    EXPECT_TRUE(text.contains(definitionFile(u"resumo-por-vendedor.json"_s))) << text.toStdString();
    EXPECT_FALSE(QFile::exists(target));
}

// Each case stops at a different check. "[oops" is not JSON at all; MissingTitle removes the comma
// along with the pair, so what remains still parses; "inteiro" is valid JSON but not a known
// format. In the last case \\n writes a backslash and an n, which the JSON reader turns into a
// line break; a raw line break would end as a JSON error instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDefinitionOnScreen,
    ::testing::Values(BrokenCase{"BrokenJson", u"\"columns\": ["_s, u"\"columns\": [oops"_s,
                                 u"JSON inválido na linha "},
                      BrokenCase{"MissingTitle", u"\"title\": \"Resumo por vendedor\","_s, u""_s,
                                 u"Falta \"title\""},
                      BrokenCase{"BadColumn", u"\"format\": \"integer\""_s,
                                 u"\"format\": \"inteiro\""_s, u"columns["},
                      BrokenCase{"TitleWithLineBreak", u"\"title\": \"Resumo por vendedor\""_s,
                                 u"\"title\": \"Resumo por\\nvendedor\""_s,
                                 u"O título não pode ter quebra de linha"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReportTitlesTest, TheDesignerRefusesATitleWithALineBreak)
{
    choose(u"Resumo por vendedor"_s);
    QTest::mouseClick(screen->sbtReportEdit, Qt::LeftButton);
    auto *designer = screen->findChild<ReportDesignerWindow *>();
    ASSERT_NE(designer, nullptr) << recorder.lastText().toStdString();
    auto *title = designer->findChild<QLineEdit *>(u"edtTitulo"_s);
    ASSERT_NE(title, nullptr);
    // A pasted line break (a line edit takes one from code and from the clipboard).
    title->setFocus();
    title->setText(u"Resumo\npor vendedor"_s);
    // setText does not emit this signal, so it is emitted by hand, as when the user leaves the
    // field. The refusal must restore both the document and the text shown.
    emit title->editingFinished();
    EXPECT_EQ(designer->document().title(), u"Resumo por vendedor"_s);
    EXPECT_EQ(title->text(), u"Resumo por vendedor"_s);
    EXPECT_TRUE(designer->statusLabel()->text().startsWith(u"O título não pode ter quebra"_s))
        << designer->statusLabel()->text().toStdString();

    // Counted before the save, so that a file created in spite of the refusal shows up as a
    // difference.
    const int files = QDir(reports.filePath(u"Omv072"_s)).entryList({u"*.json"_s}).size();
    // Replaces the prompt, so no dialog waits for input. It returns a value, meaning the user
    // confirmed, so saveAs returns false because of the title and not because of a cancel. The
    // title has a tab, which gets the same refusal as a line break.
    designer->prompts.askText = [](const QString &, const QString &, const QString &) {
        return std::optional<QString>(u"Cópia\tcom tabulação"_s);
    };
    EXPECT_FALSE(designer->saveAs());
    EXPECT_TRUE(designer->statusLabel()->text().startsWith(u"O título não pode ter quebra"_s))
        << designer->statusLabel()->text().toStdString();
    EXPECT_EQ(QDir(reports.filePath(u"Omv072"_s)).entryList({u"*.json"_s}).size(), files);
}

TEST_F(ReportTitlesTest, AGroupedReportsCsvCarriesItsGroupsOnEveryRow)
{
    choose(u"Pedidos por cliente (analítico)"_s);
    const QString file = out.filePath(u"analitico.csv"_s);
    const ReportRunResult result = saveCsv(file);
    ASSERT_TRUE(result.ok) << result.error.toStdString() << recorder.lastText().toStdString();
    const QList<QStringList> rows = readCsv(file);
    // The one extra line is the header; a subtotal or total line would make the file longer than
    // the count of rows run.
    ASSERT_EQ(rows.size(), result.rows + 1) << "one line per item: no subtotal or total lines";
    ASSERT_GT(result.rows, 10);
    EXPECT_EQ(rows[0].mid(0, 3), (QStringList{u"Cliente"_s, u"Pedido"_s, u"Item"_s}));

    // Each row's client and order are those of its item in the database.
    QSet<QString> items;
    // Each item becomes one key, client|order|item|product, in the order of the CSV's first four
    // columns, so that a row can be looked up as a single string.
    for (const QStringList &row :
         select(dtmDBGeral()->adcGeral->Params(),
                u"SELECT P.CDCLIENTE, P.NRPEDIDO, I.NRITEMPEDIDO, PR.CDARVPROD FROM PEDIDO P "
                u"JOIN ITEMPEDIDO I ON I.CDFILIAL = P.CDFILIAL AND I.NRPEDIDO = P.NRPEDIDO "
                u"JOIN PRODUTO PR ON PR.CDPRODUTO = I.CDPRODUTO WHERE P.CDFILIAL = '0001'"_s))
        items.insert(row.join(u'|'));
    QSet<QString> clients;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        // Guards the reads below: a short row would give a shorter key, and an empty one has no
        // first cell.
        ASSERT_GE(row.size(), 4);
        // The check goes one way: each CSV row must exist in the database, while items that the
        // report's filters leave out do not matter.
        EXPECT_TRUE(items.contains(row.mid(0, 4).join(u'|'))) << row.join(u';').toStdString();
        clients.insert(row[0]);
    }
    // With a single client, the group's fields would never have to change from row to row, and the
    // check would say little about grouping.
    EXPECT_GT(clients.size(), 1);
}
