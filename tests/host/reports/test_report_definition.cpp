// Report definitions: the JSON format as the README documents it, the loader's errors (a result,
// never a throw), and the store that lists the definitions of a report code by title.
#include "support/TempFiles.h"

#include <reports/ReportDefinitionLoader.h>
#include <reports/ReportStore.h>
#include <vcl/TDateTime.h>

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The optional keys are set in some entries and left out in others, so one text shows both the
// written value and the default. Only the first parameter has a type, only NRPEDIDO and VRTOTAL
// have a format, and CDCLIENTE has no format, align or fontWeight. The test below reaches entries
// by index, so reordering them here changes what it checks.
const QByteArray example = R"({
  "title": "Pedidos por cliente",
  "page": {"size": "Letter", "orientation": "landscape",
           "margins": {"left": 15, "top": 12, "right": 15, "bottom": 12}},
  "queries": [
    {"name": "pedidos",
     "sql": "SELECT CDCLIENTE, NRPEDIDO, VRTOTAL FROM V WHERE CDFILIAL = :P_CDFILIAL",
     "sqlByDriver": {"QPSQL": "SELECT CDCLIENTE, NRPEDIDO, VRTOTAL FROM V2 WHERE CDFILIAL = :P_CDFILIAL"},
     "parameters": [{"name": "P_CDFILIAL", "type": "string"}, {"name": "P_ORDEM"}]}
  ],
  "columns": [
    {"field": "CDCLIENTE", "caption": "Cliente", "width": 40},
    {"field": "NRPEDIDO", "caption": "Pedido", "width": 20, "format": "integer", "fontWeight": "normal"},
    {"field": "VRTOTAL", "caption": "Valor", "width": 25, "format": "number:2", "align": "center",
     "fontWeight": "bold"}
  ],
  "groups": [{"field": "CDCLIENTE", "header": "Cliente {CDCLIENTE}", "footer": "Total",
              "subtotals": ["VRTOTAL"]}],
  "totals": ["VRTOTAL", "NRPEDIDO"]
})";

} // namespace

TEST(ReportDefinition, ReadsEveryPartOfTheFormat)
{
    // The text is parsed straight from memory; the name is only what errors would cite, and no
    // such file is written.
    const ReportLoadResult r = parseReportDefinition(example, u"x.json"_s);
    ASSERT_TRUE(r.ok()) << r.error.message.toStdString();
    const ReportDefinition &d = r.definition;
    EXPECT_EQ(d.title, u"Pedidos por cliente"_s);
    EXPECT_EQ(d.page.size, ReportPage::Size::Letter);
    EXPECT_TRUE(d.page.landscape);
    EXPECT_EQ(d.page.margins, QMarginsF(15, 12, 15, 12));
    ASSERT_EQ(d.queries.size(), 1);
    EXPECT_EQ(d.queries[0].name, u"pedidos"_s);
    // A driver with an entry in "sqlByDriver" gets that statement, which reads V2; another driver
    // falls back to "sql", which reads V.
    EXPECT_TRUE(d.queries[0].statementFor(u"QPSQL"_s).contains(u"V2"_s));
    EXPECT_FALSE(d.queries[0].statementFor(u"QSQLITE"_s).contains(u"V2"_s));
    ASSERT_EQ(d.queries[0].parameters.size(), 2);
    EXPECT_EQ(d.queries[0].parameters[0].dataType, ftString);
    // P_ORDEM declares no type, which is accepted and kept as ftUnknown.
    EXPECT_EQ(d.queries[0].parameters[1].dataType, ftUnknown);
    ASSERT_EQ(d.columns.size(), 3);
    // The alignment has three sources: no format gives left, a numeric format gives right, and a
    // written "align" wins over both, as VRTOTAL shows by being a number that is centred.
    EXPECT_EQ(d.columns[0].align, ReportAlign::Left);
    EXPECT_EQ(d.columns[1].align, ReportAlign::Right) << "numbers align right by default";
    EXPECT_EQ(d.columns[2].align, ReportAlign::Center);
    EXPECT_EQ(d.columns[2].format.kind, ReportFormat::Kind::Number);
    // The digits after the colon in "number:2" become the decimals.
    EXPECT_EQ(d.columns[2].format.decimals, 2);
    EXPECT_EQ(d.columns[0].fontWeight, ReportFontWeight::Normal) << "normal by default";
    EXPECT_EQ(d.columns[1].fontWeight, ReportFontWeight::Normal);
    EXPECT_EQ(d.columns[2].fontWeight, ReportFontWeight::Bold);
    ASSERT_EQ(d.groups.size(), 1);
    EXPECT_EQ(d.groups[0].subtotals, QStringList{u"VRTOTAL"_s});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments;
    // the one-item list above needs none.
    EXPECT_EQ(d.totals, (QStringList{u"VRTOTAL"_s, u"NRPEDIDO"_s}));
}

