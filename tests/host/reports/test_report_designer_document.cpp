// The designer's document: edits with undo and redo, a save that keeps the version it replaces
// and what the designer does not show, "Salvar como" and delete; files read back by the engine's
// loader.
#include "support/TempFiles.h"

#include <reports/ReportDefinitionLoader.h>
#include <reports/ReportDesignerDocument.h>
#include <reports/ReportStore.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUndoStack>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Written by hand: a member of the author's own, a statement as lines, one per driver, a group,
// a parameter with a value of its own, font weights written out (the default one too) on two columns and left out on the first.
const QByteArray handWritten = R"({
  "title": "Vendas por cliente",
  "nota": {"autor": "Ana", "revisado": true},
  "queries": [{"name": "vendas",
               "sql": ["SELECT CDCLIENTE, NRPEDIDO, VRTOTAL", "  FROM PEDIDO", " WHERE CDFILIAL = :P_CDFILIAL"],
               "sqlByDriver": {"QPSQL": "SELECT CDCLIENTE, NRPEDIDO, VRTOTAL FROM PEDIDO WHERE CDFILIAL = :P_CDFILIAL"},
               "parameters": [{"name": "P_CDFILIAL", "type": "string", "value": "0001"}]}],
  "columns": [
    {"field": "CDCLIENTE", "caption": "Cliente", "width": 30, "cor": "azul"},
    {"field": "NRPEDIDO", "caption": "Pedido", "width": 20, "format": "integer", "fontWeight": "normal"},
    {"field": "VRTOTAL", "caption": "Valor", "width": 25, "format": "number:2", "fontWeight": "bold"}
  ],
  "groups": [{"field": "CDCLIENTE", "header": "Cliente {CDCLIENTE}", "subtotals": ["VRTOTAL"]}],
  "totals": ["VRTOTAL", "NRPEDIDO"]
})";

// A file that cannot be opened reads as empty, so a comparison with the expected content fails
// instead of stopping the run.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives each test a fresh temporary folder with the hand-written definition in it, already loaded
// into the document.
class DesignerDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QFile creates the file but not its folder, so the folder has to be there before the
        // open.
        QDir().mkpath(store.directory());
        file = QDir(store.directory()).filePath(u"vendas.json"_s);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(handWritten);
        // Closing flushes what was written; the load below opens the file anew and could otherwise
        // find it incomplete.
        out.close();
        ReportError error;
        ASSERT_TRUE(document.load(file, &error)) << error.message.toStdString();
    }

    // Must stay above the store, whose initializer uses its path: members are initialized in the
    // order they are declared.
    TempFiles files;
    ReportStore store{files.dir.path(), u"Omv072"_s};
    QString file;
    ReportDesignerDocument document;
};

} // namespace

