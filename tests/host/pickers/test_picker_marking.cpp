// "Marcar todos" over every row kept as a state: whatever the user does around it, confirming writes
// the selection string that marking key by key writes (checked against the keys read with the
// picker's own statement, in the database's order), and the count follows each step. Also the
// list's Home/End keys, the paste note going away when the marks change, a failed read at confirm
// and the window keeping its width as the count grows.
#include "support/ProductDatabase.h"

#include <components/ElidedLabel.h>
#include <pickers/PastedCodes.h>
#include <pickers/PesquisaLista.h>
#include <pickers/PickerDialog.h>
#include <pickers/PickerStatement.h>
#include <components/SelectionListString.h>
#include <components/TADOIBQuery.h>
#include <components/TADOIBStringField.h>

#include <support/ModalDialogs.h>
#include <vcl/TADOConnection.h>
#include <vcl/TClientDataSet.h>
#include <vcl/TDataSource.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::string s(const QString &text)
{
    return text.toStdString();
}

// The checks here are EXPECT and not ASSERT because an ASSERT can stand only in a function
// returning void. A widget missing under that object name is therefore reported by name and the
// null pointer is still returned.
template<class T>
T *child(QWidget *dialog, const char *name)
{
    T *widget = dialog->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Reads through the model and not the screen, so a row far outside the visible part can be asked
// for. Column 0 holds the key in these lists. A row not read yet may give an empty text or "…", so
// callers that need the key of such a row wait for it first.
QString cell(QWidget *dialog, int row)
{
    return child<QTableView>(dialog, "grdLista")->model()->index(row, 0).data().toString();
}

QString label(QWidget *dialog, const char *name)
{
    return child<QLabel>(dialog, name)->text();
}

// Groups the digits as the count label does: 999 stays "999" and 1001 becomes "1.001".
QString number(qsizetype n)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(qint64(n));
}

// Listed by name, so the rows the user sees come in another order than the database reads keys.
const QString ProductStatement = u"SELECT CDPRODUTO, CDARVPROD, NMPRODUTO FROM PRODUTO\n"
                                 u"ORDER BY NMPRODUTO DESC"_s;

class ProductList
{
public:
    // Sets the query up without opening it; tests that build a PickerDialog themselves open it
    // first.
    explicit ProductList(const TConnectionParams &params,
                         const QString &statement = ProductStatement)
    {
        connection.SetParams(params);
        query.SetADOConnection(&connection);
        query.SQL().SetLines(statement.split(u'\n'));
        // Of the three columns selected, these two get a field object; they are also the two
        // columns named in the search of the marking test.
        for (const QString &name : {u"CDPRODUTO"_s, u"NMPRODUTO"_s}) {
            auto *f = new TADOIBStringField(&query);
            f->SetFieldName(name);
            f->SetDisplayLabel(name);
            f->SetDataSet(&query);
        }
        source.SetDataSet(&query);
    }

    // Members are destroyed in reverse order, so the source goes before the query it points to,
    // and the query before its connection.
    TADOConnection connection;
    TADOIBQuery query;
    TDataSource source;
};

// The keys of a search as the picker's statement reads them, on a connection of the test's own.
QStringList databaseKeys(const TConnectionParams &params, const PickerSearch &search)
{
    // A fresh name for each call, since adding a Qt connection under a name already in use would
    // replace the earlier one.
    const QString name = u"marking-oracle-"_s + QUuid::createUuid().toString();
    QStringList keys;
    {
        // The inner block ends the lives of the query and the database handle before
        // removeDatabase, which warns and leaves queries unusable if the connection is still in
        // use. The keys are declared outside it to outlive both.
        QSqlDatabase db = QSqlDatabase::addDatabase(params.driver, name);
        applyConnectionParams(db, params);
        EXPECT_TRUE(db.open());
        const PickerStatement statement(ProductStatement, params.driver, u"CDPRODUTO"_s);
        QSqlQuery query(db);
        EXPECT_TRUE(query.prepare(statement.keys(search)));
        // The map's names come without the colon of the placeholders, so it is put in front when
        // each value is bound.
        const QVariantMap values = statement.searchValues(search);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            query.bindValue(u':' + it.key(), it.value());
        EXPECT_TRUE(query.exec());
        while (query.next())
            keys.append(query.value(0).toString());
    }
    QSqlDatabase::removeDatabase(name);
    return keys;
}

