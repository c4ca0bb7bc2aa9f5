// The list picker and the lookup dialog over real databases (SQLite and PostgreSQL) and over a
// client dataset, driven by key and mouse events: the first screenful at once, rows fetched as
// they scroll into view, searches in the database, mark all within a search, paste, stale keys,
// Cancel leaving the selection unchanged, and the lookup button's before-search stop.
#include "support/ProductDatabase.h"

#include <pickers/PesquisaLista.h>
#include <pickers/PesquisaListaKeys.h>
#include <pickers/PickerDialog.h>
#include <pickers/PickerStatement.h>
#include <components/SelectionListString.h>
#include <components/TADOIBQuery.h>
#include <components/TADOIBStringField.h>
#include <pickers/TBtnPesquisa.h>
#include <pickers/UnorderedStatement.h>

#include <support/MessageRecorder.h>
#include <support/ModalDialogs.h>
#include <vcl/Exceptions.h>
#include <vcl/TADOConnection.h>
#include <vcl/TClientDataSet.h>
#include <vcl/TDataSource.h>
#include <vcl/TEdit.h>
#include <vcl/TForm.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

std::string s(const QString &text)
{
    return text.toStdString();
}

// Finds a widget by its object name, so the names set in the dialog are part of what these tests
// rely on. It uses EXPECT because the ASSERT macros cannot be used in a function that returns a
// value.
template<class T>
T *child(QWidget *dialog, const char *name)
{
    T *widget = dialog->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Asks the grid's model, not the screen. The column counts shown fields only: 0 is the code, 1 the
// name. A row that is still being fetched has no final text yet, so most callers wait for the
// value.
QString cell(QWidget *dialog, int row, int column)
{
    QTableView *grid = child<QTableView>(dialog, "grdLista");
    return grid->model()->index(row, column).data().toString();
}

QString label(QWidget *dialog, const char *name)
{
    return child<QLabel>(dialog, name)->text();
}

// The product list: code and name shown (the name through a display handler), tree code hidden.
class ProductQuery
{
public:
    // Wires connection, statement, fields and source together but opens nothing. The fixture or
    // the picker does that.
    explicit ProductQuery(const TConnectionParams &params)
    {
        connection.SetParams(params);
        query.setObjectName(u"qryProduto"_s);
        query.SetADOConnection(&connection);
        // The empty last entry makes the statement end in a blank line, so the picker has to cope
        // with white space after the ORDER BY.
        query.SQL().SetLines({u"SELECT CDPRODUTO, CDARVPROD, NMPRODUTO"_s, u"FROM PRODUTO"_s,
                              u"ORDER BY CDPRODUTO"_s, QString()});
        code = field(u"CDPRODUTO"_s, u"Código"_s, true);
        tree = field(u"CDARVPROD"_s, {}, false);
        name = field(u"NMPRODUTO"_s, u"Nome"_s, true);
        // Builds the shown name from two fields, such as "[100000] Produto 0". The tree code is
        // hidden but must stay in the SELECT for this. AsString gives the stored value, so the
        // handler does not call itself.
        name->OnGetText = [this](TField *, QString &text, bool) {
            text = u"[%1] %2"_s.arg(tree->AsString(), name->AsString());
        };
        source.SetDataSet(&query);
    }

    // Members are destroyed in reverse order: first the source, then the query, and last the
    // connection that the query uses.
    TADOConnection connection;
    TADOIBQuery query;
    TDataSource source;
    TADOIBStringField *code = nullptr;
    TADOIBStringField *tree = nullptr;
    TADOIBStringField *name = nullptr;

private:
    // Name, label and visibility are set before the field joins the dataset. The query is passed
    // as its owner, so nothing here deletes it.
    TADOIBStringField *field(const QString &fieldName, const QString &label, bool visible)
    {
        auto *f = new TADOIBStringField(&query);
        f->SetFieldName(fieldName);
        f->SetDisplayLabel(label);
        f->SetVisible(visible);
        f->SetDataSet(&query);
        return f;
    }
};

class PickerOverQuery : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        const QString error = database.setUp(GetParam());
        // The skip is tested before the error, so an engine that cannot be had skips the test and
        // does not fail it.
        if (!database.skipReason.isEmpty())
            GTEST_SKIP() << s(database.skipReason);
        ASSERT_TRUE(error.isEmpty()) << s(error);
        products = std::make_unique<ProductQuery>(database.params);
        // Leaves the query open for the tests that build a PickerDialog themselves. Those that go
        // through PesquisaLista close it first, so that the picker opens it.
        products->query.Open();
    }

    // Shows the dialog with show(), not modally, so the test keeps control and reads result()
    // itself. It waits for the window to become active because the focus checks need that.
    std::unique_ptr<PickerDialog> multiple()
    {
        auto dialog = std::make_unique<PickerDialog>(products->query, *products->code,
                                                     u"Produto"_s, PickerDialog::Mode::Multiple);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return dialog;
    }

    // Replaces the text through key events, so every letter changes the search as it does for a
    // user. The answer comes later, and callers wait for the count label.
    void type(PickerDialog &dialog, const QString &text)
    {
        QLineEdit *search = child<QLineEdit>(&dialog, "edtPesquisa");
        search->setFocus();
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Delete);
        QTest::keyClicks(search, text);
    }

    // Declared before products, so the query and its connection are gone before the database
    // itself is destroyed.
    ProductDatabase database;
    std::unique_ptr<ProductQuery> products;
};

