// The client picker as the screen opens it over the demo database, driven by keys and mouse:
// Home/End, "Marcar todos" then OK writing every client in the order the database reads them,
// and the window keeping its width while the count line grows.
#include "support/ModalDialogs.h"
#include "support/ScreenFixture.h"

#include <pickers/PickerStatement.h>
#include <components/SelectionListString.h>
#include <components/TADOIBQuery.h>
#include <components/TButtonFlat.h>
#include <vcl/TRadioButton.h>
#include <vcl/TSpeedButton.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>

using namespace Qt::StringLiterals;
using Cli_omv07230::stCliente;

namespace {

// The client keys read with the picker's own statement over the screen's client query.
QStringList clientKeysInReadingOrder(const QString &clientStatement)
{
    QStringList keys;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"client-keys"_s);
        db.setDatabaseName(qEnvironmentVariable("OMV_TEST_DB"));
        EXPECT_TRUE(db.open());
        const PickerStatement statement(clientStatement, u"QSQLITE"_s, u"CDCLIENTE"_s);
        QSqlQuery query(statement.keys({}), db);
        while (query.next())
            keys.append(query.value(0).toString());
    }
    QSqlDatabase::removeDatabase(u"client-keys"_s);
    return keys;
}

class ClientPicker : public ScreenFixture
{};

TEST_F(ClientPicker, MarkAllThenOkWritesEveryClientAndTheWindowKeepsItsWidth)
{
    QTest::mouseClick(screen->rbtLCliente, Qt::LeftButton);
    whenDialogOpens([](PickerDialog *dialog) {
        auto *count = dialog->findChild<QLabel *>(u"lblContagem"_s);
        auto *grid = dialog->findChild<QTableView *>(u"grdLista"_s);
        EXPECT_EVENTUALLY(!dialog->isBusy() && count->text() == u"0 de 30 marcados"_s);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_End);
        EXPECT_EQ(grid->currentIndex().row(), 29);
        QTest::keyClick(grid, Qt::Key_Home);
        EXPECT_EQ(grid->currentIndex().row(), 0);

        dialog->resize(dialog->minimumSizeHint().width(), dialog->height());
        QApplication::processEvents();
        const int width = dialog->width();
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"btnMarcarTodos"_s), Qt::LeftButton);
        auto *search = dialog->findChild<QLineEdit *>(u"edtPesquisa"_s);
        QTest::keyClicks(search, u"zzz-nenhum"_s);
        EXPECT_EVENTUALLY(count->text() == u"30 de 30 marcados · 0 encontrados"_s);
        QApplication::processEvents();
        EXPECT_EQ(dialog->width(), width);
        search->clear();
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"btnOk"_s), Qt::LeftButton);
    });
    QTest::mouseClick(screen->sbtCliente, Qt::LeftButton);
    const QStringList keys = clientKeysInReadingOrder(screen->qryCliente->statement());
    ASSERT_EQ(keys.size(), 30);
    EXPECT_EQ(stCliente.toStdString(), selectionString(keys).toStdString());
}

} // namespace
