// The designer's chart editor over every series of a chart, driven from the keyboard as a user
// drives it: mnemonics and Tab reach each control, adding, editing, moving and removing a series
// is one undo step each, what is saved loads in the engine as edited, and a pie keeps one series.
#include "support/TempFiles.h"

#include <reportui/ReportDesignerWindow.h>
#include <reports/ReportDefinitionLoader.h>
#include <reports/ReportDesignerDocument.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QByteArray definition = R"({
  "title": "Pedidos por filial",
  "queries": [{"sql": "SELECT CDFILIAL, NRPEDIDO, VRPEDIDO FROM PEDIDO"}],
  "columns": [
    {"field": "CDFILIAL", "caption": "Filial", "width": 20},
    {"field": "NRPEDIDO", "caption": "Pedido", "width": 25, "format": "integer"},
    {"field": "VRPEDIDO", "caption": "Valor", "width": 25, "format": "number:2"}
  ],
  "charts": [{"type": "bar", "title": "Por filial", "category": "CDFILIAL",
              "series": [{"field": "VRPEDIDO", "caption": "Valor"}]}]
})";

class ChartSeriesEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(store.directory());
        file = files.write(u"Omv072/pedidos.json"_s, definition);
        QString error;
        ASSERT_TRUE(window->open(file, &error)) << error.toStdString();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        list = window->findChild<QListWidget *>(u"lstGraficoSeries"_s);
        field = window->findChild<QLineEdit *>(u"edtGraficoSerie"_s);
        caption = window->findChild<QLineEdit *>(u"edtGraficoLegenda"_s);
        aggregate = window->findChild<QComboBox *>(u"cbbGraficoAgregacao"_s);
        type = window->findChild<QComboBox *>(u"cbbGraficoTipo"_s);
        add = window->findChild<QPushButton *>(u"btnNovaSerie"_s);
        remove = window->findChild<QPushButton *>(u"btnExcluirSerie"_s);
        ASSERT_TRUE(list && field && caption && aggregate && type && add && remove);
        original = document().json();
    }

    ReportDesignerDocument &document() { return window->document(); }
    QJsonArray series() { return document().chartSeries(0); }
    // Alt+letter as the user types it, to whatever has the focus; a button so pressed clicks a
    // moment later, so this waits until its edit is there.
    void alt(
        Qt::Key key, const std::function<bool()> &done = [] { return true; })
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor(done)) << "Alt+" << QKeySequence(key).toString().toStdString();
    }
    void typeIn(QWidget *w, const QString &text)
    {
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w, text);
        QTest::keyClick(w, Qt::Key_Tab);
    }

    TempFiles files;
    ReportStore store{files.dir.path(), u"Omv072"_s};
    std::unique_ptr<ReportDesignerWindow> window =
        std::make_unique<ReportDesignerWindow>(store, std::nullopt);
    QString file;
    QJsonObject original;
    QListWidget *list = nullptr;
    QLineEdit *field = nullptr;
    QLineEdit *caption = nullptr;
    QComboBox *aggregate = nullptr;
    QComboBox *type = nullptr;
    QPushButton *add = nullptr;
    QPushButton *remove = nullptr;
};

} // namespace

