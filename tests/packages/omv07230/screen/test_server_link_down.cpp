// The screen with no application server to reach: it opens all the same, and a call that needs
// the server connects again with the settings of that moment and ends, at the host's default
// handler, with a message that names the address and port.
#include "support/FreeLoopbackPort.h"
#include "support/ScreenFixture.h"

#include <components/TNetConnection.h>
#include <vcl/EventBinding.h>
#include <vcl/TClientDataSet.h>

using namespace Qt::StringLiterals;

namespace {

class ScreenWithoutServer : public ScreenFixture
{
protected:
    void configureEnvironment(Environment &env) override
    {
        port = freeLoopbackPort();
        env.setValue(Environment::ServerPortKey, port);
    }

    static std::string refused(int port)
    {
        return "Não foi possível conectar ao servidor de aplicação em 127.0.0.1:" +
               std::to_string(port) + ": a conexão foi recusada ou o endereço não foi encontrado.";
    }

    int port = 0;
};

TEST_F(ScreenWithoutServer, OpensAndTheLaterCallNamesTheServerItCouldNotReach)
{
    ASSERT_GT(port, 0);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_FALSE(screen->netMovePed->Connected());
    EXPECT_EQ(screen->netMovePed->LastConnectError().toStdString(), refused(port));

    // The call connects again, reading the address anew: here it has moved meanwhile.
    const int movedTo = freeLoopbackPort();
    Environment::current().setValue(Environment::ServerPortKey, movedTo);
    MessageRecorder shown;
    QString clients = u",000001,"_s;
    EXPECT_FALSE(guardedCall([&] { screen->loadLocalEntrega(clients); }));
    ASSERT_EQ(shown.messages.size(), 1u);
    EXPECT_EQ(shown.messages.front().kind, TMsgKind::Error);
    EXPECT_EQ(shown.lastText().toStdString(), refused(movedTo));
    EXPECT_EQ(clients.toStdString(), ",000001,") << "a failed call leaves the list alone";
    EXPECT_FALSE(screen->cdsLocalEntrega->Active());
    EXPECT_FALSE(screen->netMovePed->Connected());
}

} // namespace