// One thing a user can do in the open dialog. The test carries each out with mouse and key events
// and applies the same change to KeyByKey, so a new value needs both halves in the switch.
enum class Act { MarkAll, UnmarkAll, Search, ClearSearch, ToggleRow, Paste };

// An aggregate with defaults, so a case writes just what its act reads: {Act::MarkAll} alone, or
// {Act::ToggleRow, {}, 5} with the text left empty.
struct Step
{
    Act act;
    QString text = {}; // the search or the pasted text
    int row = 0;       // the row toggled with Space, as the list shows it
};

// The name becomes part of the test's name, so it must be unique among the cases and made of
// letters, digits or underscores.
struct MarkingCase
{
    const char *name;
    QString incoming; // the selection string the picker opens with
    QList<Step> steps;
};

// GoogleTest finds this by its name and argument type and prints the case's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const MarkingCase &c, std::ostream *os)
{
    *os << c.name;
}

// What marking key by key makes of the steps: the oracle the state-kept marks must agree with.
class KeyByKey
{
public:
    // Marking a key twice keeps its first place, while unmarking forgets the place. From A, B, C,
    // marking A changes nothing; unmarking A and marking it again gives B, C, A. This order is
    // what the final selection string is compared on.
    void mark(const QString &key)
    {
        if (!keys.contains(key))
            keys.append(key);
    }
    void unmark(const QString &key) { keys.removeAll(key); }
    QStringList keys;
};

class MarkingEveryRow : public ::testing::TestWithParam<std::tuple<Engine, MarkingCase>>
{
protected:
    void SetUp() override
    {
        const QString error = database.setUp(std::get<0>(GetParam()));
        // Looked at before the error, so an engine with a reason to skip ends as skipped and not
        // as failed. Skipping in SetUp also keeps the test body from running.
        if (!database.skipReason.isEmpty())
            GTEST_SKIP() << s(database.skipReason);
        ASSERT_TRUE(error.isEmpty()) << s(error);
        products = std::make_unique<ProductList>(database.params);
    }

    // Replaces whatever the search box holds. With an empty text just the deletion happens, which
    // is how ClearSearch gets back to every row.
    void type(PickerDialog *dialog, const QString &text)
    {
        QLineEdit *search = child<QLineEdit>(dialog, "edtPesquisa");
        search->setFocus();
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Delete);
        QTest::keyClicks(search, text);
        // Waits until the dialog is idle and the count has no "…" left, so the next step acts on
        // the settled result of this search and not on the one before.
        EXPECT_EVENTUALLY(!dialog->isBusy() && !label(dialog, "lblContagem").contains(u'…'));
    }

    // Declared before the product list, so the list and its connection are gone before the
    // database is.
    ProductDatabase database;
    std::unique_ptr<ProductList> products;
};