TEST_P(PickerOverQuery, ShowsTheFirstScreenfulAtOnceAndFetchesRowsAsTheyScrollIntoView)
{
    auto dialog = multiple();
    // No event processed yet: the rows the query read when it opened are already there.
    EXPECT_EQ(s(cell(dialog.get(), 0, 0)), "P0000");
    EXPECT_EQ(s(cell(dialog.get(), 0, 1)), "[100000] Produto 0") << "through the display handler";
    QTableView *grid = child<QTableView>(dialog.get(), "grdLista");
    EXPECT_EQ(grid->model()->columnCount(), 2) << "the hidden field is no column";
    EXPECT_EQ(s(grid->model()->headerData(1, Qt::Horizontal).toString()), "Nome");
    // The table holds P0000 to P0999 and X0001, 1,001 rows in all, and the label writes the number
    // with a point for thousands.
    EXPECT_EVENTUALLY_EQ(label(dialog.get(), "lblContagem"), u"0 de 1.001 marcados"_s);
    EXPECT_EQ(grid->model()->rowCount(), 1001);

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    // Rows count from 0, so the last is row 1000. X0001 sorts after P0999, which stands on row
    // 999.
    EXPECT_EQ(grid->currentIndex().row(), 1000);
    EXPECT_EVENTUALLY_EQ(cell(dialog.get(), 1000, 0), u"X0001"_s);
    EXPECT_EVENTUALLY_EQ(cell(dialog.get(), 999, 1), u"[100333] Produto 999"_s);
    // The end of the list is already on show, yet the query itself has read only 100 rows, so
    // those last rows did not come from reading it to the end.
    EXPECT_EQ(products->query.FetchedCount(), 100) << "the dialog never read the query through";
}

TEST_P(PickerOverQuery, SearchesInTheDatabaseWithTheTextBoundAndItsWildcardsEscaped)
{
    auto dialog = multiple();
    // Finds "Produto 99" and "Produto 990" to "Produto 999", 1 + 10 = 11 rows. The lower-case p
    // shows that case does not matter.
    type(*dialog, u"produto 99"_s);
    EXPECT_EVENTUALLY_EQ(label(dialog.get(), "lblContagem"), u"0 de 1.001 marcados · 11 encontrados"_s);
    EXPECT_EVENTUALLY_EQ(cell(dialog.get(), 0, 0), u"P0099"_s);
    EXPECT_EQ(s(cell(dialog.get(), 10, 0)), "P0999");

    // The quote and the semicolon count as plain text and find the one row that contains them.
    type(*dialog, u"O'Brien; DROP"_s);
    EXPECT_EVENTUALLY_EQ(label(dialog.get(), "lblContagem"), u"0 de 1.001 marcados · 1 encontrados"_s);
    EXPECT_EVENTUALLY_EQ(cell(dialog.get(), 0, 0), u"X0001"_s);

    // Unescaped, % would find all 1,001 rows and Produto_1 would match "Produto 1". No hit shows
    // that the characters are taken literally.
    for (const QString &wildcard : {u"%"_s, u"_"_s, u"Produto_1"_s}) {
        type(*dialog, wildcard);
        SCOPED_TRACE(s(wildcard));
        EXPECT_EVENTUALLY_EQ(label(dialog.get(), "lblContagem"), u"0 de 1.001 marcados · 0 encontrados"_s);
    }

    // Only the newest of many quick keystrokes counts.
    type(*dialog, u"P09"_s);
    // P09 alone would find the 100 codes P0900 to P0999, while P099 finds ten. A late answer to
    // the shorter text would therefore show up as a wrong count.
    QTest::keyClicks(child<QLineEdit>(dialog.get(), "edtPesquisa"), u"9"_s);
    EXPECT_EVENTUALLY_EQ(label(dialog.get(), "lblContagem"), u"0 de 1.001 marcados · 10 encontrados"_s);
}

