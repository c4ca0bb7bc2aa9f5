#pragma once
// What the application-server tests share: a demo database on either engine with a settings
// file for the server, the test's own look at that database, and calls to the server as a
// client makes them (kept-alive HTTP/JSON) or as raw bytes on a socket.
#include "support/ScratchDatabases.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QVariant>
#include <chrono>
#include <httplib.h>
#include <memory>
#include <string>
#include <ostream>

namespace appserver_test {

enum class Engine { Sqlite, Postgres };
std::string engineName(Engine engine);
inline void PrintTo(Engine engine, std::ostream *os)
{
    *os << engineName(engine);
}

inline const QString moduleName = QStringLiteral("Omv07230.rdmMovPed");

// A demo database built by omv-demo-db (SQLite: a file of its own; PostgreSQL: a database of
// its own on the server of the environment, dropped at the end).
class DemoDatabase
{
public:
    explicit DemoDatabase(Engine engine);
    // A PostgreSQL demo database on the given server (one of a test's own), built with the role
    // whose password the file holds.
    DemoDatabase(const TConnectionParams &server, const QString &passwordFile);
    ~DemoDatabase();

    Engine engine() const { return engine_; }
    // Empty when the database is there; else why not (no PostgreSQL server, a failed build).
    QString whyNot() const { return whyNot_; }
    bool missingServer() const { return missingServer_; }
    const TConnectionParams &params() const { return params_; }
    // A settings file for omv-appserver over this database, with the further "group/key" values.
    QString writeSettings(const QString &name,
                          const QList<std::pair<QString, QVariant>> &extra = {}) const;
    // The rows of a statement run by the test itself, every value as text.
    QList<QStringList> rows(const QString &sql, const QVariantList &values = {}) const;
    // Runs statements on a connection of the test (for breaking things on purpose).
    QString execute(const QStringList &statements) const;
    QString folder() const { return dir_.path(); }
    // The database goes away under a running server: the SQLite file is removed, the
    // PostgreSQL database dropped (its sessions ended). Empty on success, else the error.
    QString remove();

private:
    void buildOnPostgres(const TConnectionParams &server, const QString &passwordFile);

    Engine engine_;
    QTemporaryDir dir_;
    std::unique_ptr<scratch::PostgresDatabase> postgres_;
    TConnectionParams params_;
    QString passwordFile_; // PostgreSQL: the role's password, for the server's settings
    QString whyNot_;
    bool missingServer_ = false;
};

struct Answer
{
    int status = 0;           // 0: no answer at all
    QJsonObject envelope;     // the body, read as JSON
    std::string body;
    std::string transportError;
};

// POST /rdm/<module>/<method> with {"args":[...]} over the client's kept-alive connection.
Answer callMethod(httplib::Client &client, const QString &method, const QJsonArray &args,
                  const QString &module = moduleName);
Answer post(httplib::Client &client, const std::string &path, const std::string &body,
            const httplib::Headers &headers = {});
Answer get(httplib::Client &client, const std::string &path, const httplib::Headers &headers = {});
std::unique_ptr<httplib::Client> clientFor(int port);

// The data packet's rows as text ("1.0" style numbers as the JSON gave them).
QList<QStringList> packetRows(const QJsonObject &envelope);

// Bytes sent as they are on a fresh connection, and whatever comes back until the server closes
// it, the answer is complete, or the time-out passes.
struct RawExchange
{
    std::string answer;
    bool closedByServer = false;
    int status() const; // from the status line, 0 when there is none
};
// With endInput the client says it will send no more (shutdown for writing) after the bytes.
RawExchange rawExchange(int port, const std::string &bytes,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10),
                        bool endInput = false);

// A connection opened and left as the caller leaves it (for slow and half-sent requests).
class RawConnection
{
public:
    // source: the loopback address to connect from ("127.0.0.2"), so that a test can be
    // several clients; empty for the system's choice.
    explicit RawConnection(int port, const char *source = nullptr);
    ~RawConnection();
    bool connected() const { return socket_ >= 0; }
    bool send(const std::string &bytes);
    // What arrived within the time-out, without waiting for more.
    std::string receive(std::chrono::milliseconds timeout);
    // Says the client sends no more (shutdown for writing); the connection can still read.
    void endInput();
    // Whether the server closes the connection within the time-out (what it sends first is read
    // into received, when given, else dropped).
    bool closedByServer(std::chrono::milliseconds timeout, std::string *received = nullptr);

private:
    int socket_ = -1;
};

// The resident memory of a process in KiB (VmRSS of /proc/PID/status), or -1.
long residentKiB(qint64 processId);

} // namespace appserver_test