// Runs a chain of edits, then undoes and redoes all of it, comparing the whole JSON at both ends.
// The column indexes refer to the order at the time of each call, so the edits cannot be
// rearranged freely.
TEST_F(DesignerDocument, EveryEditUndoesAndRedoesToTheSameDefinition)
{
    const QJsonObject original = document.json();
    document.setColumnProperty(0, u"caption"_s, u"Cód. cliente"_s);
    // The value column moves to the front, giving VRTOTAL, CDCLIENTE, NRPEDIDO. From here on,
    // index 1 is the customer and index 2 the order number.
    document.moveColumn(2, 0);
    document.setColumnWidth(1, 40, 7);
    // The same last argument, 7, as in the call before marks both as one drag, so they merge into
    // one undo step. 45.04 is rounded to 45.
    document.setColumnWidth(1, 45.04, 7); // one drag: one step
    // Renaming a column's field must carry over to the totals and the group's subtotals, which
    // refer to it by name.
    document.setColumnProperty(0, u"field"_s, u"VRLIQUIDO"_s);
    document.removeColumn(2);
    document.setQuerySql(0, u"SELECT CDCLIENTE, VRLIQUIDO\n  FROM PEDIDO"_s);
    const QJsonObject edited = document.json();
    // Seven calls but six steps: caption, move, width (two calls merged), field, removal and
    // statement.
    EXPECT_EQ(document.undoStack()->count(), 6);
    EXPECT_TRUE(document.isModified());

    const ReportDefinition d = document.definition().definition;
    ASSERT_EQ(d.columns.size(), 2);
    EXPECT_EQ(d.columns[0].field, u"VRLIQUIDO"_s);
    EXPECT_EQ(d.columns[1].caption, u"Cód. cliente"_s);
    EXPECT_EQ(d.columns[1].width, 45) << "widths are kept to a tenth of a millimetre";
    EXPECT_EQ(d.totals, QStringList{u"VRLIQUIDO"_s})
        << "the renamed field is summed under its new name; the removed one is no longer summed";
    EXPECT_EQ(d.groups[0].subtotals, QStringList{u"VRLIQUIDO"_s});
    EXPECT_TRUE(document.json()[u"queries"_s][0][u"sql"_s].isArray())
        << "a statement written as lines stays lines";

    while (document.undoStack()->canUndo())
        document.undoStack()->undo();
    EXPECT_EQ(document.json(), original);
    // Undoing back to the loaded state counts as unmodified, although the redo steps are still
    // there.
    EXPECT_FALSE(document.isModified());
    while (document.undoStack()->canRedo())
        document.undoStack()->redo();
    EXPECT_EQ(document.json(), edited);

    // After the redo the first column already has this field, so the call must not add a step.
    document.setColumnProperty(0, u"field"_s, u"VRLIQUIDO"_s);
    EXPECT_EQ(document.undoStack()->count(), 6) << "an edit that changes nothing is no step";
}

// Sets the weight on a column that had none and removes it from one that had it, then checks that
// undo restores the absence as well as the value.
TEST_F(DesignerDocument, FontWeightIsOneStepThatUndoesToTheFileAsItWas)
{
    const QJsonObject original = document.json();
    ASSERT_TRUE(document.definition().definition.columns[2].bold());
    document.setColumnProperty(0, u"fontWeight"_s, u"bold"_s);
    // Undefined stands for removing the member; a null would stay in the file as a value.
    document.setColumnProperty(2, u"fontWeight"_s, QJsonValue(QJsonValue::Undefined));
    EXPECT_EQ(document.undoStack()->count(), 2);
    const ReportDefinition edited = document.definition().definition;
    EXPECT_TRUE(edited.columns[0].bold());
    EXPECT_FALSE(edited.columns[2].bold()) << "without the member, the default: normal";
    EXPECT_FALSE(document.column(2).contains(u"fontWeight"_s));

    document.undoStack()->undo();
    EXPECT_EQ(document.column(2)[u"fontWeight"_s].toString(), u"bold"_s);
    document.undoStack()->undo();
    EXPECT_EQ(document.json(), original);
    EXPECT_FALSE(document.column(0).contains(u"fontWeight"_s)) << "nothing added by the undo";
    // Redoes only the first of the two edits, so the first column is bold again while the third
    // still has the weight from the file.
    document.undoStack()->redo();
    EXPECT_TRUE(document.definition().definition.columns[0].bold());
    EXPECT_EQ(document.column(2), original[u"columns"_s][2].toObject());
}

