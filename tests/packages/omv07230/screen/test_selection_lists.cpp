// The client, seller and delivery-location lists on the real screen, driven by mouse and keys:
// the enabling rules as a table of cases, the edge cases around them (client "Todos" with
// locations picked, a blank pick, a re-pick, a new screen with an earlier list, F9 with and
// without modifiers), and the delivery-location fetch failing before its picker opens.
#include "support/FreeLoopbackPort.h"
#include "support/ModalDialogs.h"
#include "support/ScreenFixture.h"

#include <components/TADOIBQuery.h>
#include <components/TButtonFlat.h>
#include <reportbase/OptionSetsDialog.h>
#include <vcl/TSpeedButton.h>
#include <vcl/TStringList.h>
#include <pickers/TBtnPesquisa.h>
#include <vcl/TGroupBox.h>
#include <vcl/TRadioButton.h>

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>

using namespace Qt::StringLiterals;
using Cli_omv07230::stCliente;
using Cli_omv07230::stLocalEntrega;
using Cli_omv07230::stVendedor;

namespace {

std::string s(const QString &text)
{
    return text.toStdString();
}

class SelectionLists : public ScreenFixture
{
protected:
    void configureEnvironment(Environment &env) override
    {
        // No application server: the delivery-location fetch fails as an unreachable one does.
        env.setValue(Environment::ServerPortKey, freeLoopbackPort());
    }

    void click(QWidget *control)
    {
        QTest::mouseClick(control, Qt::LeftButton);
    }

    // Marks the rows at the given positions in the open picker, then confirms with Enter.
    static void markRowsAndConfirm(PickerDialog *dialog, QList<int> rows)
    {
        auto *grid = dialog->findChild<QTableView *>(u"grdLista"_s);
        EXPECT_EVENTUALLY(!dialog->isBusy());
        for (int row : rows) {
            grid->setCurrentIndex(grid->model()->index(row, 0));
            QTest::keyClick(grid, Qt::Key_Space);
        }
        QTest::keyClick(grid, Qt::Key_Return);
    }

    // The clients' codes in the order the picker shows them (by registration number).
    static QString clientAt(int row)
    {
        static const QStringList codes = [] {
            QStringList list;
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"clients-order"_s);
            db.setDatabaseName(qEnvironmentVariable("OMV_TEST_DB"));
            if (db.open()) {
                QSqlQuery query(u"SELECT CDCLIENTE FROM CLIENTE ORDER BY NRINSJURCLIE"_s, db);
                while (query.next())
                    list.append(query.value(0).toString());
            }
            return list;
        }();
        return codes.value(row);
    }

    bool deliveryGroupEnabled() const
    {
        return screen->grbLocalDeEntrega->isEnabled() &&
               screen->rbtTLocalEntrCli->isEnabledTo(screen->grbLocalDeEntrega) &&
               screen->rbtListaLocalEntrCli->isEnabledTo(screen->grbLocalDeEntrega);
    }
};

struct EnablingCase
{
    const char *name;
    QString clients;       // stCliente before the clicks
    bool clientLista;      // click client "Lista"
    bool deliveryLista;    // then click delivery "Lista"
    bool thenClientTodos;  // then click client "Todos"
    bool sbtCliente;       // expected enabled flags afterwards
    bool deliveryGroup;
    bool btpLocalEntrega;  // own flag
    bool deliveryListaChecked;
};

void PrintTo(const EnablingCase &c, std::ostream *os)
{
    *os << c.name;
}

class EnablingRules : public SelectionLists, public ::testing::WithParamInterface<EnablingCase>
{};

TEST_P(EnablingRules, FollowTheClientRadioAndList)
{
    const EnablingCase &c = GetParam();
    stCliente = c.clients;
    if (c.clientLista)
        click(screen->rbtLCliente);
    if (c.deliveryLista)
        click(screen->rbtListaLocalEntrCli);
    if (c.thenClientTodos)
        click(screen->rbtTCliente);
    EXPECT_EQ(screen->sbtCliente->isEnabled(), c.sbtCliente);
    EXPECT_EQ(deliveryGroupEnabled(), c.deliveryGroup);
    EXPECT_EQ(screen->btpLocalEntrega->isEnabledTo(screen->grbLocalDeEntrega), c.btpLocalEntrega);
    EXPECT_EQ(screen->rbtListaLocalEntrCli->Checked(), c.deliveryListaChecked);
    EXPECT_EQ(screen->rbtTLocalEntrCli->Checked(), !c.deliveryListaChecked);
    EXPECT_EQ(s(stCliente), s(c.clients)) << "no click changes the client list";
}