TEST_F(ChartSeriesEditor, EverySeriesIsEditedByKeyboardOneStepEachAndLoadsAsSaved)
{
    ASSERT_EQ(list->count(), 1);
    EXPECT_FALSE(remove->isEnabled()) << "a chart keeps one series";
    QUndoStack *stack = document().undoStack();

    // "Nova série" (Alt+V) adds after the chosen one and puts the focus on its field.
    list->setFocus();
    alt(Qt::Key_V, [this] { return series().size() == 2; });
    ASSERT_EQ(series().size(), 2);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(QApplication::focusWidget(), field);
    // Field, caption and aggregate follow one another by Tab.
    typeIn(field, u"nrpedido"_s);
    EXPECT_EQ(QApplication::focusWidget(), caption);
    typeIn(caption, u"Pedidos"_s);
    EXPECT_EQ(QApplication::focusWidget(), aggregate);
    QTest::keyClick(aggregate, Qt::Key_Down); // "Contagem"
    EXPECT_EQ(series().at(1).toObject(), (QJsonObject{{u"field"_s, u"NRPEDIDO"_s},
                                                      {u"caption"_s, u"Pedidos"_s},
                                                      {u"aggregate"_s, u"count"_s}}));
    EXPECT_EQ(series().at(0).toObject(),
              (QJsonObject{{u"field"_s, u"VRPEDIDO"_s}, {u"caption"_s, u"Valor"_s}}))
        << "the first series untouched";
    EXPECT_EQ(stack->count(), 4);

    // The label's mnemonic reaches the field of the chosen series; "Subir" (Alt+B) moves it.
    alt(Qt::Key_O);
    EXPECT_EQ(QApplication::focusWidget(), field);
    alt(Qt::Key_B, [this] { return series().at(0)[u"field"_s].toString() == u"NRPEDIDO"_s; });
    EXPECT_EQ(series().at(0)[u"field"_s].toString(), u"NRPEDIDO"_s);
    EXPECT_EQ(list->currentRow(), 0) << "the moved series stays chosen";
    EXPECT_EQ(field->text(), u"NRPEDIDO"_s);
    EXPECT_EQ(stack->count(), 5);

    // A third one, then "Excluir série" (Alt+X) takes the chosen one out.
    list->setCurrentRow(1);
    alt(Qt::Key_V, [this] { return series().size() == 3; });
    typeIn(field, u"cdfilial"_s);
    ASSERT_EQ(series().size(), 3);
    EXPECT_EQ(series().at(2)[u"field"_s].toString(), u"CDFILIAL"_s);
    alt(Qt::Key_X, [this] { return series().size() == 2; });
    ASSERT_EQ(series().size(), 2);
    EXPECT_EQ(stack->count(), 8);

    // Saved, the engine reads the series as they were edited, in their order.
    ASSERT_TRUE(window->save());
    const ReportLoadResult loaded = loadReportDefinition(file);
    ASSERT_TRUE(loaded.ok()) << loaded.error.message.toStdString();
    ASSERT_EQ(loaded.definition.charts.size(), 1);
    const QList<ReportChartSeries> &saved = loaded.definition.charts.first().series;
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].field, u"NRPEDIDO"_s);
    EXPECT_EQ(saved[0].caption, u"Pedidos"_s);
    EXPECT_EQ(saved[0].aggregate, ReportChartAggregate::Count);
    EXPECT_EQ(saved[1].field, u"VRPEDIDO"_s);
    EXPECT_EQ(saved[1].aggregate, ReportChartAggregate::Sum);

    // Every step undoes back to the definition as it was opened, and the list follows.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QJsonObject undone = document().json();
    undone.remove(u"version"_s);
    EXPECT_EQ(undone, original);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(field->text(), u"VRPEDIDO"_s);
}

TEST_F(ChartSeriesEditor, APieKeepsOneSeries)
{
    // With two series "Pizza" is not a choice: the keyboard passes over it.
    add->click();
    ASSERT_EQ(series().size(), 2);
    const auto *model = qobject_cast<QStandardItemModel *>(type->model());
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->item(type->findData(u"pie"_s))->isEnabled());
    type->setFocus();
    QTest::keyClick(type, Qt::Key_End);
    EXPECT_EQ(document().charts().at(0)[u"type"_s].toString(), u"line"_s);

    // With one, it is; a pie then takes no second series, from the button or the document.
    remove->click();
    ASSERT_EQ(series().size(), 1);
    EXPECT_TRUE(model->item(type->findData(u"pie"_s))->isEnabled());
    QTest::keyClick(type, Qt::Key_End);
    EXPECT_EQ(document().charts().at(0)[u"type"_s].toString(), u"pie"_s);
    EXPECT_FALSE(add->isEnabled());
    const int steps = document().undoStack()->count();
    document().insertChartSeries(0, 1, QJsonObject{{u"field"_s, u"NRPEDIDO"_s}});
    document().removeChartSeries(0, 0);
    EXPECT_EQ(series().size(), 1);
    EXPECT_EQ(document().undoStack()->count(), steps) << "no step for an edit not made";
    ASSERT_TRUE(window->save());
    const ReportLoadResult loaded = loadReportDefinition(file);
    ASSERT_TRUE(loaded.ok()) << loaded.error.message.toStdString();
    EXPECT_EQ(loaded.definition.charts.first().type, ReportChartType::Pie);

    // Back to bars, a second series can be added again.
    QTest::keyClick(type, Qt::Key_Home);
    EXPECT_TRUE(add->isEnabled());
}

TEST_F(ChartSeriesEditor, EveryMnemonicOfTheWindowLeadsToOneControl)
{
    // Two controls under one Alt+letter make the key only move between them.
    QMap<QString, QString> seen;
    const auto check = [&](const QString &text, const QString &name) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (key.isEmpty())
            return;
        EXPECT_FALSE(seen.contains(key.toString()))
            << key.toString().toStdString() << ": " << seen.value(key.toString()).toStdString()
            << " and " << name.toStdString();
        seen.insert(key.toString(), text);
    };
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->buddy())
            check(label->text(), label->text());
    }
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>())
        check(button->text(), button->objectName());
    EXPECT_GE(seen.size(), 10);
}