TEST_F(DesignerDocument, SaveKeepsWhatTheDesignerDoesNotShowAndThePreviousVersion)
{
    document.setColumnProperty(1, u"caption"_s, u"Nº do pedido"_s);
    QString error;
    ASSERT_TRUE(document.save(&error)) << error.toStdString();
    EXPECT_FALSE(document.isModified());
    // The previous version is the old file byte for byte, not the same definition written out
    // again.
    EXPECT_EQ(readAll(ReportDesignerDocument::previousVersionOf(file)), handWritten);

    const ReportLoadResult engine = loadReportDefinition(file);
    ASSERT_TRUE(engine.ok()) << engine.error.message.toStdString();
    EXPECT_EQ(engine.definition.columns[1].caption, u"Nº do pedido"_s);
    EXPECT_TRUE(engine.definition.queries[0].statementFor(u"QPSQL"_s).startsWith(u"SELECT"_s));

    ReportDesignerDocument reloaded;
    ASSERT_TRUE(reloaded.load(file, nullptr));
    EXPECT_EQ(reloaded.json(), document.json());
    // Builds the expected file from the original by applying the one edit. Qt's JSON values are
    // copies, so the changed column has to be put back into the array and the array into the
    // object.
    QJsonObject expected = QJsonDocument::fromJson(handWritten).object();
    QJsonArray columns = expected[u"columns"_s].toArray();
    QJsonObject second = columns[1].toObject();
    second[u"caption"_s] = u"Nº do pedido"_s;
    columns[1] = second;
    expected[u"columns"_s] = columns;
    // The hand-written file has no version, so the first save writes 1; the saves below then make
    // it 2 and 3.
    expected[u"version"_s] = 1;
    EXPECT_EQ(reloaded.json(), expected)
        << "only the edited member and the version differ from the hand-written";
    EXPECT_EQ(engine.definition.version, 1);

    // A second save keeps the first save as the previous version; after an undo the version
    // still goes forward.
    document.setTitle(u"Vendas"_s);
    ASSERT_TRUE(document.save(&error));
    EXPECT_EQ(loadReportDefinition(file).definition.version, 2);
    // Compared as parsed JSON: the file kept now is the first save, whose layout is the document's
    // own and not that of the hand-written text.
    EXPECT_EQ(QJsonDocument::fromJson(readAll(ReportDesignerDocument::previousVersionOf(file))),
              QJsonDocument(expected));
    document.undoStack()->undo();
    ASSERT_TRUE(document.save(&error));
    EXPECT_EQ(loadReportDefinition(file).definition.version, 3);
    EXPECT_EQ(loadReportDefinition(file).definition.title, u"Vendas por cliente"_s);
}

TEST_F(DesignerDocument, AParametersOwnValueSurvivesAStatementEditAndASave)
{
    // The statement gains a placeholder: the declarations follow it, the old one as it was.
    const QString sql = document.querySql(0) + u" AND NRPEDIDO > :P_MINIMO"_s;
    // The statement and its declarations change together. parametersFollowing() keeps the
    // declaration of P_CDFILIAL with its type and value, and adds P_MINIMO with just a name, since
    // the statement says nothing about its type.
    document.setQuery(0, sql, document.parametersFollowing(0, sql));
    QString error;
    ASSERT_TRUE(document.save(&error)) << error.toStdString();

    const QJsonArray saved = QJsonDocument::fromJson(readAll(file))
                                 .object()[u"queries"_s][0][u"parameters"_s].toArray();
    EXPECT_EQ(saved, (QJsonArray{QJsonObject{{u"name"_s, u"P_CDFILIAL"_s},
                                             {u"type"_s, u"string"_s},
                                             {u"value"_s, u"0001"_s}},
                                 QJsonObject{{u"name"_s, u"P_MINIMO"_s}}}));
    const ReportLoadResult engine = loadReportDefinition(file);
    ASSERT_TRUE(engine.ok()) << engine.error.message.toStdString();
    EXPECT_EQ(engine.definition.queries[0].parameters[0].value, QVariant(u"0001"_s));
}

// VRTOTAL is in the totals and in the group's subtotals, so giving it a text format makes the
// definition invalid. The save must notice this before it touches the file or makes a previous
// version, and the edit stays in the document.
TEST_F(DesignerDocument, SaveRefusesWhatTheEngineWouldNotLoadAndLeavesTheFile)
{
    document.setColumnProperty(2, u"format"_s, u"text"_s); // a summed column without a number
    QString error;
    EXPECT_FALSE(document.save(&error));
    EXPECT_TRUE(error.contains(u"VRTOTAL"_s)) << error.toStdString();
    EXPECT_EQ(readAll(file), handWritten);
    EXPECT_FALSE(QFile::exists(ReportDesignerDocument::previousVersionOf(file)));
    EXPECT_TRUE(document.isModified());
}