// One text the loader must refuse, with the error expected. Every case but the syntax error leaves
// the line at 0, which means it is not checked.
struct BadDefinition
{
    // Becomes part of the test's name, so it must be unique in the list and made of letters,
    // digits or underscores.
    const char *name;
    QByteArray json;
    ReportError::Code code;
    const char16_t *mentions; // a piece of the message
    int line = 0;
};

// GoogleTest finds this by the argument's type and uses it to show the parameter. Without it a
// failure would print the raw bytes of the struct.
void PrintTo(const BadDefinition &c, std::ostream *os)
{
    *os << c.name;
}

// Empty on purpose: it only ties the parameter type to the TEST_P body and to the list of cases,
// which must all use this same name.
class ReportDefinitionErrors : public ::testing::TestWithParam<BadDefinition>
{
};

TEST_P(ReportDefinitionErrors, SaysWhatIsWrongWithoutThrowing)
{
    const BadDefinition &c = GetParam();
    // The path does not exist and need not: the bytes are given directly, and the path must come
    // back unchanged in the error's file and inside its message.
    const ReportLoadResult r = parseReportDefinition(c.json, u"/r/Omv072/a.json"_s);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error.code, c.code);
    EXPECT_EQ(r.error.file, u"/r/Omv072/a.json"_s);
    EXPECT_TRUE(r.error.message.contains(QString::fromUtf16(c.mentions)))
        << r.error.message.toStdString();
    EXPECT_TRUE(r.error.message.contains(u"/r/Omv072/a.json"_s));
    // Only a case that states a line has it compared; faults in the content of valid JSON are
    // located by a path such as columns[1] instead.
    if (c.line) {
        EXPECT_EQ(r.error.line, c.line);
    }
}

// The end of a definition, without its opening brace or title. A user puts "{" and any other
// members, each followed by a comma, before it and "}" after it. Column A has no format, which
// makes it a text column; the case that totals it relies on that.
const QByteArray minimalTail =
    R"("queries": [{"sql": "SELECT 1 AS A"}], "columns": [{"field": "A"}])";