INSTANTIATE_TEST_SUITE_P(
    Table, EnablingRules,
    ::testing::Values(
        EnablingCase{"TodosAtStart", {}, false, false, false, false, false, false, false},
        EnablingCase{"TodosAfterAListWithLocations", u",000004,"_s, true, true, true, false, false,
                     false, false},
        EnablingCase{"ListaBlank", {}, true, false, false, true, false, false, false},
        EnablingCase{"ListaBlankDeliveryTakesNoClick", u" "_s, true, true, false, true, false,
                     false, false},
        EnablingCase{"ListaWithClients", u",000004,"_s, true, false, false, true, true, false,
                     false},
        EnablingCase{"ListaWithClientsDeliveryLista", u",000004,"_s, true, true, false, true,
                     true, true, true}),
    [](const ::testing::TestParamInfo<EnablingCase> &info) { return info.param.name; });

TEST_F(SelectionLists, ClientTodosEmptiesThePickedLocationsAndListaBringsTheClientsBack)
{
    stCliente = u",000004,000022,"_s;
    click(screen->rbtLCliente);
    click(screen->rbtListaLocalEntrCli);
    stLocalEntrega = u",7,9,"_s;
    click(screen->rbtTCliente);
    EXPECT_TRUE(stLocalEntrega.isEmpty());
    EXPECT_EQ(s(stCliente), ",000004,000022,");
    EXPECT_TRUE(screen->rbtTLocalEntrCli->Checked());
    EXPECT_FALSE(screen->btpLocalEntrega->isEnabledTo(screen->grbLocalDeEntrega));

    click(screen->rbtLCliente);
    EXPECT_TRUE(deliveryGroupEnabled()) << "the earlier client list is in force at once";
    EXPECT_TRUE(screen->rbtTLocalEntrCli->Checked());

    // Delivery "Todos" already checked: client "Todos" still empties the locations.
    stLocalEntrega = u",7,"_s;
    click(screen->rbtTCliente);
    EXPECT_TRUE(stLocalEntrega.isEmpty());

    // Delivery "Todos" leaves the picked locations alone.
    click(screen->rbtLCliente);
    click(screen->rbtListaLocalEntrCli);
    stLocalEntrega = u",7,"_s;
    click(screen->rbtTLocalEntrCli);
    EXPECT_EQ(s(stLocalEntrega), ",7,");
    EXPECT_FALSE(screen->btpLocalEntrega->isEnabledTo(screen->grbLocalDeEntrega));
}

TEST_F(SelectionLists, PickingClientsWritesTheListAndABlankPickSwitchesTheLocationsOff)
{
    click(screen->rbtLCliente);
    whenDialogOpens([](PickerDialog *dialog) {
        EXPECT_EQ(s(dialog->windowTitle()), "Cliente");
        markRowsAndConfirm(dialog, {0, 2});
    });
    click(screen->sbtCliente);
    EXPECT_EQ(s(stCliente), s(u","_s + clientAt(0) + u","_s + clientAt(2) + u","_s));
    EXPECT_TRUE(deliveryGroupEnabled());
    EXPECT_FALSE(screen->qryCliente->Active()) << "the picker closes the query it opened";

    // A different client list leaves the picked locations as they are.
    click(screen->rbtListaLocalEntrCli);
    stLocalEntrega = u",7,"_s;
    whenDialogOpens([](PickerDialog *dialog) { markRowsAndConfirm(dialog, {1}); });
    click(screen->sbtCliente);
    EXPECT_EQ(s(stCliente), s(u","_s + clientAt(0) + u","_s + clientAt(2) + u","_s + clientAt(1) +
                              u","_s));
    EXPECT_EQ(s(stLocalEntrega), ",7,");

    // Unmarking every client: the group goes off, its radios and the locations stay.
    whenDialogOpens([](PickerDialog *dialog) {
        EXPECT_EVENTUALLY(!dialog->isBusy());
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"btnDesmarcarTodos"_s), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"btnOk"_s), Qt::LeftButton);
    });
    click(screen->sbtCliente);
    EXPECT_TRUE(stCliente.isEmpty());
    EXPECT_FALSE(screen->grbLocalDeEntrega->isEnabled());
    EXPECT_TRUE(screen->rbtListaLocalEntrCli->Checked());
    EXPECT_TRUE(screen->btpLocalEntrega->isEnabledTo(screen->grbLocalDeEntrega));
    EXPECT_EQ(s(stLocalEntrega), ",7,");
}

TEST_F(SelectionLists, SellersKeepTheirListThroughTodosAndLista)
{
    click(screen->rbtLVendedor);
    EXPECT_TRUE(screen->sbtVendedor->isEnabled());
    whenDialogOpens([](PickerDialog *dialog) {
        EXPECT_EQ(s(dialog->windowTitle()), "Vendedor");
        markRowsAndConfirm(dialog, {0});
    });
    click(screen->sbtVendedor);
    EXPECT_EQ(s(stVendedor), ",0001,");
    click(screen->rbtTVendedor);
    EXPECT_FALSE(screen->sbtVendedor->isEnabled());
    click(screen->rbtLVendedor);
    EXPECT_TRUE(screen->sbtVendedor->isEnabled());
    EXPECT_EQ(s(stVendedor), ",0001,");
    EXPECT_FALSE(screen->grbLocalDeEntrega->isEnabled()) << "sellers never touch the locations";
}