TEST_P(PickerOverQuery, MarkAllWithinASearchMarksEveryRowItFindsAndNoOther)
{
    auto dialog = multiple();
    type(*dialog, u"produto 99"_s);
    EXPECT_EVENTUALLY_EQ(label(dialog.get(), "lblContagem"), u"0 de 1.001 marcados · 11 encontrados"_s);
    QTest::mouseClick(child<QPushButton>(dialog.get(), "btnMarcarTodos"), Qt::LeftButton);
    // Marking goes on after the click returns, so the label is read only once the dialog is no
    // longer busy.
    EXPECT_EVENTUALLY(!dialog->isBusy());
    EXPECT_EQ(s(label(dialog.get(), "lblContagem")), "11 de 1.001 marcados · 11 encontrados");

    // Space on the current row (the first found) takes its mark off again.
    EXPECT_EVENTUALLY_EQ(cell(dialog.get(), 0, 0), u"P0099"_s);
    QTableView *grid = child<QTableView>(dialog.get(), "grdLista");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(s(label(dialog.get(), "lblContagem")), "10 de 1.001 marcados · 11 encontrados");
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    QStringList expected;
    // P0099 has just lost its mark, which leaves P0990 to P0999 in list order.
    for (int i = 990; i <= 999; ++i)
        expected.append(u"P0"_s + QString::number(i));
    EXPECT_EQ(dialog->selectedKeys(), expected);
}

TEST_P(PickerOverQuery, MarkAllOverEveryRowAndUnmarkAllWithinASearch)
{
    auto dialog = multiple();
    EXPECT_EVENTUALLY_EQ(label(dialog.get(), "lblContagem"), u"0 de 1.001 marcados"_s);
    QTest::mouseClick(child<QPushButton>(dialog.get(), "btnMarcarTodos"), Qt::LeftButton);
    EXPECT_EVENTUALLY(!dialog->isBusy());
    EXPECT_EQ(s(label(dialog.get(), "lblContagem")), "1.001 de 1.001 marcados");
    // The earlier marks outlast the new search. Unmark all then takes off the 11 found rows only:
    // 1,001 - 11 = 990.
    type(*dialog, u"produto 99"_s);
    EXPECT_EVENTUALLY_EQ(label(dialog.get(), "lblContagem"), u"1.001 de 1.001 marcados · 11 encontrados"_s);
    QTest::mouseClick(child<QPushButton>(dialog.get(), "btnDesmarcarTodos"), Qt::LeftButton);
    EXPECT_EVENTUALLY(!dialog->isBusy());
    EXPECT_EQ(s(label(dialog.get(), "lblContagem")), "990 de 1.001 marcados · 11 encontrados");
}

TEST_P(PickerOverQuery, MarkAllWithinASearchThenOkWritesExactlyTheKeysItFinds)
{
    // Ordered by another column than the key: mark all reads the keys without that order.
    products->query.Close();
    products->query.SQL().SetLines({u"SELECT CDPRODUTO, CDARVPROD, NMPRODUTO FROM PRODUTO"_s,
                                    u"ORDER BY NMPRODUTO DESC"_s});
    QString selection = u",X0001,"_s;
    // The handler has to be set before the call, because PesquisaLista returns only when its
    // dialog has closed.
    whenDialogOpens([this](PickerDialog *dialog) {
        // The incoming key X0001 is checked first. Its mark then counts as 1 although the search
        // below does not find it.
        EXPECT_EVENTUALLY(!dialog->isBusy());
        type(*dialog, u"produto 12"_s);
        EXPECT_EVENTUALLY_EQ(label(dialog, "lblContagem"),
                             u"1 de 1.001 marcados · 11 encontrados"_s);
        QTest::mouseClick(child<QPushButton>(dialog, "btnMarcarTodos"), Qt::LeftButton);
        EXPECT_EVENTUALLY(!dialog->isBusy());
        // The 11 rows found, "Produto 12" and "Produto 120" to "Produto 129", join the earlier
        // mark: 11 + 1 = 12.
        EXPECT_EQ(s(label(dialog, "lblContagem")), "12 de 1.001 marcados · 11 encontrados");
        QTest::mouseClick(child<QPushButton>(dialog, "btnOk"), Qt::LeftButton);
    });
    ASSERT_TRUE(PesquisaLista(&products->source, u"CDPRODUTO"_s, u"Produto"_s, false, selection));
    const QStringList keys = selectionKeys(selection);
    ASSERT_EQ(keys.size(), 12) << s(selection);
    EXPECT_EQ(keys.first(), u"X0001"_s) << "the earlier mark keeps its place";
    QStringList expected{u"P0012"_s};
    for (int i = 120; i <= 129; ++i)
        expected.append(u"P0"_s + QString::number(i));
    QStringList found = keys.mid(1);
    // Only the place of the earlier key is checked. The new keys are sorted first, so the test
    // does not depend on the order in which they were read.
    found.sort();
    EXPECT_EQ(found, expected);
}

