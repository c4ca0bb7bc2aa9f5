// The screen's link through a real HAProxy over the shipped configuration (round robin,
// GET /health, one retry on another server when a connect fails) in front of two real
// omv-appserver processes: one is killed (SIGKILL) while the screen keeps calling, and the calls
// go on. At most the call in flight on the killed server fails, with a message naming the call.
#include "apps/omv-appserver/AppServerTestSupport.h"
#include "support/AppServerProcess.h"
#include "support/HaproxyProcess.h"
#include "support/ServerRequirement.h"

#include <data/MovPedServerLink.h>

#include <components/Environment.h>
#include <components/TNetConnection.h>
#include <vcl/Exceptions.h>
#include <vcl/TClientDataSet.h>
#include <vcl/TStringField.h>

#include <QElapsedTimer>
#include <QObject>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <thread>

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

int served(const AppServerProcess &server)
{
    const QString log = server.standardError();
    return int(log.count(u"GetParamFilial 200 "_s) + log.count(u"getLocalDeEntrega 200 "_s));
}

TEST(BehindHaproxy, TheCallsGoOnWhenOneServerIsKilled)
{
    const DemoDatabase db(Engine::Sqlite);
    ASSERT_TRUE(db.whyNot().isEmpty()) << text(db.whyNot());
    std::unique_ptr<AppServerProcess> servers[2];
    for (auto &server : servers) {
        server = std::make_unique<AppServerProcess>(db.writeSettings(u"appserver.ini"_s),
                                                    QStringList{u"--workers"_s, u"2"_s});
        const QString whyNot = server->start();
        if (!whyNot.isEmpty())
            OMV_SKIP_OR_FAIL(whyNot);
    }
    const HaproxyProcess haproxy({servers[0]->port(), servers[1]->port()});
    if (!haproxy.error().isEmpty())
        OMV_SKIP_OR_FAIL(haproxy.error());

    Environment::current().clear();
    Environment::current().setValue(Environment::ServerUrlKey, u"127.0.0.1"_s);
    Environment::current().setValue(Environment::ServerPortKey, haproxy.port());
    const QString branch =
        db.rows(u"SELECT CDFILIAL FROM PARAMFILIAL ORDER BY CDFILIAL"_s).value(0).value(0);
    const QList<QStringList> clients =
        db.rows(u"SELECT DISTINCT CDCLIENTE FROM LOCALENTRCLIENTE ORDER BY CDCLIENTE"_s);
    ASSERT_FALSE(branch.isEmpty());
    ASSERT_GE(clients.size(), 2);
    const QString clientList = u","_s + clients.at(0).at(0) + u","_s + clients.at(1).at(0) + u","_s;

    QObject owner;
    MovPedServerLink link(&owner);
    int calls = 0;
    QStringList failures;
    // The screen's two calls in turn; each one checked against what it must load.
    const auto call = [&] {
        ++calls;
        try {
            if (calls % 2 == 0) {
                link.loadParamFilial(branch);
                if (link.cdsParamFilialCDFILIAL->AsString() != branch)
                    failures.append(u"wrong branch: "_s + link.cdsParamFilialCDFILIAL->AsString());
            } else {
                QString list = clientList;
                link.loadLocalEntrega(list);
                if (link.cdsLocalEntrega->RecordCount() == 0 || list != clientList)
                    failures.append(u"no delivery locations"_s);
            }
        } catch (const Exception &error) {
            failures.append(error.Message());
        }
    };

    // Both servers take calls.
    for (int i = 0; i < 20; ++i)
        call();
    ASSERT_TRUE(failures.isEmpty()) << text(failures.join(u"\n"_s));
    ASSERT_GT(served(*servers[0]), 0) << "round robin";
    ASSERT_GT(served(*servers[1]), 0) << "round robin";

    // The first server is killed while the calls go on, and they go on past the time HAProxy's
    // checks need to see it gone (2 failed checks, 2 s apart).
    const int beforeKill = calls;
    const pid_t victim = pid_t(servers[0]->processId());
    std::atomic<int> killed{-1};
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        killed = ::kill(victim, SIGKILL);
    });
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 7000)
        call();
    killer.join();
    ASSERT_EQ(killed.load(), 0);
    EXPECT_EQ(servers[0]->stop(), -1) << "it was killed, not stopped"; // and reaped
    const int secondBefore = served(*servers[1]);
    for (int i = 0; i < 20; ++i)
        call();

    EXPECT_LE(failures.size(), 1) << text(failures.join(u"\n"_s));
    for (const QString &failure : failures)
        EXPECT_TRUE(failure.startsWith(u"A chamada de "_s) ||
                    failure.startsWith(u"O servidor de aplicação em 127.0.0.1:"_s))
            << text(failure);
    EXPECT_GT(calls - beforeKill, 40) << "calls made while and after the server was killed";
    EXPECT_EQ(served(*servers[1]) - secondBefore, 20) << "the last calls all went to the survivor";
    std::cout << "calls " << calls << ", failed " << failures.size() << "\n";
    Environment::current().clear();
}

} // namespace