TEST_F(SelectionLists, ANewScreenStartsOnTodosWithTheEarlierClientList)
{
    stCliente = u",000004,"_s;
    screen->Close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Cli_omv07230::CriaMovPed();
    screen = Cli_omv07230::frmMovPed;
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->rbtTCliente->Checked());
    EXPECT_FALSE(screen->grbLocalDeEntrega->isEnabled());
    click(screen->rbtLCliente);
    EXPECT_TRUE(deliveryGroupEnabled());
}

struct F9Case
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool opens;
};

void PrintTo(const F9Case &c, std::ostream *os)
{
    *os << c.name;
}

class F9OnLista : public SelectionLists, public ::testing::WithParamInterface<F9Case>
{};

TEST_P(F9OnLista, OpensThePickerWhateverTheModifiersAndNothingElseDoes)
{
    // The search button's state is not consulted: client "Todos" stays checked.
    int opened = 0;
    QPointer<QTimer> watch = whenDialogOpens([&](PickerDialog *dialog) {
        ++opened;
        dialog->reject();
    });
    screen->rbtLCliente->setFocus();
    QTest::keyClick(screen->rbtLCliente, GetParam().key, GetParam().modifiers);
    QTest::qWait(20);
    delete watch.data();
    EXPECT_EQ(opened, GetParam().opens ? 1 : 0);
    EXPECT_TRUE(stCliente.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, F9OnLista,
    ::testing::Values(F9Case{"F9", Qt::Key_F9, Qt::NoModifier, true},
                      F9Case{"ShiftF9", Qt::Key_F9, Qt::ShiftModifier, true},
                      F9Case{"CtrlF9", Qt::Key_F9, Qt::ControlModifier, true},
                      F9Case{"F8", Qt::Key_F8, Qt::NoModifier, false},
                      F9Case{"LetterX", Qt::Key_X, Qt::NoModifier, false}),
    [](const ::testing::TestParamInfo<F9Case> &info) { return info.param.name; });

TEST_F(SelectionLists, F9OnTheSellerListOpensTheSellerPicker)
{
    QString title;
    whenDialogOpens([&](PickerDialog *dialog) {
        title = dialog->windowTitle();
        dialog->reject();
    });
    screen->rbtLVendedor->setFocus();
    QTest::keyClick(screen->rbtLVendedor, Qt::Key_F9);
    EXPECT_EQ(s(title), "Vendedor");
}

TEST_F(SelectionLists, AFailingLocationFetchLeavesTheFocusOnListaAndReachesTheHost)
{
    stCliente = u",000004,"_s;
    click(screen->rbtLCliente);
    click(screen->rbtListaLocalEntrCli);
    stLocalEntrega = u",7,"_s;
    MessageRecorder shown;
    screen->rbtListaLocalEntrCli->setFocus();
    QTest::keyClick(screen->rbtListaLocalEntrCli, Qt::Key_F9);
    ASSERT_EQ(shown.messages.size(), 1u);
    EXPECT_EQ(shown.messages.front().kind, TMsgKind::Error);
    EXPECT_NE(s(shown.lastText()).find("servidor de aplicação"), std::string::npos)
        << s(shown.lastText());
    EXPECT_EQ(s(shown.messages.front().focusedAtShow), "rbtListaLocalEntrCli");
    EXPECT_EQ(s(stLocalEntrega), ",7,");
    EXPECT_EQ(s(stCliente), ",000004,");
}

// Answers the options dialog of the base screen's save or load button with Enter.
void confirmOptionsDialog()
{
    QTimer::singleShot(50, [] {
        auto *dialog = qobject_cast<OptionSetsDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog, Qt::Key_Return);
    });
}