TEST_P(MarkingEveryRow, ConfirmWritesWhatMarkingKeyByKeyWrites)
{
    const MarkingCase &c = std::get<1>(GetParam());
    const QStringList all = databaseKeys(database.params, {});
    // The count label is compared below with a fixed "1.001", which holds just for this number of
    // rows.
    ASSERT_EQ(all.size(), 1001);
    KeyByKey expected;
    // Incoming keys absent from the table are expected to be dropped: ",P0500,GONE1," starts the
    // expected marks as P0500 alone.
    for (const QString &key : selectionKeys(c.incoming)) {
        if (all.contains(key))
            expected.mark(key);
    }
    QString selection = c.incoming;
    // Registered before PesquisaLista is called, because that call returns only once the dialog is
    // closed; the steps run inside it. The lambda may capture locals by reference since they
    // outlive the call.
    whenDialogOpens([&](PickerDialog *dialog) {
        EXPECT_EVENTUALLY(!dialog->isBusy() && !label(dialog, "lblContagem").contains(u'…'));
        QTableView *grid = child<QTableView>(dialog, "grdLista");
        // Mirrors the text in the search box. Marking and unmarking all act on the rows found, so
        // the expected keys must be read with the same search as the dialog has at that step.
        PickerSearch search;
        for (const Step &step : c.steps) {
            switch (step.act) {
            case Act::MarkAll:
                QTest::mouseClick(child<QPushButton>(dialog, "btnMarcarTodos"), Qt::LeftButton);
                // Keys not marked yet are appended in the database's order, behind those marked
                // earlier. After a marked search, marking every row thus leaves the search's keys
                // in front.
                for (const QString &key : databaseKeys(database.params, search))
                    expected.mark(key);
                break;
            case Act::UnmarkAll:
                QTest::mouseClick(child<QPushButton>(dialog, "btnDesmarcarTodos"), Qt::LeftButton);
                for (const QString &key : databaseKeys(database.params, search))
                    expected.unmark(key);
                break;
            case Act::Search:
                type(dialog, step.text);
                search = {step.text, false, {u"CDPRODUTO"_s, u"NMPRODUTO"_s}};
                break;
            case Act::ClearSearch:
                type(dialog, {});
                search = {};
                break;
            case Act::ToggleRow: {
                // The key is needed to update the expected marks, so the row must have been read
                // before its text is taken.
                EXPECT_EVENTUALLY(!cell(dialog, step.row).isEmpty() && cell(dialog, step.row) != u"…"_s);
                const QString key = cell(dialog, step.row);
                // Worked out from the expected marks and not from what the dialog shows, so a row
                // displayed with the wrong mark makes the count or the final string differ.
                if (expected.keys.contains(key))
                    expected.unmark(key);
                else
                    expected.mark(key);
                grid->setFocus();
                grid->setCurrentIndex(grid->model()->index(step.row, 0));
                QTest::keyClick(grid, Qt::Key_Space);
                break;
            }
            case Act::Paste:
                QApplication::clipboard()->setText(step.text);
                grid->setFocus();
                QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
                // Codes are marked in the order pasted, and unknown ones are skipped: "P0010 P0003
                // NOPE" adds P0010, then P0003. They are checked against all keys, not those of
                // the current search.
                for (const QString &code : pastedCodes(step.text)) {
                    if (all.contains(code))
                        expected.mark(code);
                }
                break;
            }
            EXPECT_EVENTUALLY(!dialog->isBusy());
            // Compares just the beginning, since a search adds the number of rows found behind it.
            // The total stays 1.001 during a search too.
            EXPECT_TRUE(label(dialog, "lblContagem")
                            .startsWith(number(expected.keys.size()) + u" de 1.001 marcados"_s))
                << s(label(dialog, "lblContagem")) << " after step " << int(step.act);
        }
        // Confirms and closes the dialog, which lets PesquisaLista below return and write the
        // selection.
        QTest::mouseClick(child<QPushButton>(dialog, "btnOk"), Qt::LeftButton);
    });
    ASSERT_TRUE(PesquisaLista(&products->source, u"CDPRODUTO"_s, u"Produto|Vazio"_s, false,
                              selection));
    EXPECT_EQ(selection, selectionString(expected.keys));
}

