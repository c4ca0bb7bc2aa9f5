// The screen's server link against a real omv-appserver process over a demo database, on SQLite
// and on PostgreSQL: both methods into their client datasets, the by-reference list written back,
// an error envelope at the caller, every call asking the server again, a restarted server, and
// the token the settings name.
#include "apps/omv-appserver/AppServerTestSupport.h"
#include "support/AppServerProcess.h"
#include "support/ErrorText.h"
#include "support/ServerRequirement.h"
#include "support/SocketTraffic.h"
#include "support/TempFiles.h"

#include <data/MovPedServerLink.h>

#include <components/CheckResultServ.h>
#include <components/Environment.h>
#include <components/TNetConnection.h>
#include <vcl/Exceptions.h>
#include <vcl/TClientDataSet.h>
#include <vcl/TFloatField.h>
#include <vcl/TStringField.h>

#include <QFile>
#include <QObject>
#include <gtest/gtest.h>

#include <netinet/tcp.h>
#include <sys/socket.h>

#include <map>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;
using appserver_test::DemoDatabase;
using appserver_test::Engine;

namespace {

// One demo database per engine for the whole run (building one takes seconds); the PostgreSQL
// one is dropped at the end.
class SharedDemoDatabases : public ::testing::Environment
{
public:
    static DemoDatabase &of(Engine engine)
    {
        std::unique_ptr<DemoDatabase> &db = databases()[engine];
        if (!db)
            db = std::make_unique<DemoDatabase>(engine);
        return *db;
    }
    void TearDown() override { databases().clear(); }

private:
    static std::map<Engine, std::unique_ptr<DemoDatabase>> &databases()
    {
        static std::map<Engine, std::unique_ptr<DemoDatabase>> all;
        return all;
    }
};
[[maybe_unused]] ::testing::Environment *const sharedDatabases =
    ::testing::AddGlobalTestEnvironment(new SharedDemoDatabases);

std::string text(const QString &value)
{
    return value.toStdString();
}

class ServedLink : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        db = &SharedDemoDatabases::of(GetParam());
        if (db->missingServer())
            OMV_SKIP_OR_FAIL(db->whyNot());
        ASSERT_TRUE(db->whyNot().isEmpty()) << text(db->whyNot());
        Environment::current().clear();
        ASSERT_NO_FATAL_FAILURE(startServer());
    }
    void TearDown() override { Environment::current().clear(); }

    // wait: Listening for a server that asks for a token (its /health too).
    void startServer(const QStringList &arguments = {},
                     AppServerProcess::Wait wait = AppServerProcess::Wait::Healthy)
    {
        server = std::make_unique<AppServerProcess>(db->writeSettings(u"appserver.ini"_s),
                                                    QStringList{u"--workers"_s, u"2"_s} + arguments);
        const QString whyNot = server->start(wait);
        ASSERT_TRUE(whyNot.isEmpty()) << text(whyNot);
        Environment::current().setValue(Environment::ServerUrlKey, u"127.0.0.1"_s);
        Environment::current().setValue(Environment::ServerPortKey, server->port());
    }

    // How many calls of the method the server answered with 200 (its log has one line each).
    int served(const char *method) const
    {
        return int(server->standardError().count(QString::fromLatin1(method) + u" 200 "_s));
    }

    QString branchWithParameters() const
    {
        const QList<QStringList> rows =
            db->rows(u"SELECT CDFILIAL FROM PARAMFILIAL ORDER BY CDFILIAL"_s);
        return rows.isEmpty() ? QString() : rows.first().first();
    }

    QStringList clientsWithLocations(int count) const
    {
        QStringList clients;
        for (const QStringList &row : db->rows(
                 u"SELECT DISTINCT CDCLIENTE FROM LOCALENTRCLIENTE ORDER BY CDCLIENTE"_s)) {
            if (clients.size() < count)
                clients.append(row.first());
        }
        return clients;
    }

    DemoDatabase *db = nullptr;
    std::unique_ptr<AppServerProcess> server;
    QObject owner;
    MovPedServerLink link{&owner};
};