// Goes through the life of a copy: a title refused as taken, a title that looks like a path, then
// saving and deleting the copy without affecting the original.
TEST_F(DesignerDocument, SaveAsCopiesUnderANewTitleInsideTheFolder)
{
    QString error;
    // Titles are compared without regard to case or surrounding spaces, so this one matches
    // "Vendas por cliente".
    EXPECT_FALSE(document.saveAs(store, u"  vendas POR cliente "_s, &error))
        << "the title of a listed definition";
    EXPECT_TRUE(error.contains(u"Já existe"_s)) << error.toStdString();

    // Used as a path, this title would lead out of the folder. It may shape the file name only
    // after cleaning, while the title in the definition is kept as typed.
    ASSERT_TRUE(document.saveAs(store, u"../../Cópia/../vendas"_s, &error)) << error.toStdString();
    // After saveAs() the document belongs to the copy, so the save and the removal below act on
    // that file.
    const QString copy = document.fileName();
    EXPECT_EQ(QFileInfo(copy).absolutePath(), QDir(store.directory()).absolutePath())
        << copy.toStdString();
    EXPECT_EQ(readAll(file), handWritten) << "the original is left as it was";
    const ReportLoadResult loaded = loadReportDefinition(copy);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.definition.title, u"../../Cópia/../vendas"_s);
    EXPECT_EQ(store.list().size(), 2);

    ASSERT_TRUE(document.save(&error));
    // Removing takes the previous version along with the file, and leaves the original as the only
    // definition listed.
    ASSERT_TRUE(document.remove(&error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_FALSE(QFile::exists(ReportDesignerDocument::previousVersionOf(copy)));
    EXPECT_EQ(store.list().size(), 1);
}

// The hand-written definition has no charts, so the first insertion also has to create the member
// that holds them.
TEST_F(DesignerDocument, ChartEditsUndoAndASaveKeepsThemAsTheEngineReadsThem)
{
    const QJsonObject chart{{u"type"_s, u"bar"_s},
                            {u"title"_s, u"Valor por cliente"_s},
                            {u"category"_s, u"CDCLIENTE"_s},
                            {u"series"_s, QJsonArray{QJsonObject{{u"field"_s, u"VRTOTAL"_s}}}}};
    document.insertChart(0, chart);
    document.setChartProperty(0, u"type"_s, u"pie"_s);
    document.setChartProperty(0, u"limit"_s, 5);
    ASSERT_EQ(document.charts().size(), 1);
    EXPECT_EQ(document.charts().at(0)[u"type"_s].toString(), u"pie"_s);
    // Undoes just the limit; the chart and its changed type stay.
    document.undoStack()->undo();
    EXPECT_FALSE(document.charts().at(0).toObject().contains(u"limit"_s));
    document.undoStack()->redo();

    // A chart the engine would refuse is not saved, and says which member is wrong.
    document.setChartProperty(0, u"position"_s, u"topo"_s);
    QString error;
    EXPECT_FALSE(document.save(&error));
    EXPECT_TRUE(error.contains(u"charts[0]"_s) && error.contains(u"position"_s)) << error.toStdString();
    // Undoing the refused position makes the definition valid again, so the next save can succeed.
    document.undoStack()->undo();

    ASSERT_TRUE(document.save(&error)) << error.toStdString();
    const ReportLoadResult engine = loadReportDefinition(file);
    ASSERT_TRUE(engine.ok()) << engine.error.message.toStdString();
    ASSERT_EQ(engine.definition.charts.size(), 1);
    EXPECT_EQ(engine.definition.charts.first().type, ReportChartType::Pie);
    EXPECT_EQ(engine.definition.charts.first().limit, 5);

    document.removeChart(0);
    // Removing the last chart removes the member itself rather than leaving an empty list, and
    // undo brings back both.
    EXPECT_FALSE(document.json().contains(u"charts"_s));
    document.undoStack()->undo();
    EXPECT_EQ(document.charts().size(), 1);
}