INSTANTIATE_TEST_SUITE_P(
    Loader, ReportDefinitionErrors,
    ::testing::Values(
        BadDefinition{"SyntaxErrorWithLine", "{\n\"title\": \"x\",\n  oops\n}",
                      ReportError::Code::SyntaxError, u"linha 3", 3},
        BadDefinition{"NotAnObject", "[1, 2]", ReportError::Code::InvalidDefinition, u"objeto"},
        BadDefinition{"NoTitle", "{" + minimalTail + "}", ReportError::Code::InvalidDefinition,
                      u"\"title\""},
        BadDefinition{"NoQueries", R"({"title": "x", "columns": [{"field": "A"}]})",
                      ReportError::Code::InvalidDefinition, u"\"queries\""},
        BadDefinition{"QueryWithoutSql",
                      R"({"title": "x", "queries": [{"name": "q"}], "columns": [{"field": "A"}]})",
                      ReportError::Code::InvalidDefinition, u"queries[0]: falta \"sql\""},
        BadDefinition{"UnknownParameterType",
                      R"({"title": "x", "queries": [{"sql": "S", "parameters": [{"name": "P_X", "type": "blob"}]}], "columns": [{"field": "A"}]})",
                      ReportError::Code::InvalidDefinition, u"blob"},
        BadDefinition{"ParameterNameNotAnIdentifier",
                      R"({"title": "x", "queries": [{"sql": "S", "parameters": [{"name": "P X"}]}], "columns": [{"field": "A"}]})",
                      ReportError::Code::InvalidDefinition, u"P X"},
        BadDefinition{"UnknownPageSize", R"({"title": "x", "page": {"size": "A3"}, )" +
                                             minimalTail + "}",
                      ReportError::Code::InvalidDefinition, u"A3"},
        BadDefinition{"UnknownFormat",
                      R"({"title": "x", "queries": [{"sql": "S"}], "columns": [{"field": "A", "format": "money"}]})",
                      ReportError::Code::InvalidDefinition, u"money"},
        BadDefinition{"UnknownFontWeight",
                      R"({"title": "x", "queries": [{"sql": "S"}], "columns": [{"field": "A"}, {"field": "B", "fontWeight": "heavy"}]})",
                      ReportError::Code::InvalidDefinition,
                      u"columns[1] (\"B\"): \"fontWeight\" deve ser \"normal\" ou \"bold\", não \"heavy\""},
        BadDefinition{"FontWeightNotAText",
                      R"({"title": "x", "queries": [{"sql": "S"}], "columns": [{"field": "A", "fontWeight": 700}]})",
                      ReportError::Code::InvalidDefinition,
                      u"columns[0]: \"fontWeight\" deve ser um texto"},
        BadDefinition{"TotalOfTextColumn", R"({"title": "x", "totals": ["A"], )" + minimalTail +
                                               "}",
                      ReportError::Code::InvalidDefinition, u"formato numérico"},
        BadDefinition{"ValueNotOfTheParametersType",
                      R"({"title": "x", "queries": [{"sql": "S", "parameters": [{"name": "P_ORDEM", "type": "integer", "value": "2"}]}], "columns": [{"field": "A"}]})",
                      ReportError::Code::InvalidDefinition,
                      u"queries[0].parameters[0]: o \"value\" do parâmetro 'P_ORDEM' deve ser um "
                      u"número inteiro"},
        BadDefinition{"FractionForAnInteger",
                      R"({"title": "x", "queries": [{"sql": "S", "parameters": [{"name": "P_N", "type": "smallint", "value": 1.5}]}], "columns": [{"field": "A"}]})",
                      ReportError::Code::InvalidDefinition, u"'P_N'"},
        BadDefinition{"DateNotInIsoForm",
                      R"({"title": "x", "queries": [{"sql": "S", "parameters": [{"name": "P_DE", "type": "date", "value": "31/12/2024"}]}], "columns": [{"field": "A"}]})",
                      ReportError::Code::InvalidDefinition,
                      u"o \"value\" do parâmetro 'P_DE' deve ser uma data \"AAAA-MM-DD\""},
        BadDefinition{"ImpossibleDateTime",
                      R"({"title": "x", "queries": [{"sql": "S", "parameters": [{"name": "P_ATE", "type": "datetime", "value": "2024-02-30T10:00:00"}]}], "columns": [{"field": "A"}]})",
                      ReportError::Code::InvalidDefinition, u"'P_ATE'"},
        BadDefinition{"NumberForAText",
                      R"({"title": "x", "queries": [{"sql": "S", "parameters": [{"name": "P_CDFILIAL", "type": "string", "value": 1}]}], "columns": [{"field": "A"}]})",
                      ReportError::Code::InvalidDefinition,
                      u"o \"value\" do parâmetro 'P_CDFILIAL' deve ser um texto"},
        BadDefinition{"NullValue",
                      R"({"title": "x", "queries": [{"sql": "S", "parameters": [{"name": "P_X", "value": null}]}], "columns": [{"field": "A"}]})",
                      ReportError::Code::InvalidDefinition, u"'P_X'"},
        BadDefinition{"SubtotalOfMissingColumn",
                      R"({"title": "x", "groups": [{"field": "A", "subtotals": ["B"]}], )" +
                          minimalTail + "}",
                      ReportError::Code::InvalidDefinition, u"\"B\" não é uma das colunas"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReportDefinition, MissingAndUnreadableFilesAreErrors)
{
    TempFiles files;
    const ReportLoadResult missing = loadReportDefinition(files.dir.filePath(u"none.json"_s));
    EXPECT_EQ(missing.error.code, ReportError::Code::FileNotFound);

    // A folder under a definition's name cannot be read as one, whoever runs the test.
    QDir(files.dir.path()).mkpath(u"folder.json"_s);
    // The path exists, so the answer must differ from the one for a missing file.
    const ReportLoadResult unreadable = loadReportDefinition(files.dir.filePath(u"folder.json"_s));
    EXPECT_EQ(unreadable.error.code, ReportError::Code::FileUnreadable);
}

TEST(ReportStore, ListsTheDefinitionsOfTheCodeByTitle)
{
    TempFiles files;
    // The return type is written out because, with Qt's string builder enabled, a deduced type
    // would be an unevaluated concatenation referring to temporaries that are gone after the
    // return.
    const auto titled = [](const char *title) -> QByteArray {
        return QByteArray(R"({"title": ")") + title + R"(", )" + minimalTail + "}";
    };
    QDir(files.dir.path()).mkpath(u"Omv072"_s);
    // A second folder beside the first, under the same root: its definition must stay out of the
    // list of Omv072.
    QDir(files.dir.path()).mkpath(u"Outro"_s);
    files.write(u"Omv072/b.json"_s, titled("Resumo por vendedor"));
    files.write(u"Omv072/a.json"_s, titled("Pedidos por data de entrega"));
    files.write(u"Omv072/c.json"_s, titled("Análise de pedidos"));
    files.write(u"Omv072/broken.json"_s, "{ not json");
    files.write(u"Omv072/notes.txt"_s, "not a definition");
    files.write(u"Outro/x.json"_s, titled("De outra tela"));

    const ReportStore store(files.dir.path(), u"Omv072"_s);
    QStringList titles;
    for (const StoredReport &r : store.list())
        titles.append(r.title);
    // The list is sorted by title, not by file: by file it would begin with a.json, "Pedidos por
    // data de entrega". A definition that does not parse is still listed, with its file name as
    // title, and so falls between "Análise" and "Pedidos". The .txt file and the other folder's
    // definition are absent.
    EXPECT_EQ(titles, (QStringList{u"Análise de pedidos"_s, u"broken.json"_s,
                                   u"Pedidos por data de entrega"_s, u"Resumo por vendedor"_s}));

    // What the list shows is what load accepts, so a broken entry can be chosen too and then gives
    // the reason it fails. A title that exists only under another code is simply not found.
    EXPECT_TRUE(store.load(u"Resumo por vendedor"_s).ok());
    EXPECT_EQ(store.load(u"broken.json"_s).error.code, ReportError::Code::SyntaxError);
    EXPECT_EQ(store.load(u"De outra tela"_s).error.code, ReportError::Code::FileNotFound);
}

TEST(ReportStore, CreatesADefinitionThatLoadsUnderItsTitle)
{
    TempFiles files;
    const ReportStore store(files.dir.path(), u"Omv072"_s);
    QString error;
    // create returns the path of the new file, or an empty string with the reason in error.
    const QString first = store.create(u"Relação de filiais"_s, &error);
    const QString second = store.create(u"Relação de filiais"_s, &error);
    ASSERT_FALSE(first.isEmpty()) << error.toStdString();
    EXPECT_NE(first, second) << "a second definition of the same title gets a file of its own";
    // The file name is the title in lower case, with accents dropped and spaces turned into
    // hyphens: "Relação de filiais" gives "relacao-de-filiais".
    EXPECT_TRUE(first.endsWith(u"/Omv072/relacao-de-filiais.json"_s)) << first.toStdString();
    // What create writes must already be a complete definition that the loader accepts, not just a
    // title.
    EXPECT_TRUE(loadReportDefinition(first).ok());
    EXPECT_EQ(store.list().size(), 2);
}

// A declared parameter's own value, read as its type, in the form the parameter holds it.
struct OwnValue
{
    const char *name;
    const char *type; // empty: none declared
    // Pasted into the definition as it stands, so a text carries its own JSON quotes.
    QByteArray json;
    // Its type counts as much as its value: an int expected here does not match a qint64 read.
    QVariant expected;
};

void PrintTo(const OwnValue &c, std::ostream *os)
{
    *os << c.name;
}

class ParameterOwnValues : public ::testing::TestWithParam<OwnValue>
{
};

TEST_P(ParameterOwnValues, AreReadAsTheParametersType)
{
    const OwnValue &c = GetParam();
    // The object is left open here: the type may still be added, and the closing brace comes with
    // the text that follows it below. The case "Integer" ends up as {"name": "P_X", "value": 2,
    // "type": "integer"}.
    QByteArray declaration = R"({"name": "P_X", "value": )" + c.json;
    // Without a type the key is left out altogether, not written as an empty text.
    if (*c.type)
        declaration += R"(, "type": ")" + QByteArray(c.type) + '"';
    const ReportLoadResult r = parseReportDefinition(
        R"({"title": "x", "queries": [{"sql": "S", "parameters": [)" + declaration +
            R"(}]}], "columns": [{"field": "A"}]})",
        u"x.json"_s);
    ASSERT_TRUE(r.ok()) << r.error.message.toStdString();
    const QVariant value = r.definition.queries[0].parameters[0].value;
    // Checked apart from the value because QVariant compares numbers across types: an int 2 and a
    // qint64 2 would count as equal.
    EXPECT_EQ(value.metaType(), c.expected.metaType()) << value.typeName();
    // Dates are compared as QDateTime, so the result does not depend on how QVariant compares a
    // class that is not Qt's own.
    if (c.expected.metaType() == QMetaType::fromType<TDateTime>())
        EXPECT_EQ(value.value<TDateTime>().toDateTime(), c.expected.value<TDateTime>().toDateTime());
    else
        EXPECT_EQ(value, c.expected);
}

// 9007199254740992 is 2 to the 53rd, far beyond a 32-bit int, so it must arrive as a qint64 with
// every digit. 29 February 2024 exists, unlike the 30 February refused above. The commas around
// 0002 are part of the text and must survive. With no type declared, the JSON value decides: a
// text stays a text and 7 becomes an int.
INSTANTIATE_TEST_SUITE_P(
    Loader, ParameterOwnValues,
    ::testing::Values(
        OwnValue{"Text", "string", R"(",0002,")", QVariant(u",0002,"_s)},
        OwnValue{"EmptyText", "string", R"("")", QVariant(u""_s)},
        OwnValue{"Integer", "integer", "2", QVariant(2)},
        OwnValue{"LargeInteger", "largeint", "9007199254740992", QVariant(qint64(9007199254740992))},
        OwnValue{"Float", "float", "0.25", QVariant(0.25)},
        OwnValue{"Boolean", "boolean", "true", QVariant(true)},
        OwnValue{"Date", "date", R"("2024-02-29")",
                 QVariant::fromValue(TDateTime::fromDate(QDate(2024, 2, 29)))},
        OwnValue{"DateTime", "datetime", R"("2024-12-31T23:59:59")",
                 QVariant::fromValue(
                     TDateTime::fromDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))))},
        OwnValue{"NoTypeTakesTheValuesText", "", R"("T")", QVariant(u"T"_s)},
        OwnValue{"NoTypeTakesTheValuesNumber", "", "7", QVariant(7)}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// A broken text and the opening words of its message. Unlike BadDefinition, which accepts its
// piece anywhere in the message, this fixes the position.
struct MessageStart
{
    const char *name;
    QByteArray json;
    const char16_t *start; // what the message begins with: the reason, never the file
};

// Kept in the same unnamed namespace as its type, since that is where GoogleTest's lookup by
// argument type searches.
void PrintTo(const MessageStart &c, std::ostream *os)
{
    *os << c.name;
}

class BrokenDefinitionMessage : public ::testing::TestWithParam<MessageStart>
{
};

} // namespace