TEST_P(ServedLink, BothMethodsFillTheirDatasetsOpenOnTheFirstRow)
{
    const QString branch = branchWithParameters();
    ASSERT_FALSE(branch.isEmpty());
    link.loadParamFilial(branch);
    ASSERT_TRUE(link.cdsParamFilial->Active());
    EXPECT_EQ(link.cdsParamFilial->RecNo(), 1);
    EXPECT_EQ(text(link.cdsParamFilialCDFILIAL->AsString()), text(branch));
    EXPECT_EQ(text(link.cdsParamFilialIDBLPRCOMEST->AsString()),
              text(db->rows(u"SELECT IDBLPRCOMEST FROM PARAMFILIAL WHERE CDFILIAL = ?"_s, {branch})
                       .value(0)
                       .value(0)));

    const QStringList clients = clientsWithLocations(2);
    ASSERT_EQ(clients.size(), 2);
    QString list = u","_s + clients.join(u',') + u","_s;
    link.loadLocalEntrega(list);
    const QList<QStringList> expected = db->rows(
        u"SELECT L.NRLOCALENTRCLIENTE, L.DSLOCALENTRCLIENTE, L.CDCLIENTE, C.NRINSJURCLIE, "
        u"C.NMFANTCLIE, C.IDTPIJURCLIE FROM LOCALENTRCLIENTE L JOIN CLIENTE C "
        u"ON C.CDCLIENTE = L.CDCLIENTE WHERE L.CDCLIENTE IN (?, ?) "
        u"ORDER BY L.CDCLIENTE, L.NRLOCALENTRCLIENTE"_s,
        {clients.at(0), clients.at(1)});
    ASSERT_FALSE(expected.isEmpty());
    TClientDataSet &locations = *link.cdsLocalEntrega;
    ASSERT_EQ(locations.RecordCount(), expected.size());
    locations.First();
    EXPECT_EQ(locations.RecNo(), 1);
    for (const QStringList &row : expected) {
        EXPECT_EQ(text(link.cdsLocalEntregaIDMARCADO->AsString()), "N");
        EXPECT_DOUBLE_EQ(link.cdsLocalEntregaNRLOCALENTRCLIENTE->AsFloat(), row.at(0).toDouble());
        EXPECT_EQ(text(link.cdsLocalEntregaDSLOCALENTRCLIENTE->AsString()), text(row.at(1)));
        EXPECT_EQ(text(link.cdsLocalEntregaCDCLIENTE->AsString()), text(row.at(2)));
        EXPECT_EQ(text(link.cdsLocalEntregaNRINSJURCLIE->AsString()), text(row.at(3)));
        EXPECT_EQ(text(link.cdsLocalEntregaNMFANTCLIE->AsString()), text(row.at(4)));
        EXPECT_EQ(text(link.cdsLocalEntregaIDTPIJURCLIE->AsString()), text(row.at(5)));
        locations.Next();
    }
    EXPECT_TRUE(locations.Eof());
}

TEST_P(ServedLink, TheListTheServerLeavesInTheArgumentIsWrittenBack)
{
    const QStringList clients = clientsWithLocations(2);
    ASSERT_EQ(clients.size(), 2);
    // The server reads the list in its canonical form (each key once, no empty pieces) and
    // leaves that in the argument.
    QString list = u","_s + clients.at(1) + u",,"_s + clients.at(0) + u","_s + clients.at(1) +
                   u","_s;
    link.loadLocalEntrega(list);
    EXPECT_EQ(text(list), text(u","_s + clients.at(1) + u","_s + clients.at(0) + u","_s));
    EXPECT_GT(link.cdsLocalEntrega->RecordCount(), 0);
    EXPECT_EQ(text(link.cdsLocalEntregaCDCLIENTE->AsString()), text(clients.at(1)))
        << "in list order";

    // No key at all: an empty list comes back, and an empty dataset with all seven fields.
    QString nothing = u",,"_s;
    link.loadLocalEntrega(nothing);
    EXPECT_EQ(text(nothing), "");
    EXPECT_TRUE(link.cdsLocalEntrega->Active());
    EXPECT_TRUE(link.cdsLocalEntrega->IsEmpty());
}

TEST_P(ServedLink, AnErrorEnvelopeReachesTheCallerWithTheServersMessage)
{
    const QString branch = branchWithParameters();
    link.loadParamFilial(branch);
    ASSERT_EQ(link.cdsParamFilial->RecordCount(), 1);

    // The table goes away under the running server: it answers with an error envelope.
    ASSERT_EQ(text(db->execute({u"ALTER TABLE PARAMFILIAL RENAME TO PARAMFILIAL_FORA"_s})), "");
    try {
        link.loadParamFilial(branch);
        ADD_FAILURE() << "no error raised";
    } catch (const EServerError &error) {
        EXPECT_EQ(text(error.code()), "banco");
        EXPECT_FALSE(error.Message().isEmpty());
        EXPECT_TRUE(error.Message().contains(u"PARAMFILIAL"_s, Qt::CaseInsensitive))
            << text(error.Message());
    }
    EXPECT_EQ(text(db->execute({u"ALTER TABLE PARAMFILIAL_FORA RENAME TO PARAMFILIAL"_s})), "");
    EXPECT_EQ(link.cdsParamFilial->RecordCount(), 1) << "the earlier content stays";

    // A method the module does not have: the server's own words.
    const std::string unknown = errorOf([&] {
        CheckResultServ(link.netMovePed->AppServer().Call(u"GetParamFiliais"_s, branch), true, 0);
    });
    EXPECT_NE(unknown.find("GetParamFiliais"), std::string::npos) << unknown;
}