TEST_P(PickerOverQuery, PastedCodesMarkTheOnesFoundAndListTheOthers)
{
    auto dialog = multiple();
    // Mixes line breaks, comma, semicolon and double blanks as separators. The empty pieces
    // between them do not count, so five codes remain, and two of them do not exist.
    QApplication::clipboard()->setText(u"P0001\nP0002, NOPE;P0003  ZZZ\n"_s);
    QTableView *grid = child<QTableView>(dialog.get(), "grdLista");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EVENTUALLY(!dialog->isBusy());
    EXPECT_EQ(s(label(dialog.get(), "lblAviso")),
              "3 de 5 códigos colados foram marcados. Não encontrados (2): NOPE, ZZZ");
    EXPECT_EQ(dialog->selectedKeys(), (QStringList{u"P0001"_s, u"P0002"_s, u"P0003"_s}));
    // Row 1 holds P0001, which was pasted, and row 4 holds P0004, which was not.
    EXPECT_EQ(grid->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(grid->model()->index(4, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_P(PickerOverQuery, TypingInTheListSearchesAndDownGoesBack)
{
    auto dialog = multiple();
    QTableView *grid = child<QTableView>(dialog.get(), "grdLista");
    QLineEdit *search = child<QLineEdit>(dialog.get(), "edtPesquisa");
    grid->setFocus();
    // The keys go to the list, yet the text lands in the search field and the focus follows, with
    // no letter lost.
    QTest::keyClicks(grid, u"X00"_s);
    EXPECT_EQ(s(search->text()), "X00");
    EXPECT_TRUE(search->hasFocus());
    EXPECT_EVENTUALLY_EQ(label(dialog.get(), "lblContagem"), u"0 de 1.001 marcados · 1 encontrados"_s);
    EXPECT_EVENTUALLY_EQ(cell(dialog.get(), 0, 0), u"X0001"_s);
    // Down returns to the list with the found row as the current one, so Space marks X0001 without
    // any further move.
    QTest::keyClick(search, Qt::Key_Down);
    EXPECT_TRUE(grid->hasFocus());
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(dialog->selectedKeys(), QStringList{u"X0001"_s});
}

TEST_P(PickerOverQuery, PesquisaListaKeepsTheStringOnCancelAndDropsStaleKeysOnOk)
{
    products->query.Close();
    MessageRecorder recorder;
    // Two of the four keys exist. The dialog marks those two and only announces that the others
    // will go, because the string may change on OK alone.
    QString selection = u",P0001,GONE1,P0500,GONE2,"_s;

    whenDialogOpens([](PickerDialog *dialog) {
        EXPECT_EVENTUALLY(!dialog->isBusy());
        EXPECT_EQ(s(label(dialog, "lblAviso")),
                  "2 códigos da seleção anterior não existem mais e serão retirados ao confirmar.");
        EXPECT_EQ(s(label(dialog, "lblContagem")), "2 de 1.001 marcados");
        EXPECT_EQ(cell(dialog, 1, 0), u"P0001"_s);
        QTableView *grid = child<QTableView>(dialog, "grdLista");
        EXPECT_EQ(grid->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    // The title argument holds two texts: the part before the bar is the window title, the part
    // after it the message for an empty list.
    EXPECT_FALSE(PesquisaLista(&products->source, u"CDPRODUTO"_s, u"Produto|Vazio"_s, false,
                               selection));
    EXPECT_EQ(s(selection), ",P0001,GONE1,P0500,GONE2,");
    EXPECT_FALSE(products->query.Active()) << "the picker closes the query it opened";

    whenDialogOpens([](PickerDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"Produto"_s);
        QTest::mouseClick(child<QPushButton>(dialog, "btnCancelar"), Qt::LeftButton);
    });
    EXPECT_FALSE(PesquisaLista(&products->source, u"CDPRODUTO"_s, u"Produto|Vazio"_s, false,
                               selection));
    EXPECT_EQ(s(selection), ",P0001,GONE1,P0500,GONE2,");

    // Closing the window is the third way out after Escape and the Cancel button. All three must
    // leave the stale keys in the string as well.
    whenDialogOpens([](PickerDialog *dialog) { dialog->close(); });
    EXPECT_FALSE(PesquisaLista(&products->source, u"CDPRODUTO"_s, u"Produto|Vazio"_s, false,
                               selection));
    EXPECT_EQ(s(selection), ",P0001,GONE1,P0500,GONE2,");

    // OK right away: the confirmation waits for the check of the incoming keys.
    whenDialogOpens([](PickerDialog *dialog) {
        QTest::mouseClick(child<QPushButton>(dialog, "btnOk"), Qt::LeftButton);
    });
    EXPECT_TRUE(PesquisaLista(&products->source, u"CDPRODUTO"_s, u"Produto|Vazio"_s, false,
                              selection));
    // The keys that still exist keep their order, and the stale ones are gone without a message
    // box.
    EXPECT_EQ(s(selection), ",P0001,P0500,");
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_P(PickerOverQuery, AnEmptyResultShowsTheEmptyListTextAndNoDialog)
{
    products->query.Close();
    products->query.SQL().SetLines({u"SELECT CDPRODUTO, CDARVPROD, NMPRODUTO FROM PRODUTO"_s,
                                    u"WHERE CDPRODUTO = 'nenhum'"_s});
    MessageRecorder recorder;
    QString selection = u",P0001,"_s;
    // An empty list answers false like a cancelled dialog, and P0001 stays in the string although
    // this statement does not find it. No dialog handler is set, so a dialog opened here would
    // have nobody to close it.
    EXPECT_FALSE(PesquisaLista(&products->source, u"CDPRODUTO"_s,
                               u"Produto|Não há produto cadastrado."_s, false, selection));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(s(recorder.lastText()), "Não há produto cadastrado.");
    EXPECT_EQ(s(selection), ",P0001,");
}

TEST_P(PickerOverQuery, TheLookupButtonStartsFromTheTypedCodeAndFiresOnTheChosenRow)
{
    products->query.Close();
    TForm form;
    auto *edit = new TEdit(&form);
    auto *button = new TBtnPesquisa(&form);
    button->SetCampo(edit);
    button->SetTitulo(u"Produto"_s);
    button->SetDataSource(&products->source);
    button->SetPesqChave(true);
    QStringList events;
    bool stop = true;
    button->OnBeforePesq = [&](TObject *, bool &cancel) {
        events.append(u"before"_s);
        cancel = stop;
    };
    button->OnAfterPesq = [&](TObject *) {
        // AsString gives the stored name, so the expected text is "Produto 501" without the tree
        // code in brackets.
        events.append(u"after "_s + products->code->AsString() + u' ' + products->name->AsString());
    };
    form.show();

    // The before-search stops it: no dialog, no query opened.
    bool opened = false;
    // The watcher has no dialog to find here. It must be removed, or it would reject the dialog of
    // the next click. The QPointer turns null if the timer has already gone, and deleting null
    // does nothing.
    QPointer<QTimer> watch = whenDialogOpens([&](PickerDialog *dialog) {
        opened = true;
        dialog->reject();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // Gives the event loop time to let the watcher notice a dialog, so that "not opened" means
    // something.
    QTest::qWait(30);
    delete watch.data();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(products->query.Active());
    EXPECT_EQ(events, QStringList{u"before"_s});

    stop = false;
    // P050 finds P0500 to P0509, so the label counts 10 of 1,001 and row 1 is P0501.
    edit->SetText(u"P050"_s);
    whenDialogOpens([](PickerDialog *dialog) {
        EXPECT_EQ(s(child<QLineEdit>(dialog, "edtPesquisa")->text()), "P050");
        EXPECT_EVENTUALLY_EQ(label(dialog, "lblContagem"), u"10 de 1.001"_s);
        EXPECT_EVENTUALLY_EQ(cell(dialog, 1, 0), u"P0501"_s);
        QTableView *grid = child<QTableView>(dialog, "grdLista");
        grid->setFocus();
        // Moves from row 0 to row 1, so the after-search must report the row the user chose and
        // not the first one found.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // The first "before" belongs to the stopped click, the second to this one.
    EXPECT_EQ(events, (QStringList{u"before"_s, u"before"_s, u"after P0501 Produto 501"_s}));

    // Cancel fires nothing.
    events.clear();
    whenDialogOpens([](PickerDialog *dialog) {
        QTest::keyClick(child<QTableView>(dialog, "grdLista"), Qt::Key_Escape);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(events, QStringList{u"before"_s});
}

TEST_P(PickerOverQuery, WithoutAUserTheGivenKeysAreMarkedExactlyOrNothingChanges)
{
    products->query.Close();
    MessageRecorder recorder;
    QString selection = u",P0001,P0500,"_s;
    {
        // While this object lives, PesquisaLista takes its answer from the keys and opens no
        // dialog. The block ends its life before the next set is given.
        const PesquisaListaKeys keys({u"P0003"_s, u"P0002"_s});
        EXPECT_TRUE(PesquisaLista(&products->source, u"CDPRODUTO"_s, u"Produto|Vazio"_s, false,
                                  selection));
        EXPECT_EQ(keys.answered(), 1);
        EXPECT_TRUE(keys.notFound().isEmpty());
    }
    // The keys are written in the order given, P0003 before P0002, and not in the order of the
    // query.
    EXPECT_EQ(s(selection), ",P0003,P0002,") << "the earlier keys are unmarked, the order kept";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    {
        // P0004 and P0005 exist, but one unknown key is enough to refuse the whole set. The
        // unknown ones are listed in the order given, and failure() stays empty because a missing
        // key is not counted as an error.
        const PesquisaListaKeys keys({u"P0004"_s, u"NOPE"_s, u"P0005"_s, u"ZZZ"_s});
        EXPECT_FALSE(PesquisaLista(&products->source, u"CDPRODUTO"_s, u"Produto|Vazio"_s, false,
                                   selection));
        EXPECT_EQ(keys.notFound(), (QStringList{u"NOPE"_s, u"ZZZ"_s}));
        EXPECT_TRUE(keys.failure().isEmpty());
    }
    EXPECT_EQ(s(selection), ",P0003,P0002,");
    EXPECT_FALSE(products->query.Active());
}

INSTANTIATE_TEST_SUITE_P(Engines, PickerOverQuery, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         engineName);

// What an open picker costs the server, counted from outside in pg_stat_activity: the
// connections of its two workers (the rows of a search, its counts), opened by the first search
// and closed with the dialog. Over the server itself: a pooler keeps the server connections its
// clients left.
class PickerServerConnections : public PickerOverQuery
{
protected:
    // Sessions on the test's database, the counting one left out; -1 when they cannot be had.
    int sessions()
    {
        const QString name = u"picker-count"_s;
        // The connection is opened on the first call and used again by name, so repeated counting
        // adds no sessions.
        if (!QSqlDatabase::contains(name)) {
            QSqlDatabase db = QSqlDatabase::addDatabase(database.params.driver, name);
            applyConnectionParams(db, database.params);
            if (!db.open())
                return -1;
        }
        // The false keeps database() from opening the connection by itself, so a closed one shows
        // up as a failed query and returns -1.
        QSqlQuery count(QSqlDatabase::database(name, false));
        if (!count.exec(u"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                        u"AND pid <> pg_backend_pid()"_s) ||
            !count.next())
            return -1;
        return count.value(0).toInt();
    }
    void TearDown() override
    {
        // Closed through a temporary that is gone at the end of the statement, because Qt warns
        // when a connection is removed while a QSqlDatabase object still uses it.
        QSqlDatabase::database(u"picker-count"_s, false).close();
        QSqlDatabase::removeDatabase(u"picker-count"_s);
    }
};

TEST_P(PickerServerConnections, ItsTwoWorkersHoldOneEachWhileThePickerIsOpen)
{
    // Taken before the dialog exists, as the base for both later checks. The lower limit of 1 also
    // catches the -1 of a failed count.
    const int before = sessions();
    ASSERT_GE(before, 1) << "the query's own connection";
    {
        auto dialog = multiple();
        // The search gives both workers something to do, one to fetch rows and one to count, which
        // brings the sessions to before + 2.
        type(*dialog, u"produto 99"_s);
        EXPECT_EVENTUALLY_EQ(label(dialog.get(), "lblContagem"),
                             u"0 de 1.001 marcados · 11 encontrados"_s);
        // Each worker connects on its first use, which a slow machine may still be busy with.
        EXPECT_EVENTUALLY(sessions() == before + 2);
    }
    // The dialog was destroyed at the brace above. The server may list a session for a moment
    // after its client has left, so the check waits.
    EXPECT_EVENTUALLY(sessions() == before);
}

// Runs on PostgreSQL alone, because the count reads pg_stat_activity, which SQLite does not have.
INSTANTIATE_TEST_SUITE_P(Engines, PickerServerConnections, ::testing::Values(Engine::Postgres),
                         engineName);

// Delivery locations as a data packet brings them: searched in memory, IDMARCADO never shown.
class PickerOverClientDataSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DataPacket packet;
        // IDMARCADO is "S" on location 11 only, which lets a test tell marks taken from the data
        // from marks made by hand. The key is an integer, while the selection string holds it as
        // text.
        packet.fields = {{u"IDMARCADO"_s, ftFixedChar, 1},
                         {u"NRLOCALENTRCLIENTE"_s, ftInteger, 0},
                         {u"DSLOCALENTRCLIENTE"_s, ftString, 30}};
        packet.rows = {{u"N"_s, 10, u"Depósito Central"_s},
                       {u"S"_s, 11, u"Loja Centro"_s},
                       {u"N"_s, 12, u"Galpão Norte"_s}};
        data.setObjectName(u"cdsLocalEntrega"_s);
        data.SetData(packet);
        source.SetDataSet(&data);
    }

    TClientDataSet data;
    TDataSource source;
};

TEST_F(PickerOverClientDataSet, FiltersInMemoryAndMarksByTheDataFlagOnlyWhenAsked)
{
    QString selection;
    // The mark flag is off in this first run, so the count starts at 0 although location 11
    // carries an "S".
    whenDialogOpens([](PickerDialog *dialog) {
        QTableView *grid = child<QTableView>(dialog, "grdLista");
        EXPECT_EQ(grid->model()->columnCount(), 2) << "IDMARCADO is not shown";
        EXPECT_EQ(s(label(dialog, "lblContagem")), "0 de 3 marcados");
        // Finds "Depósito Central" and "Loja Centro" whatever the case of the letters, so mark all
        // gives 10 and 11.
        QTest::keyClicks(child<QLineEdit>(dialog, "edtPesquisa"), u"CENT"_s);
        EXPECT_EVENTUALLY_EQ(label(dialog, "lblContagem"), u"0 de 3 marcados · 2 encontrados"_s);
        QTest::mouseClick(child<QPushButton>(dialog, "btnMarcarTodos"), Qt::LeftButton);
        QTest::keyClick(grid, Qt::Key_Return);
    });
    EXPECT_TRUE(PesquisaLista(&source, u"NRLOCALENTRCLIENTE"_s, u"Local de Entrega|Nada"_s, false,
                              selection));
    EXPECT_EQ(s(selection), ",10,11,");
    EXPECT_TRUE(data.Active()) << "a client dataset stays open with its content";

    // Starts from an empty string, so the only mark can come from the data flag. Return without
    // touching the list then writes location 11.
    selection.clear();
    whenDialogOpens([](PickerDialog *dialog) {
        EXPECT_EVENTUALLY(!dialog->isBusy());
        QTest::keyClick(child<QTableView>(dialog, "grdLista"), Qt::Key_Return);
    });
    EXPECT_TRUE(PesquisaLista(&source, u"NRLOCALENTRCLIENTE"_s, u"Local de Entrega|Nada"_s, true,
                              selection));
    EXPECT_EQ(s(selection), ",11,");
}

struct SelectionCase
{
    // Also becomes part of the test's name, where gtest takes only letters, digits and
    // underscores.
    const char *name;
    QString text;
    QStringList keys;
    QString written;
};

// gtest finds this by the argument's type and prints the case name. Without it, a failure would
// show the raw bytes of the struct.
void PrintTo(const SelectionCase &c, std::ostream *os)
{
    *os << c.name;
}

class SelectionListStringCases : public ::testing::TestWithParam<SelectionCase>
{};

TEST_P(SelectionListStringCases, ReadsAndWritesTheCommaForm)
{
    EXPECT_EQ(selectionKeys(GetParam().text), GetParam().keys);
    // Writes from the expected keys, not from those just read, so a fault in reading does not hide
    // or cause one in writing.
    EXPECT_EQ(selectionString(GetParam().keys), GetParam().written);
}

// An empty list is written as an empty string, not as a lone comma. A repeated key keeps its first
// place, an entry of blanks is dropped, and blanks after a code count as part of the key.
INSTANTIATE_TEST_SUITE_P(
    Forms, SelectionListStringCases,
    ::testing::Values(SelectionCase{"Empty", {}, {}, {}},
                      SelectionCase{"Two", u",1,22,"_s, {u"1"_s, u"22"_s}, u",1,22,"_s},
                      SelectionCase{"Duplicates", u",A,B,A,"_s, {u"A"_s, u"B"_s}, u",A,B,"_s},
                      SelectionCase{"BlankEntries", u",, ,X,"_s, {u"X"_s}, u",X,"_s},
                      SelectionCase{"TrailingBlanksKept", u",AB  ,"_s, {u"AB  "_s}, u",AB  ,"_s}),
    [](const ::testing::TestParamInfo<SelectionCase> &info) { return info.param.name; });

TEST(PickerStatementText, EscapesWildcardsAndRefusesColumnsThatAreNotNames)
{
    // Read without the C++ escapes, 50%_a\b becomes %50\%\_a\\b%. Only the outer two percent signs
    // still work as wildcards.
    EXPECT_EQ(s(PickerStatement::likePattern(u"50%_a\\b"_s, false)), "%50\\%\\_a\\\\b%");
    // With true the leading wildcard is left out, so the text must stand at the start of the
    // value.
    EXPECT_EQ(s(PickerStatement::likePattern(u"P0"_s, true)), "P0%");
    // Column names cannot be bound as parameters and have to stand in the SQL text. The key column
    // is therefore checked on construction, and the search columns when a statement is built.
    EXPECT_THROW(PickerStatement(u"SELECT 1"_s, u"QSQLITE"_s, u"X; DROP TABLE Y"_s), EDatabaseError);
    // A semicolon and a line break at the end of the statement are accepted.
    PickerStatement statement(u"SELECT A, B FROM T;\n"_s, u"QPSQL"_s, u"A"_s);
    EXPECT_THROW(statement.count({u"x"_s, false, {u"B)--"_s}}), EDatabaseError);
    const QString count = statement.count({u"x'y"_s, false, {u"B"_s}});
    EXPECT_FALSE(count.contains(u"x'y"_s)) << "the text is bound, never written";
    EXPECT_TRUE(count.contains(u"ILIKE"_s));
}

struct OrderCase
{
    const char *name;
    QString statement;
    QString unordered;
};

void PrintTo(const OrderCase &c, std::ostream *os)
{
    *os << c.name;
}

class FinalOrderByCases : public ::testing::TestWithParam<OrderCase>
{};

TEST_P(FinalOrderByCases, LeavesOutOnlyAnOrderThatDecidesNoRow)
{
    // Compares the exact text, so the blank or line break that stood before the removed ORDER BY
    // must still be there.
    EXPECT_EQ(s(withoutFinalOrderBy(GetParam().statement)), s(GetParam().unordered));
}

// An ORDER BY goes only when it is the last clause of the outermost SELECT. With LIMIT, FETCH
// FIRST or DISTINCT ON it decides which rows come back, so removing it would change the result.
// Words inside quotes or comments are no clause, and a statement with an unclosed quote comes back
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Statements, FinalOrderByCases,
    ::testing::Values(
        OrderCase{"NoOrder", u"SELECT A FROM T"_s, u"SELECT A FROM T"_s},
        OrderCase{"FinalOrder", u"SELECT A\nFROM T\norder  by B, A DESC"_s, u"SELECT A\nFROM T\n"_s},
        OrderCase{"OrderInsideASubqueryStays",
                  u"SELECT A FROM (SELECT A FROM T ORDER BY A LIMIT 5) X"_s,
                  u"SELECT A FROM (SELECT A FROM T ORDER BY A LIMIT 5) X"_s},
        OrderCase{"OnlyTheOuterOrderGoes",
                  u"SELECT A, ROW_NUMBER() OVER (ORDER BY B) FROM T ORDER BY A"_s,
                  u"SELECT A, ROW_NUMBER() OVER (ORDER BY B) FROM T "_s},
        OrderCase{"LimitKeepsIt", u"SELECT A FROM T ORDER BY A LIMIT 10"_s,
                  u"SELECT A FROM T ORDER BY A LIMIT 10"_s},
        OrderCase{"FetchKeepsIt", u"SELECT A FROM T ORDER BY A FETCH FIRST 3 ROWS ONLY"_s,
                  u"SELECT A FROM T ORDER BY A FETCH FIRST 3 ROWS ONLY"_s},
        OrderCase{"DistinctOnKeepsIt", u"SELECT DISTINCT ON (A) A, B FROM T ORDER BY A, B"_s,
                  u"SELECT DISTINCT ON (A) A, B FROM T ORDER BY A, B"_s},
        OrderCase{"QuotedWordsAreNoOrder", u"SELECT 'x ORDER BY y' AS \"ORDER BY\" FROM T"_s,
                  u"SELECT 'x ORDER BY y' AS \"ORDER BY\" FROM T"_s},
        OrderCase{"CommentedOrderIsNoOrder", u"SELECT A FROM T -- ORDER BY A"_s,
                  u"SELECT A FROM T -- ORDER BY A"_s},
        OrderCase{"QuoteWithDoubledQuote", u"SELECT A FROM T WHERE B = 'it''s' ORDER BY A"_s,
                  u"SELECT A FROM T WHERE B = 'it''s' "_s},
        OrderCase{"UnclosedQuoteLeftAsIs", u"SELECT 'A FROM T ORDER BY A"_s,
                  u"SELECT 'A FROM T ORDER BY A"_s}),
    [](const ::testing::TestParamInfo<OrderCase> &info) { return info.param.name; });

} // namespace