TEST_F(SelectionLists, SavedOptionsCarryTheClientAndSellerListsOnly)
{
    QTemporaryDir dir;
    screen->SetOptionsFile(dir.filePath(u"OMV07230.opc"_s));
    stCliente = u",000004,"_s;
    stVendedor.clear();
    stLocalEntrega = u",7,"_s;
    screen->Opcoes().SetValues(u"stVendedor"_s, u",0009,"_s); // from an earlier load
    confirmOptionsDialog();
    QTest::mouseClick(screen->sbtSaveOpc, Qt::LeftButton);
    EXPECT_EQ(screen->Opcoes().IndexOfName(u"stVendedor"_s), -1) << "an empty list removes its line";
    EXPECT_EQ(s(screen->Opcoes().Values(u"stCliente"_s)), ",000004,");
    EXPECT_EQ(screen->Opcoes().IndexOfName(u"stLocalEntrega"_s), -1);

    // Load: the lists come back, the delivery group and the locations stay as they were.
    click(screen->rbtLCliente);
    ASSERT_TRUE(deliveryGroupEnabled());
    stCliente = u",000022,"_s;
    stVendedor = u",0002,"_s;
    stLocalEntrega = u",8,"_s;
    confirmOptionsDialog();
    QTest::mouseClick(screen->sbtLoadOpc, Qt::LeftButton);
    EXPECT_EQ(s(stCliente), ",000004,");
    EXPECT_TRUE(stVendedor.isEmpty());
    EXPECT_EQ(s(stLocalEntrega), ",8,");
    EXPECT_TRUE(deliveryGroupEnabled()) << "loading does not recompute the group";

    // A set without "stCliente" empties the client list.
    stCliente.clear();
    confirmOptionsDialog();
    QTest::mouseClick(screen->sbtSaveOpc, Qt::LeftButton);
    stCliente = u",000027,"_s;
    confirmOptionsDialog();
    QTest::mouseClick(screen->sbtLoadOpc, Qt::LeftButton);
    EXPECT_TRUE(stCliente.isEmpty());
}

TEST_F(SelectionLists, LoadedListRadiosEnableTheirSearchButtonsAgain)
{
    QTemporaryDir dir;
    screen->SetOptionsFile(dir.filePath(u"OMV07230.opc"_s));
    click(screen->rbtLCliente);
    click(screen->rbtLVendedor);
    stCliente = u",000004,"_s;
    confirmOptionsDialog();
    QTest::mouseClick(screen->sbtSaveOpc, Qt::LeftButton);
    click(screen->rbtTCliente);
    click(screen->rbtTVendedor);
    ASSERT_FALSE(screen->sbtCliente->isEnabled());

    // The base checks the saved "Lista" radios without their handlers; the buttons follow them.
    confirmOptionsDialog();
    QTest::mouseClick(screen->sbtLoadOpc, Qt::LeftButton);
    EXPECT_TRUE(screen->rbtLCliente->Checked());
    EXPECT_TRUE(screen->sbtCliente->isEnabled());
    EXPECT_TRUE(screen->sbtVendedor->isEnabled());
    EXPECT_FALSE(deliveryGroupEnabled()) << "loading does not recompute the group";
}

// The delivery-location radios describe stLocalEntrega, which is not saved: a set saved with
// delivery "Lista" checked comes back with the radios as the screen has them, so the list
// check cannot refuse a report for a list the user cannot see; a set of an older file that still
// holds the radios does not restore them either.
TEST_F(SelectionLists, LoadedOptionsLeaveTheDeliveryRadiosAsTheScreenHasThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"OMV07230.opc"_s);
    screen->SetOptionsFile(path);
    stCliente = u",000004,"_s;
    click(screen->rbtLCliente);
    ASSERT_TRUE(deliveryGroupEnabled());
    click(screen->rbtListaLocalEntrCli);
    stLocalEntrega = u",7,"_s;
    confirmOptionsDialog();
    QTest::mouseClick(screen->sbtSaveOpc, Qt::LeftButton);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    saved.close();
    EXPECT_FALSE(text.contains(u"LocalEntrCli"_s)) << s(text);
    EXPECT_TRUE(text.contains(u"ctl:rbtLCliente=1"_s)) << s(text);

    click(screen->rbtTCliente); // empties the locations, delivery "Todos"
    ASSERT_TRUE(stLocalEntrega.isEmpty());
    confirmOptionsDialog();
    QTest::mouseClick(screen->sbtLoadOpc, Qt::LeftButton);
    EXPECT_TRUE(screen->rbtLCliente->Checked());
    EXPECT_TRUE(screen->rbtTLocalEntrCli->Checked());
    EXPECT_FALSE(screen->rbtListaLocalEntrCli->Checked());
    EXPECT_NO_THROW(screen->Vd_Lista()) << "the list check has nothing hidden to refuse";

    // An older file that kept the radios: they are not restored.
    QFile older(path);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly | QIODevice::Truncate));
    older.write("# Opções salvas\npadrao=Velho\n[Velho]\nctl:rbtLCliente=1\n"
                "ctl:rbtTLocalEntrCli=0\nctl:rbtListaLocalEntrCli=1\nstCliente=,000004,\n");
    older.close();
    confirmOptionsDialog();
    QTest::mouseClick(screen->sbtLoadOpc, Qt::LeftButton);
    EXPECT_TRUE(screen->rbtTLocalEntrCli->Checked());
    EXPECT_NO_THROW(screen->Vd_Lista());
}

} // namespace