// The cases stress order as much as membership. In the second, the count goes 1001, 1000, 999,
// 1000, and the key of row 0 ends up last because it was unmarked and marked again. In the ones
// that unmark within a search, those keys likewise move behind the rest when all are marked again.
const MarkingCase markingCases[] = {
    {"MarkAll", {}, {{Act::MarkAll}}},
    {"MarkAllThenUnmarkSomeAndMarkOneAgain",
     {},
     {{Act::MarkAll}, {Act::ToggleRow, {}, 0}, {Act::ToggleRow, {}, 5}, {Act::ToggleRow, {}, 0}}},
    {"MarkedBeforeThenMarkAll",
     u",P0500,GONE1,"_s,
     {{Act::ToggleRow, {}, 3}, {Act::ToggleRow, {}, 1}, {Act::MarkAll}, {Act::ToggleRow, {}, 3}}},
    {"SearchThenMarkAll",
     {},
     {{Act::Search, u"produto 99"_s}, {Act::MarkAll}, {Act::ClearSearch}, {Act::MarkAll}}},
    {"PasteThenMarkAll", {}, {{Act::Paste, u"P0010 P0003 NOPE"_s}, {Act::MarkAll}}},
    {"MarkAllThenPasteAnUnmarkedCode",
     {},
     {{Act::MarkAll}, {Act::ToggleRow, {}, 0}, {Act::Paste, u"P0999\nP0001"_s}}},
    {"UnmarkWithinASearchThenMarkAllAgain",
     {},
     {{Act::MarkAll},
      {Act::Search, u"produto 12"_s},
      {Act::UnmarkAll},
      {Act::ClearSearch},
      {Act::MarkAll}}},
    {"MarkAllAgainWithinASearchAndOverEveryRow",
     {},
     {{Act::MarkAll},
      {Act::Search, u"produto 1"_s},
      {Act::ToggleRow, {}, 0},
      {Act::ToggleRow, {}, 1},
      {Act::MarkAll},
      {Act::ToggleRow, {}, 2},
      {Act::ClearSearch},
      {Act::ToggleRow, {}, 3},
      {Act::MarkAll}}},
    {"MarkAllThenUnmarkAllThenOne",
     {},
     {{Act::MarkAll}, {Act::UnmarkAll}, {Act::ToggleRow, {}, 1}}},
};

// Nine cases on two engines give 18 tests, named like "MarkAll_Sqlite"; the engine suffix keeps
// the names unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkingEveryRow,
    ::testing::Combine(::testing::Values(Engine::Sqlite, Engine::Postgres),
                       ::testing::ValuesIn(markingCases)),
    [](const ::testing::TestParamInfo<std::tuple<Engine, MarkingCase>> &info) {
        return std::string(std::get<1>(info.param).name) +
               (std::get<0>(info.param) == Engine::Sqlite ? "_Sqlite" : "_Postgres");
    });

// The dialog on its own, over SQLite.
class PickerOnItsOwn : public ::testing::Test
{
protected:
    // Shows the dialog without a modal loop, so each test drives it directly and can look at it
    // between two events.
    void SetUp() override
    {
        const QString error = database.setUp(Engine::Sqlite);
        ASSERT_TRUE(error.isEmpty()) << s(error);
        products = std::make_unique<ProductList>(database.params);
        products->query.Open();
        dialog = std::make_unique<PickerDialog>(products->query,
                                                *products->query.FieldByName(u"CDPRODUTO"_s),
                                                u"Produto"_s, PickerDialog::Mode::Multiple);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        // Keyboard focus takes effect only in an active window, and the tests rely on setFocus
        // before sending keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        grid = child<QTableView>(dialog.get(), "grdLista");
        // Every test starts with the rows counted and nothing marked.
        EXPECT_EVENTUALLY_EQ(label(dialog.get(), "lblContagem"), u"0 de 1.001 marcados"_s);
    }

    // The dialog was built on the query and one of its fields, so it is destroyed first.
    void TearDown() override { dialog.reset(); }

    ProductDatabase database;
    std::unique_ptr<ProductList> products;
    std::unique_ptr<PickerDialog> dialog;
    QTableView *grid = nullptr;
};

