// The screen's link over a list of servers, without a load balancer: it connects to the first
// that answers (past a port nobody listens on and one that never accepts), a call goes on with
// the next server when the one in use is killed, a call that was sent is not given to another
// server, and the message when none answers names them all. Real omv-appserver processes over
// one SQLite demo database.
#include "apps/omv-appserver/AppServerTestSupport.h"
#include "LoopbackResponder.h"
#include "support/AppServerProcess.h"
#include "support/ErrorText.h"
#include "support/FreeLoopbackPort.h"
#include "support/ServerRequirement.h"

#include <data/MovPedServerLink.h>

#include <components/Environment.h>
#include <components/TNetConnection.h>
#include <vcl/TClientDataSet.h>
#include <vcl/TStringField.h>

#include <QObject>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

using namespace Qt::StringLiterals;
using appserver_test::DemoDatabase;
using appserver_test::Engine;

namespace {

std::string text(const QString &value)
{
    return value.toStdString();
}

// A loopback port whose listen queue is full and never read: a connect to it is not accepted and
// times out, as with a server that hangs or a machine that drops the packets.
class UnacceptingListener
{
public:
    UnacceptingListener()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(listener_, 0) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        // The one connection the queue holds; every later one waits.
        filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(filler_, reinterpret_cast<sockaddr *>(&address), length) != 0)
            port_ = 0;
    }
    ~UnacceptingListener()
    {
        ::close(filler_);
        ::close(listener_);
    }
    UnacceptingListener(const UnacceptingListener &) = delete;
    UnacceptingListener &operator=(const UnacceptingListener &) = delete;

    int port() const { return port_; }

private:
    int listener_ = -1;
    int filler_ = -1;
    int port_ = 0;
};

class SeveralServers : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { db = new DemoDatabase(Engine::Sqlite); }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(db->whyNot().isEmpty()) << text(db->whyNot());
        Environment::current().clear();
        for (auto &server : servers) {
            server = std::make_unique<AppServerProcess>(db->writeSettings(u"appserver.ini"_s),
                                                        QStringList{u"--workers"_s, u"2"_s});
            const QString whyNot = server->start();
            if (!whyNot.isEmpty())
                OMV_SKIP_OR_FAIL(whyNot);
        }
        branch = db->rows(u"SELECT CDFILIAL FROM PARAMFILIAL ORDER BY CDFILIAL"_s)
                     .value(0)
                     .value(0);
        ASSERT_FALSE(branch.isEmpty());
    }
    void TearDown() override { Environment::current().clear(); }

    static QString at(int port) { return u"127.0.0.1:%1"_s.arg(port); }
    void listServers(const QStringList &entries)
    {
        Environment::current().setValue(Environment::ServerUrlKey, entries.join(u", "_s));
        Environment::current().setValue(Environment::ServerPortKey, 8211);
    }
    static int served(const AppServerProcess &server)
    {
        return int(server.standardError().count(u"GetParamFilial 200 "_s));
    }
    void loadsTheBranch()
    {
        link.loadParamFilial(branch);
        EXPECT_EQ(text(link.cdsParamFilialCDFILIAL->AsString()), text(branch));
    }

    static DemoDatabase *db;
    std::unique_ptr<AppServerProcess> servers[2];
    QString branch;
    QObject owner;
    MovPedServerLink link{&owner};
};

DemoDatabase *SeveralServers::db = nullptr;

TEST_F(SeveralServers, TheFirstThatAnswersServesTheCalls)
{
    const UnacceptingListener hanging;
    ASSERT_NE(hanging.port(), 0);
    Environment::current().setValue(Environment::ServerConnectTimeoutKey, 300);
    listServers({at(freeLoopbackPort()), at(hanging.port()), at(servers[0]->port()),
                 at(servers[1]->port())});

    link.netMovePed->SetConnected(true); // as the screen opens
    ASSERT_TRUE(link.netMovePed->Connected()) << text(link.netMovePed->LastConnectError());
    EXPECT_EQ(text(link.netMovePed->address()), text(at(servers[0]->port())));
    for (int i = 0; i < 3; ++i)
        loadsTheBranch();
    EXPECT_EQ(served(*servers[0]), 3);
    EXPECT_EQ(served(*servers[1]), 0);
}

TEST_F(SeveralServers, ACallGoesOnWithTheNextWhenTheOneInUseIsKilled)
{
    const int first = servers[0]->port();
    const int second = servers[1]->port();
    listServers({at(first), at(second)});
    loadsTheBranch();
    ASSERT_EQ(served(*servers[0]), 1);

    ASSERT_EQ(::kill(pid_t(servers[0]->processId()), SIGKILL), 0);
    servers[0]->stop(); // reaps it
    for (int i = 0; i < 3; ++i)
        loadsTheBranch();
    EXPECT_EQ(served(*servers[1]), 3);
    EXPECT_EQ(text(link.netMovePed->address()), text(at(second)));

    // The last one gone too: the call names both, each with its reason, and the next call
    // connects afresh.
    servers[1]->stop();
    const std::string refused = "a conexão foi recusada ou o endereço não foi encontrado";
    EXPECT_EQ(errorOf([&] { link.loadParamFilial(branch); }),
              "A chamada de GetParamFilial falhou: nenhum dos servidores de aplicação respondeu: " +
                  text(at(second)) + " (" + refused + "); " + text(at(first)) + " (" + refused +
                  ").");
    EXPECT_FALSE(link.netMovePed->Connected());
    ASSERT_EQ(text(servers[1]->start()), "");
    loadsTheBranch();
    EXPECT_EQ(text(link.netMovePed->address()), text(at(second)));
}

// A server that has the request and does not answer in time keeps it: the call fails naming
// that server, and the next one never sees it.
TEST_F(SeveralServers, ACallThatWasSentIsNotGivenToAnother)
{
    LoopbackResponder slow;
    slow.delayAnswers(1500);
    Environment::current().setValue(Environment::ServerReadTimeoutKey, 500);
    listServers({at(slow.port()), at(servers[0]->port())});

    EXPECT_EQ(errorOf([&] { link.loadParamFilial(branch); }),
              "A chamada de GetParamFilial ao servidor de aplicação em " + text(at(slow.port())) +
                  " falhou: o servidor não respondeu em 0,5 s.");
    EXPECT_EQ(slow.posts(), 1);
    EXPECT_EQ(served(*servers[0]), 0);
}

TEST_F(SeveralServers, WhenNoneAnswersTheConnectNamesThemAll)
{
    const UnacceptingListener hanging;
    ASSERT_NE(hanging.port(), 0);
    const int nobody = freeLoopbackPort();
    Environment::current().setValue(Environment::ServerConnectTimeoutKey, 300);
    listServers({at(nobody), at(hanging.port())});

    link.netMovePed->SetConnected(true); // ThrowException false: the screen still opens
    EXPECT_FALSE(link.netMovePed->Connected());
    const std::string expected =
        "Não foi possível conectar a nenhum dos servidores de aplicação: " + text(at(nobody)) +
        " (a conexão foi recusada ou o endereço não foi encontrado); " + text(at(hanging.port())) +
        " (o servidor não aceitou a conexão em 0,3 s).";
    EXPECT_EQ(text(link.netMovePed->LastConnectError()), expected);
    EXPECT_EQ(errorOf([&] { link.loadParamFilial(branch); }), expected);
}

} // namespace