TEST_P(BrokenDefinitionMessage, StartsWithTheReasonAndNamesTheFile)
{
    const ReportLoadResult r = parseReportDefinition(GetParam().json, u"/r/Omv072/a.json"_s);
    ASSERT_FALSE(r.ok());
    // The two checks fix both ends of the message, reason first and file last in parentheses; what
    // stands between them, such as the parser's own detail, is free.
    EXPECT_TRUE(r.error.message.startsWith(QString::fromUtf16(GetParam().start)))
        << r.error.message.toStdString();
    EXPECT_TRUE(r.error.message.endsWith(u"(definição de relatório '/r/Omv072/a.json')."_s))
        << r.error.message.toStdString();
}

// The unclosed object runs out on its second line, so that line is reported. In the raw strings,
// \n and \t reach the loader as JSON escapes, and it must judge the title after decoding them. The
// line separator U+2028 is given as its three UTF-8 bytes in an ordinary string, because a raw one
// would not turn \x into bytes. All three title cases share one message.
INSTANTIATE_TEST_SUITE_P(
    Loader, BrokenDefinitionMessage,
    ::testing::Values(
        MessageStart{"BrokenJson", "{\n\"title\": \"x\",\n  oops\n}",
                     u"JSON inválido na linha 3: "},
        MessageStart{"UnclosedObject", "{\n\"title\": \"x\"", u"JSON inválido na linha 2: "},
        MessageStart{"MissingTitle", "{" + minimalTail + "}", u"Falta \"title\""},
        MessageStart{
            "BadColumn",
            R"({"title": "x", "queries": [{"sql": "S"}], "columns": [{"field": "A", "format": "moeda"}]})",
            u"columns[0]: formato desconhecido \"moeda\""},
        MessageStart{"TitleWithLineBreak",
                     R"({"title": "Pedidos\npor cliente", )" + minimalTail + "}",
                     u"O título não pode ter quebra de linha"},
        MessageStart{"TitleWithTab", R"({"title": "Pedidos\tpor cliente", )" + minimalTail + "}",
                     u"O título não pode ter quebra de linha"},
        MessageStart{"TitleWithLineSeparator",
                     "{\"title\": \"Pedidos\xE2\x80\xA8por cliente\", " + minimalTail + "}",
                     u"O título não pode ter quebra de linha"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReportStore, DefinitionsSharingATitleAreListedWithTheirFilesAndChosenByThem)
{
    TempFiles files;
    const auto titled = [](const char *title) -> QByteArray {
        return QByteArray(R"({"title": ")") + title + R"(", )" + minimalTail + "}";
    };
    QDir(files.dir.path()).mkpath(u"Omv072"_s);
    files.write(u"Omv072/resumo.json"_s, titled("Resumo"));
    files.write(u"Omv072/resumo-copia.json"_s, titled("Resumo"));
    files.write(u"Omv072/outro.json"_s, titled("Outro"));
    const ReportStore store(files.dir.path(), u"Omv072"_s);

    QStringList labels;
    for (const StoredReport &r : store.list())
        labels.append(r.label);
    // Only titles that occur more than once get their file name added, so "Outro" stays bare. The
    // copy comes first because '-' precedes '.' in character order.
    EXPECT_EQ(labels, (QStringList{u"Outro"_s, u"Resumo (resumo-copia.json)"_s,
                                   u"Resumo (resumo.json)"_s}));

    // named takes either form: a label with its file picks one definition, while the bare title
    // returns all that share it.
    ASSERT_EQ(store.named(u"Resumo (resumo.json)"_s).size(), 1);
    EXPECT_TRUE(store.named(u"Resumo (resumo.json)"_s).first().file.endsWith(u"/resumo.json"_s));
    EXPECT_EQ(store.named(u"Resumo"_s).size(), 2);
    EXPECT_TRUE(store.load(u"Resumo (resumo-copia.json)"_s).ok());
    EXPECT_TRUE(store.load(u"Outro"_s).ok());

    const ReportLoadResult shared = store.load(u"Resumo"_s);
    // Faced with two candidates, load picks neither: it reports the ambiguity, with the count and
    // the file names the user can choose by.
    EXPECT_EQ(shared.error.code, ReportError::Code::AmbiguousTitle);
    EXPECT_TRUE(shared.error.message.startsWith(u"Há 2 relatórios com o título \"Resumo\""_s))
        << shared.error.message.toStdString();
    // Either order of the two names will do; only their presence is required.
    EXPECT_TRUE(shared.error.message.contains(u"'resumo.json', 'resumo-copia.json'"_s) ||
                shared.error.message.contains(u"'resumo-copia.json', 'resumo.json'"_s))
        << shared.error.message.toStdString();
}

TEST(ReportStore, AVeryLongTitleGetsAShortenedFileAndATitleWithALineBreakNone)
{
    TempFiles files;
    const ReportStore store(files.dir.path(), u"Omv072"_s);
    QString error;
    // 31 characters repeated 40 times make 1240, well beyond the 255 bytes that common file
    // systems allow in a name. The last repetition leaves a space at the end.
    const QString longTitle = QString(u"Relação de pedidos por cliente "_s).repeated(40);
    const QString first = store.create(longTitle, &error);
    const QString second = store.create(longTitle, &error);
    ASSERT_FALSE(first.isEmpty()) << error.toStdString();
    ASSERT_FALSE(second.isEmpty()) << error.toStdString();
    // Both titles shorten to the same beginning, so the part that tells the files apart must
    // survive the shortening.
    EXPECT_NE(first, second);
    // At most 223 bytes, counted as the file system stores them and not in characters. The second
    // name is the one measured, as it also has to be told apart from the first.
    EXPECT_LE(QFile::encodeName(QFileInfo(second).fileName()).size(), 255 - 32)
        << "room left for what is added to the name";
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(u"relacao-de-pedidos-por-cliente-"_s));
    // Only the file name is shortened: the title inside the file stays whole, except for the space
    // trimmed from its end.
    EXPECT_EQ(loadReportDefinition(first).definition.title, longTitle.trimmed());

    // create refuses the title with the same opening words as the loader, so it cannot write a
    // file that would fail to load for that reason.
    EXPECT_TRUE(store.create(u"Pedidos\npor cliente"_s, &error).isEmpty());
    EXPECT_TRUE(error.startsWith(u"O título não pode ter quebra de linha"_s))
        << error.toStdString();
    EXPECT_EQ(store.list().size(), 2) << "nothing written for the refused title";
}