TEST_F(PickerOnItsOwn, EndAndHomeGoToTheLastAndFirstRow)
{
    grid->setFocus();
    // Starts in column 1 and not 0, so that a jump resetting the column would show.
    grid->setCurrentIndex(grid->model()->index(3, 1));
    QTest::keyClick(grid, Qt::Key_End);
    EXPECT_EQ(grid->currentIndex().row(), 1000);
    EXPECT_EQ(grid->currentIndex().column(), 1) << "the column stays";
    // The last of 1001 rows may not have been read when the cursor lands on it, so its text is
    // waited for.
    EXPECT_EVENTUALLY_EQ(cell(dialog.get(), 1000), u"X0001"_s);
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->currentIndex().row(), 1000) << "Ctrl+End still does the same";
}

TEST_F(PickerOnItsOwn, ThePasteNoteGoesWhenTheMarksChange)
{
    QLabel *note = child<QLabel>(dialog.get(), "lblAviso");
    // Three ways of changing the marks: one row, all rows, none. Each lambda has its own type, so
    // std::function lets them share an array.
    const std::function<void()> changes[] = {
        [&] { QTest::keyClick(grid, Qt::Key_Space); },
        [&] { QTest::mouseClick(child<QPushButton>(dialog.get(), "btnMarcarTodos"), Qt::LeftButton); },
        [&] { QTest::mouseClick(child<QPushButton>(dialog.get(), "btnDesmarcarTodos"), Qt::LeftButton); },
    };
    for (const auto &change : changes) {
        // Pasted again in each round to bring the note back. In the last round P0001 is already
        // marked by "mark all", yet the note still says 1 of 2: it counts the codes found, not
        // those newly marked.
        QApplication::clipboard()->setText(u"P0001 NOPE"_s);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EVENTUALLY(!dialog->isBusy());
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(s(note->text()), "1 de 2 códigos colados foram marcados. Não encontrados (1): NOPE");
        change();
        EXPECT_EVENTUALLY(!dialog->isBusy());
        EXPECT_FALSE(note->isVisible()) << s(note->text());
    }
}

TEST(PickerConfirm, AReadThatFailsKeepsTheDialogOpenAndSaysWhy)
{
    // The last row raises an error (integer overflow) when read: the first screenful shows, the
    // read of every key at confirm fails.
    ProductDatabase database;
    ASSERT_TRUE(database.setUp(Engine::Sqlite).isEmpty());
    // SQLite's abs fails on the smallest 64-bit integer, which has no positive counterpart. It is
    // written as a subtraction because its digits alone exceed the largest integer literal. For
    // other rows the CASE gives 1, so they are listed.
    ProductList products(database.params,
                         u"SELECT CDPRODUTO, CDARVPROD, NMPRODUTO FROM PRODUTO WHERE CASE WHEN "
                         u"CDPRODUTO = 'X0001' THEN abs(-9223372036854775807 - 1) ELSE 1 END"_s);
    products.query.Open();
    auto dialog = std::make_unique<PickerDialog>(products.query,
                                                 *products.query.FieldByName(u"CDPRODUTO"_s),
                                                 u"Produto"_s, PickerDialog::Mode::Multiple);
    dialog->show();
    EXPECT_EQ(s(cell(dialog.get(), 0)), "P0000");
    QTest::mouseClick(child<QPushButton>(dialog.get(), "btnMarcarTodos"), Qt::LeftButton);
    QPushButton *ok = child<QPushButton>(dialog.get(), "btnOk");
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EVENTUALLY(!dialog->isBusy());
    // After the failure the dialog must stay usable: still open, not accepted and with OK enabled
    // to try again.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(label(dialog.get(), "lblAviso").startsWith(u"Erro ao ler os códigos"_s))
        << s(label(dialog.get(), "lblAviso"));
    // No partial result may come out, although most keys could be read before the failing row. The
    // message is cut to 80 characters, as a selection of a thousand keys would flood it.
    EXPECT_TRUE(dialog->selectionText().isEmpty()) << s(dialog->selectionText().left(80));
    EXPECT_TRUE(dialog->selectedKeys().isEmpty());
}