TEST_P(ServedLink, EveryCallAsksTheServerAgainAndReplacesTheContent)
{
    const QList<QStringList> branches =
        db->rows(u"SELECT CDFILIAL, IDBLPRCOMEST FROM PARAMFILIAL ORDER BY CDFILIAL"_s);
    ASSERT_GE(branches.size(), 2);
    const QString first = branches.at(0).at(0);
    const QString flag = branches.at(0).at(1);
    const QString changed = flag == u"S"_s ? u"N"_s : u"S"_s;

    link.loadParamFilial(first);
    EXPECT_EQ(text(link.cdsParamFilialIDBLPRCOMEST->AsString()), text(flag));
    const QString update = u"UPDATE PARAMFILIAL SET IDBLPRCOMEST = ? WHERE CDFILIAL = ?"_s;
    db->rows(update, {changed, first});
    link.loadParamFilial(first);
    EXPECT_EQ(text(link.cdsParamFilialIDBLPRCOMEST->AsString()), text(changed))
        << "the second call read the database again";
    db->rows(update, {flag, first});

    link.loadParamFilial(branches.at(1).at(0));
    EXPECT_EQ(link.cdsParamFilial->RecordCount(), 1);
    EXPECT_EQ(text(link.cdsParamFilialCDFILIAL->AsString()), text(branches.at(1).at(0)));
    // A branch without parameters: no error, an empty dataset, an empty flag.
    link.loadParamFilial(u"ZZZZ"_s);
    EXPECT_TRUE(link.cdsParamFilial->IsEmpty());
    EXPECT_EQ(text(link.cdsParamFilialIDBLPRCOMEST->AsString()), "");
    EXPECT_EQ(served("GetParamFilial"), 4);
}

// The process's TCP sockets connected to 127.0.0.1:port, with whether each has TCP_NODELAY.
static QList<bool> noDelayOfSocketsTo(int port)
{
    QList<bool> found;
    for (const int fd : socketsConnectedTo(port)) {
        int noDelay = 0;
        socklen_t size = sizeof noDelay;
        if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size) == 0)
            found.append(noDelay != 0);
    }
    return found;
}

// A call goes out whole at once: the head and the body are two writes, and with Nagle's
// algorithm the body would wait for the server to acknowledge the head (on a distant server a
// round trip, and its delayed acknowledgement on top).
TEST_P(ServedLink, TheLinksConnectionSendsEachWriteAtOnce)
{
    link.loadParamFilial(u"0001"_s);
    const QList<bool> sockets = noDelayOfSocketsTo(server->port());
    ASSERT_EQ(sockets.size(), 1) << "one kept-alive connection";
    EXPECT_TRUE(sockets.first());
}

