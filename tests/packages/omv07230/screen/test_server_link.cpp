// The screen and a real omv-appserver over the tests' demo database: the link connects when the
// screen is created and disconnects as its close handler's last step, a delivery-location call
// writes the server's list back into the module's stCliente, and an address changed in the
// settings reaches the next screen that opens.
#include "support/AppServerProcess.h"
#include "support/ScreenFixture.h"
#include "support/TempFiles.h"

#include <components/TNetConnection.h>
#include <vcl/TClientDataSet.h>
#include <vcl/TDataSource.h>
#include <vcl/TStringField.h>

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Runs the form against a live server process and checks what passes between them. The environment
// hook starts the server and stores its port for the form's link to use. Tests then drive the form
// through the fixture's screen pointer, which closeScreen clears, so a test that goes on must
// create another form and assign the pointer again.
class ScreenWithServer : public ScreenFixture
{
protected:
    void configureEnvironment(Environment &env) override
    {
        startServer();
        env.setValue(Environment::ServerPortKey, server->port());
    }

    // A failed start is also kept in serverError, because EXPECT does not stop the test; tests
    // that depend on the server assert that it is empty.
    void startServer()
    {
        const QString settings = files.write(
            u"appserver.ini"_s,
            "[database]\ndriver=QSQLITE\npath=" + qgetenv("OMV_TEST_DB") + "\n");
        server = std::make_unique<AppServerProcess>(settings, QStringList{u"--workers"_s, u"1"_s});
        serverError = server->start();
        EXPECT_TRUE(serverError.isEmpty()) << serverError.toStdString();
    }

    // ASSERT returns only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void closeScreen()
    {
        QPointer<TfrmMovPed> closing = screen;
        closing->Close();
        // processEvents alone does not reliably deliver deferred deletes, and the QPointer turns
        // null only once the form is destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        ASSERT_TRUE(closing.isNull());
        screen = nullptr;
    }

    // A client of the demo database that has delivery locations.
    static QString clientWithLocations()
    {
        QString client;
        {
            // The inner scope destroys the query and the handle before removeDatabase, which needs
            // the connection out of use.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"probe"_s);
            db.setDatabaseName(qEnvironmentVariable("OMV_TEST_DB"));
            if (db.open()) {
                QSqlQuery query(u"SELECT MIN(CDCLIENTE) FROM LOCALENTRCLIENTE"_s, db);
                // MIN over an empty table still gives one row, holding NULL, so the result is then
                // an empty string.
                if (query.next())
                    client = query.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(u"probe"_s);
        return client;
    }

    // Declared before server and so destroyed after it, outliving the process that was given a
    // path from it.
    TempFiles files;
    std::unique_ptr<AppServerProcess> server;
    QString serverError;
};

TEST_F(ScreenWithServer, ConnectsOnCreationAndWritesTheServersListIntoStCliente)
{
    ASSERT_TRUE(serverError.isEmpty());
    EXPECT_TRUE(screen->netMovePed->Connected());
    EXPECT_EQ(screen->netMovePed->Port(), server->port());

    const QString client = clientWithLocations();
    ASSERT_FALSE(client.isEmpty());
    // The input differs from the expected answer on purpose: for client 000004, ",000004,,000004,"
    // must come back as ",000004,".
    Cli_omv07230::stCliente = u","_s + client + u",,"_s + client + u","_s;
    screen->loadLocalEntrega(Cli_omv07230::stCliente);
    EXPECT_EQ(Cli_omv07230::stCliente.toStdString(), QString(u","_s + client + u","_s).toStdString());
    EXPECT_EQ(screen->dtsLocalEntrega__->DataSet(), screen->cdsLocalEntrega);
    EXPECT_FALSE(screen->cdsLocalEntrega->IsEmpty());
    EXPECT_EQ(screen->cdsLocalEntregaCDCLIENTE->AsString().toStdString(), client.toStdString());
}

TEST_F(ScreenWithServer, ClosingDisconnectsAsTheLastStep)
{
    ASSERT_TRUE(screen->netMovePed->Connected());
    bool disconnected = false;
    // Starts true so that a handler that never ran cannot pass the check.
    bool flagAtDisconnect = true;
    screen->netMovePed->AfterDisconnect = [&](QObject *) {
        disconnected = true;
        flagAtDisconnect = Cli_omv07230::boIdCriado;
    };
    ASSERT_NO_FATAL_FAILURE(closeScreen());
    EXPECT_TRUE(disconnected);
    EXPECT_FALSE(flagAtDisconnect) << "the module flag is cleared before the link disconnects";
}

TEST_F(ScreenWithServer, AnAddressChangedInTheSettingsReachesTheNextScreen)
{
    ASSERT_TRUE(serverError.isEmpty());
    screen->loadParamFilial(u"0001"_s);
    ASSERT_NO_FATAL_FAILURE(closeScreen());

    // The server moves to another port, and the settings say so.
    const int before = server->port();
    server->stop();
    startServer();
    ASSERT_TRUE(serverError.isEmpty());
    // With an unchanged port, a form still using the old address would pass too.
    ASSERT_NE(server->port(), before);
    Environment::current().setValue(Environment::ServerPortKey, server->port());

    Cli_omv07230::CriaMovPed();
    screen = Cli_omv07230::frmMovPed;
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->netMovePed->Connected());
    EXPECT_EQ(screen->netMovePed->Port(), server->port());
    screen->loadParamFilial(u"0001"_s);
    EXPECT_EQ(screen->cdsParamFilialCDFILIAL->AsString().toStdString(), "0001");
}

} // namespace