TEST_F(PickerOnItsOwn, EscWhileTheKeysAreReadCancelsForGood)
{
    QTest::mouseClick(child<QPushButton>(dialog.get(), "btnMarcarTodos"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(dialog.get(), "btnOk"), Qt::LeftButton);
    // Makes sure Esc arrives during the read; had the read already ended, the rest would prove
    // nothing about cancelling it.
    ASSERT_TRUE(dialog->isBusy()) << "the keys are being read";
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EVENTUALLY(!dialog->isBusy());
    // Gives events still queued by the read a chance to arrive, since a late one must not turn the
    // cancel into an acceptance or show the dialog again.
    QApplication::processEvents();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(PickerOnItsOwn, KeepsItsWidthAsTheCountGrows)
{
    // As narrow as the window may be, so any wider text would have to widen it.
    dialog->resize(dialog->minimumSizeHint().width(), dialog->height());
    QApplication::processEvents();
    // Taken after the resize has been processed, so it is the width the layout really settled on.
    const int width = dialog->width();
    auto *count = child<ElidedLabel>(dialog.get(), "lblContagem");
    QTest::mouseClick(child<QPushButton>(dialog.get(), "btnMarcarTodos"), Qt::LeftButton);
    QLineEdit *search = child<QLineEdit>(dialog.get(), "edtPesquisa");
    search->setFocus();
    QTest::keyClicks(search, u"produto 1"_s);
    // The search lengthens the text further. All 1001 marks remain although 111 rows are listed,
    // and text() gives the whole string even while the label shows it cut.
    EXPECT_EVENTUALLY_EQ(count->text(), u"1.001 de 1.001 marcados · 111 encontrados"_s);
    QApplication::processEvents();
    EXPECT_EQ(dialog->width(), width);
    EXPECT_TRUE(count->isElided()) << "the text is cut, not the window widened";
}

// The same picker over rows held in memory, with no SQL query behind them. The counts are compared
// right after each event, without waiting.
TEST(PickerOverMemory, MarkAllThenUnmarkOneWritesTheRestInTheirOrder)
{
    DataPacket packet;
    packet.fields = {{u"NRLOCALENTRCLIENTE"_s, ftInteger, 0}, {u"DSLOCALENTRCLIENTE"_s, ftString, 30}};
    packet.rows = {{10, u"Depósito Central"_s}, {11, u"Loja Centro"_s}, {12, u"Galpão Norte"_s}};
    TClientDataSet data;
    data.SetData(packet);
    TDataSource source;
    source.SetDataSet(&data);
    QString selection;
    whenDialogOpens([](PickerDialog *dialog) {
        QTest::mouseClick(child<QPushButton>(dialog, "btnMarcarTodos"), Qt::LeftButton);
        EXPECT_EQ(s(label(dialog, "lblContagem")), "3 de 3 marcados");
        QTableView *grid = child<QTableView>(dialog, "grdLista");
        grid->setFocus();
        // Row 1 holds key 11, so unmarking it leaves 10 and 12, written as ",10,12,": the integers
        // become text, with a comma at both ends.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QTest::keyClick(grid, Qt::Key_Space);
        EXPECT_EQ(s(label(dialog, "lblContagem")), "2 de 3 marcados");
        // Return in the list confirms, as the OK button does.
        QTest::keyClick(grid, Qt::Key_Return);
    });
    EXPECT_TRUE(PesquisaLista(&source, u"NRLOCALENTRCLIENTE"_s, u"Local|Nada"_s, false, selection));
    EXPECT_EQ(s(selection), ",10,12,");
}

} // namespace
