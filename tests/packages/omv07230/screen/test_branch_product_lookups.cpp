// The branch and product lookups on the real screen with a real omv-appserver over the tests'
// demo database: the branch chosen fills code and name; the product search asks the server for
// the parameters of the typed branch (initial product) or of the user's branch (final product)
// and lists the levels the branch's flag allows; an empty branch and one without a parameters
// row; a statement without the two parameters; the chosen product; codes and registration
// numbers shown through their masks.
#include "support/AppServerProcess.h"
#include "support/ModalDialogs.h"
#include "support/ScreenFixture.h"
#include "support/ServerRequirement.h"
#include "support/TempFiles.h"

#include <components/TADOIBQuery.h>
#include <components/TADOIBStringField.h>
#include <pickers/TBtnPesquisa.h>
#include <components/TButtonFlat.h>
#include <vcl/TClientDataSet.h>
#include <vcl/TEdit.h>
#include <vcl/TMaskEdit.h>
#include <vcl/TRadioButton.h>
#include <vcl/TStringField.h>

#include <QLabel>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

// Comparing std::string values makes GoogleTest print readable text when an expectation fails.
std::string s(const QString &text)
{
    return text.toStdString();
}

// The base SetUp has configureEnvironment called while the screen is being prepared, so the server
// is already running and its port is in the environment when the screen makes its first request.
// SetUp then looks at the start result.
class Lookups : public ScreenFixture
{
protected:
    void configureEnvironment(Environment &env) override
    {
        // The server reads the same SQLite file as the screen, so the rows it returns match those
        // the screen's own queries list.
        const QString settings = files.write(
            u"appserver.ini"_s,
            "[database]\ndriver=QSQLITE\npath=" + qgetenv("OMV_TEST_DB") + "\n");
        server = std::make_unique<AppServerProcess>(settings, QStringList{u"--workers"_s, u"1"_s});
        // The error is only recorded here; SetUp turns it into a skip or a failure once the base
        // fixture is set up.
        serverError = server->start();
        env.setValue(Environment::ServerPortKey, server->port());
        // The picture has the 14 digits of a company number. Persons' numbers have 11 digits and
        // must not be shown through it, which the client picker test checks.
        env.setValue(Environment::CnpjPictureKey, u"00.000.000/0000-00;0;_"_s);
    }

    void SetUp() override
    {
        ScreenFixture::SetUp();
        if (!serverError.isEmpty())
            OMV_SKIP_OR_FAIL(serverError);
        screen->FormActivate(screen); // the product masks of the first activation
    }

    // Row and column are positions in the model, and the value is the display text, so codes come
    // back with their masks as the user sees them. The dialog must hold a grid named grdLista.
    static QString cell(PickerDialog *dialog, int row, int column)
    {
        auto *grid = dialog->findChild<QTableView *>(u"grdLista"_s);
        return grid->model()->index(row, column).data().toString();
    }

    static QString count(PickerDialog *dialog)
    {
        return dialog->findChild<QLabel *>(u"lblContagem"_s)->text();
    }