// A large answer comes gzip-compressed (the link asks for it and inflates it): on a slow link it
// arrives in fewer round trips. The link's connection receives less than the plain answer alone.
TEST_P(ServedLink, ALargeAnswerArrivesCompressed)
{
    const QStringList clients = clientsWithLocations(1000); // every client with a location
    ASSERT_GE(clients.size(), 10);
    const QString list = u","_s + clients.join(u',') + u","_s;
    const std::string body = R"({"args":[")" + text(list) + R"("]})";
    const appserver_test::RawExchange plain = appserver_test::rawExchange(
        server->port(), "POST /rdm/Omv07230.rdmMovPed/getLocalDeEntrega HTTP/1.1\r\n"
                        "Host: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body);
    ASSERT_EQ(plain.status(), 200) << plain.answer.substr(0, 300);
    ASSERT_GT(plain.answer.size(), 4000u) << "large enough to be worth compressing";

    QString argument = list;
    link.loadLocalEntrega(argument);
    const QList<QStringList> all = db->rows(u"SELECT COUNT(*) FROM LOCALENTRCLIENTE"_s);
    EXPECT_EQ(link.cdsLocalEntrega->RecordCount(), all.value(0).value(0).toInt());
    EXPECT_LT(bytesReceivedFrom(server->port()), qint64(plain.answer.size()));
}

TEST_P(ServedLink, ARestartedServerServesTheNextCall)
{
    const QString branch = branchWithParameters();
    link.loadParamFilial(branch);
    ASSERT_TRUE(link.netMovePed->Connected());

    ASSERT_EQ(text(server->restart()), "");
    link.loadParamFilial(branch);
    EXPECT_EQ(text(link.cdsParamFilialCDFILIAL->AsString()), text(branch));

    // Stopped: the call says where it could not connect; started again: the next one works.
    const int port = server->port();
    server->stop();
    EXPECT_EQ(errorOf([&] { link.loadParamFilial(branch); }),
              "A chamada de GetParamFilial ao servidor de aplicação em 127.0.0.1:" +
                  std::to_string(port) +
                  " falhou: a conexão foi recusada ou o endereço não foi encontrado.");
    ASSERT_EQ(text(server->start()), "");
    link.loadParamFilial(branch);
    EXPECT_EQ(text(link.cdsParamFilialCDFILIAL->AsString()), text(branch));
}

TEST_P(ServedLink, TheTokenFileOfTheSettingsIsSentToTheServer)
{
    TempFiles files;
    const QString token = files.write(u"server.token"_s, "s3gredo-de-teste\n");
    ASSERT_TRUE(QFile::setPermissions(token, QFile::ReadOwner | QFile::WriteOwner));
    server->stop();
    ASSERT_NO_FATAL_FAILURE(
        startServer({u"--token-file"_s, token}, AppServerProcess::Wait::Listening));
    const QString branch = branchWithParameters();

    // Without the token every call is refused, in the server's words.
    EXPECT_EQ(errorOf([&] { link.loadParamFilial(branch); }),
              "Acesso não autorizado: a requisição não traz o token de acesso correto.");

    link.netMovePed->Close();
    Environment::current().setValue(Environment::ServerTokenFileKey, token);
    link.loadParamFilial(branch);
    EXPECT_EQ(text(link.cdsParamFilialCDFILIAL->AsString()), text(branch));

    // A token file that cannot be read: a failed connect that names the file.
    link.netMovePed->Close();
    Environment::current().setValue(Environment::ServerTokenFileKey, files.dir.filePath(u"nada"_s));
    EXPECT_EQ(errorOf([&] { link.loadParamFilial(branch); }),
              "Não foi possível ler o arquivo do token do servidor de aplicação '" +
                  text(files.dir.filePath(u"nada"_s)) + "'.");
}

// A list too long for one request (here a server that takes 4 KiB bodies, and 12,000 keys):
// the link sends it in pieces and the dataset gets what one call would give, in list order.
TEST_P(ServedLink, AListPastTheBodyLimitIsSentInPiecesAndJoinedInOrder)
{
    server->stop();
    server = std::make_unique<AppServerProcess>(
        db->writeSettings(u"small-bodies.ini"_s, {{u"appserver/maxBodyBytes"_s, 4096}}),
        QStringList{u"--workers"_s, u"2"_s});
    ASSERT_EQ(text(server->start()), "");
    Environment::current().setValue(Environment::ServerPortKey, server->port());

    const QStringList clients = clientsWithLocations(3);
    ASSERT_EQ(clients.size(), 3);
    QStringList keys;
    for (int i = 0; i < 12000; ++i) {
        keys.append(u"SEM"_s + QString::number(i).rightJustified(6, u'0'));
        if (i == 11000)
            keys.append(clients.at(0));
        if (i == 40)
            keys.append(clients.at(2));
        if (i == 6000)
            keys.append(clients.at(1));
    }
    keys.append(clients.at(2)); // once more: read once, where it came first
    QString list = u","_s + keys.join(u',') + u","_s;
    keys.removeLast();
    link.loadLocalEntrega(list);

    EXPECT_EQ(text(list), text(u","_s + keys.join(u',') + u","_s));
    QList<QStringList> expected;
    for (const QString &client : {clients.at(2), clients.at(1), clients.at(0)})
        expected += db->rows(u"SELECT L.CDCLIENTE, L.NRLOCALENTRCLIENTE FROM LOCALENTRCLIENTE L "
                             u"WHERE L.CDCLIENTE = ? ORDER BY L.NRLOCALENTRCLIENTE"_s,
                             {client});
    TClientDataSet &locations = *link.cdsLocalEntrega;
    ASSERT_EQ(locations.RecordCount(), expected.size());
    locations.First();
    for (const QStringList &row : expected) {
        EXPECT_EQ(text(link.cdsLocalEntregaCDCLIENTE->AsString()), text(row.at(0)));
        EXPECT_DOUBLE_EQ(link.cdsLocalEntregaNRLOCALENTRCLIENTE->AsFloat(), row.at(1).toDouble());
        locations.Next();
    }
    EXPECT_GT(served("getLocalDeEntrega"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServedLink, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine> &info) {
                             return appserver_test::engineName(info.param);
                         });

} // namespace
