// What a failed connect does with ThrowException true and false, the before-connect handler run
// at every attempt (a call's included), and an address that is not configured. No server listens
// on the ports used here.
#include "support/ErrorText.h"
#include "support/FreeLoopbackPort.h"
#include <components/Environment.h>
#include <components/TNetConnection.h>

#include <vcl/Exceptions.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// One way for a connect to fail, run with raising on or off. Both modes must build the same
// message; they differ only in whether connecting raises it.
struct FailedConnectCase
{
    const char *name;
    bool throwException;
    QString host; // "" : not configured
    bool freePort; // false: port 0
    const char *message; // "%p" stands for the port
};

std::ostream &operator<<(std::ostream &out, const FailedConnectCase &c)
{
    return out << c.name;
}

class FailedConnect : public ::testing::TestWithParam<FailedConnectCase>
{
protected:
    // Removes settings another test may have left, so the address under test comes from the row
    // alone.
    void SetUp() override { Environment::current().clear(); }
};

TEST_P(FailedConnect, RaisesOrStaysClosedAndTheCallRaises)
{
    const FailedConnectCase &row = GetParam();
    const int port = row.freePort ? freeLoopbackPort() : 0;
    std::string expected = row.message;
    if (const size_t at = expected.find("%p"); at != std::string::npos)
        expected.replace(at, 2, std::to_string(port));

    TNetConnection connection;
    connection.SetServerName(u"Omv07230.rdmMovPed"_s);
    connection.SetThrowException(row.throwException);
    int attempts = 0;
    // The address is set only in here. The expected message can name the host and port only if the
    // handler runs before the connection reads them, so the message also proves the order.
    connection.BeforeConnect = [&](QObject *sender) {
        ++attempts;
        EXPECT_EQ(sender, &connection);
        connection.SetHost(row.host);
        connection.SetPort(port);
    };

    const std::string atConnect = errorOf([&] { connection.SetConnected(true); });
    // With raising off the connect returns quietly, and the failure shows only in LastConnectError
    // and in Connected staying false.
    EXPECT_EQ(atConnect, row.throwException ? expected : "(no error)");
    EXPECT_EQ(connection.LastConnectError().toStdString(), expected);
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(attempts, 1);

    // A call connects again, before-connect handler first, and raises whatever ThrowException says.
    std::string atCall;
    // Only the connection error is caught. An exception of another type would leave the test body
    // and fail the test, so the type is checked along with the text.
    try {
        connection.AppServer().Call(u"GetParamFilial"_s, u"0001"_s);
        atCall = "(no error)";
    } catch (const ESocketConnectionError &error) {
        atCall = error.Message().toStdString();
    }
    EXPECT_EQ(atCall, expected);
    // The first attempt came from SetConnected and the second from the call, so a failed connect
    // does not stop later calls from trying again.
    EXPECT_EQ(attempts, 2);
    EXPECT_FALSE(connection.Connected());
    connection.SetConnected(false); // closing a closed link does nothing
}

// The IPv6 row checks that the address is put in brackets, so its colons do not run into the port.
// In the list row the first entry has its own port, but the second has none and the general port
// is 0, so the message names that entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedConnect,
    ::testing::Values(
        FailedConnectCase{"no_server_raising", true, u"127.0.0.1"_s, true,
                          "Não foi possível conectar ao servidor de aplicação em 127.0.0.1:%p: a "
                          "conexão foi recusada ou o endereço não foi encontrado."},
        FailedConnectCase{"no_server_quiet", false, u"127.0.0.1"_s, true,
                          "Não foi possível conectar ao servidor de aplicação em 127.0.0.1:%p: a "
                          "conexão foi recusada ou o endereço não foi encontrado."},
        FailedConnectCase{"ipv6_loopback_quiet", false, u"::1"_s, true,
                          "Não foi possível conectar ao servidor de aplicação em [::1]:%p: a "
                          "conexão foi recusada ou o endereço não foi encontrado."},
        FailedConnectCase{"list_entry_without_port", true, u"127.0.0.1:8211, 127.0.0.1"_s, false,
                          "O endereço do servidor de aplicação não está configurado corretamente "
                          "(servidor '127.0.0.1:8211, 127.0.0.1', porta 0): '127.0.0.1' não diz a "
                          "porta."},
        FailedConnectCase{"not_configured_quiet", false, u""_s, false,
                          "O endereço do servidor de aplicação não está configurado corretamente "
                          "(servidor '', porta 0)."}),
    [](const ::testing::TestParamInfo<FailedConnectCase> &info) {
        return std::string(info.param.name);
    });

} // namespace