    // Opens a product lookup, records what it lists, and picks the row at the given position
    // (or cancels with -1).
    QString productLookup(TBtnPesquisa *button, int pick)
    {
        QString listed;
        // The handler is registered before the click because the click opens the dialog and
        // returns only after it has closed. For the same reason the handler can write to the local
        // variable by reference.
        whenDialogOpens([&](PickerDialog *dialog) {
            // The count label begins with an ellipsis while the rows are still being counted, so
            // reading it earlier would record an unfinished text.
            EXPECT_EVENTUALLY(!count(dialog).startsWith(u"…"_s));
            listed = count(dialog);
            auto *grid = dialog->findChild<QTableView *>(u"grdLista"_s);
            // Escape leaves the branch and product fields as they were, so a test can make several
            // searches one after another and look only at the lists.
            if (pick < 0) {
                QTest::keyClick(grid, Qt::Key_Escape);
                return;
            }
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(pick, 0));
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        return listed;
    }

    // Members are destroyed in reverse order, so the server goes before the temporary files that
    // hold its settings. Keep files declared above server.
    TempFiles files;
    std::unique_ptr<AppServerProcess> server;
    QString serverError;
};

TEST_F(Lookups, TheChosenBranchFillsCodeAndName)
{
    whenDialogOpens([](PickerDialog *dialog) {
        EXPECT_EQ(s(dialog->windowTitle()), "Filial");
        // Two presses of Down lead from the first row to row 2, so this check ties the row that is
        // about to be chosen to code 0003.
        EXPECT_EQ(s(cell(dialog, 2, 0)), "0003");
        auto *grid = dialog->findChild<QTableView *>(u"grdLista"_s);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
    });
    QTest::mouseClick(screen->btnFilial, Qt::LeftButton);
    EXPECT_EQ(s(screen->edtCdFilial->Text()), "0003");
    EXPECT_EQ(s(screen->edtNmFilial->Text()), "FILIAL RIBEIRÃO PRETO")
        << "the name (in the edit's upper case) goes in after the code's change handler ran";
}

TEST_F(Lookups, ProductSearchesUseTheTypedBranchOrTheUsersBranchParameters)
{
    // 0003 has IDBLPRCOMEST N: every level; the user's branch 0001 has S: the products alone.
    screen->edtCdFilial->SetText(u"0003"_s);
    // The flag N lets all 400 products through, while the S of branch 0001 leaves 364 in the
    // search further down. The two counts show which branch's flag was used.
    EXPECT_EQ(s(productLookup(screen->btnPesqProdIni, -1)), "400 registros");
    EXPECT_EQ(s(screen->cdsParamFilialCDFILIAL->AsString()), "0003");
    EXPECT_EQ(s(screen->cdsParamFilialIDBLPRCOMEST->AsString()), "N");
    EXPECT_EQ(s(screen->qryProduto->ParamByName(u"P_CDFILIAL"_s)->AsString()), "0003");
    EXPECT_EQ(screen->qryProduto->ParamByName(u"P_CDNVPRODUTO"_s)->AsInteger(), 3);

    // The final product's search loads the parameters of the user's branch, so the flag comes from
    // 0001 although 0003 is still typed on the screen.
    EXPECT_EQ(s(productLookup(screen->btnPesqProdFim, -1)), "364 registros");
    EXPECT_EQ(s(screen->cdsParamFilialCDFILIAL->AsString()), "0001") << "FiliProc";
    EXPECT_EQ(s(screen->qryProduto->ParamByName(u"P_CDFILIAL"_s)->AsString()), "0003")
        << "the statement is for the branch on the screen";
}

TEST_F(Lookups, AnEmptyBranchAndOneWithoutParametersGiveAnEmptyFlag)
{
    // With no branch typed there is no parameters row, and the empty flag lists the same 400
    // products as N does.
    screen->edtCdFilial->SetText({});
    EXPECT_EQ(s(productLookup(screen->btnPesqProdIni, -1)), "400 registros");
    EXPECT_TRUE(screen->cdsParamFilial->IsEmpty());
    EXPECT_EQ(s(screen->qryProduto->ParamByName(u"P_CDFILIAL"_s)->AsString()), "");

    // Branch 0005 takes the other way to the same result: a code is sent, but no parameters row
    // comes back for it, and the flag field then reads as empty text.
    screen->edtCdFilial->SetText(u"0005"_s);
    EXPECT_EQ(s(productLookup(screen->btnPesqProdIni, -1)), "400 registros");
    EXPECT_TRUE(screen->cdsParamFilial->IsEmpty());
    EXPECT_TRUE(screen->cdsParamFilialIDBLPRCOMEST->AsString().isEmpty());
}

TEST_F(Lookups, TheChosenProductFillsCodeAndNameShownThroughThePicture)
{
    QString shownCode;
    whenDialogOpens([&](PickerDialog *dialog) {
        // Cells also show an ellipsis until their rows have been read, so the code is taken only
        // after the first row has arrived.
        EXPECT_EVENTUALLY(!cell(dialog, 0, 0).startsWith(u"…"_s));
        shownCode = cell(dialog, 0, 0);
        auto *grid = dialog->findChild<QTableView *>(u"grdLista"_s);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
    });
    QTest::mouseClick(screen->btnPesqProdIni, Qt::LeftButton);
    const QString code = screen->medProdIni->Text();
    // The stored code has six digits and no dots. Cut as 1, 2 and 3 characters it must equal the
    // grid's text: a code 101001 would be listed as 1.01.001.
    ASSERT_EQ(code.size(), 6) << s(code);
    EXPECT_EQ(s(shownCode), s(code.left(1) + u'.' + code.mid(1, 2) + u'.' + code.mid(3)));
    EXPECT_FALSE(screen->edtNmProdIni->Text().isEmpty()) << "the name, after the change handler";
    // The product query must still stand on the chosen record after the dialog closes, as the name
    // is compared with its current row.
    EXPECT_EQ(s(screen->edtNmProdIni->Text()), s(screen->qryProdutoNMPRODUTO->AsString()));
}

TEST_F(Lookups, AStatementWithoutTheTwoParametersOpensWithNoneSet)
{
    screen->qryProduto->Close();
    screen->qryProduto->SQL().SetLines({u"SELECT"_s, u"   CDARVPROD, NMPRODUTO, CDPRODUTO"_s,
                                        u"FROM"_s, u"   PRODUTO"_s});
    // Replacing the statement also replaces the declared parameters, so none is left here. Opening
    // must then work without the branch and level values that the screen gives its usual
    // statement.
    ASSERT_EQ(screen->qryProduto->Params().Count(), 0);
    screen->qryProduto->Open();
    EXPECT_FALSE(screen->qryProduto->IsEmpty());
}

TEST_F(Lookups, ClientPickerShowsEachRegistrationNumberWithItsOwnMask)
{
    QStringList shown;
    whenDialogOpens([&](PickerDialog *dialog) {
        // The first three rows hold both kinds of number, two with 14 digits and one with 11, so a
        // single mask for the whole column would fail here.
        for (int row = 0; row < 3; ++row)
            shown.append(cell(dialog, row, 0));
        dialog->reject();
    });
    QTest::mouseClick(screen->rbtLCliente, Qt::LeftButton);
    QTest::mouseClick(screen->sbtCliente, Qt::LeftButton);
    EXPECT_EQ(shown, (QStringList{u"04.891.039/0001-05"_s, u"126.869.184-46"_s,
                                  u"18.938.195/0001-80"_s}));
}

TEST_F(Lookups, DeliveryLocationsOfTheListedClientsComeFromTheServerAndArePicked)
{
    // Client 000004 (a person: CPF 126.869.184-46) and its delivery locations.
    Cli_omv07230::stCliente = u",000004,"_s;
    QTest::mouseClick(screen->rbtLCliente, Qt::LeftButton);
    QTest::mouseClick(screen->rbtListaLocalEntrCli, Qt::LeftButton);
    // A disabled button ignores the click, the dialog would never open and its handler would not
    // run. Stopping here gives a clearer failure than the empty values would.
    ASSERT_TRUE(screen->btpLocalEntrega->isEnabled());
    QStringList columns;
    QString number;
    QString firstKey;
    int rows = 0;
    // Everything worth checking is copied out of the dialog while it is open, because its grid
    // cannot be relied on after it closes.
    whenDialogOpens([&](PickerDialog *dialog) {
        EXPECT_EQ(s(dialog->windowTitle()), "Local de Entrega");
        auto *grid = dialog->findChild<QTableView *>(u"grdLista"_s);
        rows = grid->model()->rowCount();
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            columns.append(grid->model()->headerData(c, Qt::Horizontal).toString());
        number = cell(dialog, 0, 2);
        firstKey = cell(dialog, 0, 0);
        grid->setFocus();
        // Space marks the current row and Return confirms the dialog. The marked key is written
        // between commas, so a key 12 would give ",12,".
        QTest::keyClick(grid, Qt::Key_Space);
        QTest::keyClick(grid, Qt::Key_Return);
    });
    QTest::mouseClick(screen->btpLocalEntrega, Qt::LeftButton);
    EXPECT_GE(rows, 1);
    EXPECT_EQ(columns, (QStringList{u"Código"_s, u"Descrição"_s, u"Inscrição"_s,
                                    u"Nome Fantasia"_s}))
        << "IDMARCADO is never shown";
    EXPECT_EQ(s(number), "126.869.184-46");
    EXPECT_EQ(s(Cli_omv07230::stLocalEntrega), s(u","_s + firstKey + u","_s));
}

// F4 and Alt+Down in a field open its lookup, as the button would (it takes no focus).
struct LookupCase
{
    // The field is looked up by its object name, which must match the name of an edit on the
    // screen.
    const char *name;
    const char *field;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const LookupCase &c, std::ostream *os)
{
    *os << c.name;
}

class LookupKeys : public Lookups, public ::testing::WithParamInterface<LookupCase>
{
};

TEST_P(LookupKeys, OpenTheFieldsLookup)
{
    const LookupCase &c = GetParam();
    // findChild also returns objects of derived classes, which is how the masked product edits are
    // found as TEdit.
    auto *field = screen->findChild<TEdit *>(QString::fromLatin1(c.field));
    ASSERT_NE(field, nullptr);
    // Qt gives the keyboard focus only inside the active window, so the main window is activated
    // before the field asks for it.
    QApplication::setActiveWindow(main.get());
    field->setFocus();
    QString title;
    whenDialogOpens([&](PickerDialog *dialog) {
        title = dialog->windowTitle();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::keyClick(field, c.key, c.modifiers);
    // The title is filled only by the dialog handler, so it stays empty when the key opened
    // nothing.
    EXPECT_FALSE(title.isEmpty()) << "the lookup dialog opened";
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LookupKeys,
    ::testing::Values(LookupCase{"BranchF4", "edtCdFilial", Qt::Key_F4, Qt::NoModifier},
                      LookupCase{"BranchAltDown", "edtCdFilial", Qt::Key_Down, Qt::AltModifier},
                      LookupCase{"ProductF4", "medProdIni", Qt::Key_F4, Qt::NoModifier},
                      LookupCase{"FinalProductAltDown", "medProdFinal", Qt::Key_Down,
                                 Qt::AltModifier}),
    [](const ::testing::TestParamInfo<LookupCase> &info) { return std::string(info.param.name); });

} // namespace
