/*
 * Supplies the application-server tests with databases and with two kinds of client. Building a
 * DemoDatabase runs the external omv-demo-db program and leaves either connection parameters in
 * params_ or a reason in whyNot_, so a test checks whyNot() before it calls writeSettings(),
 * rows() or execute(), which work from params_. Calls through httplib end in toAnswer(), which
 * turns a result into status, body and parsed envelope, or a transport error. rawExchange() and
 * RawConnection go round httplib and share connectLoopback(), so the bytes of a request reach the
 * server just as the test wrote them.
 */
#include "AppServerTestSupport.h"

#include <vcl/SqlConnectionSetup.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace appserver_test {

namespace {

// Appended to the arguments of every build, so both engines are asked for the same numbers of
// orders and products from the same seed.
const QStringList demoScale{u"--orders"_s, u"300"_s, u"--products"_s, u"400"_s,
                            u"--seed"_s,   u"7"_s,   u"--quiet"_s};

// Returns an empty string on success, which the callers store in whyNot_ as it is.
QString runDemoBuilder(const QStringList &arguments)
{
    // Without OMV_BUILD_DIR the QDir is the current directory, so the program is then looked for
    // in bin/ below it.
    const QString builder =
        QDir(qEnvironmentVariable("OMV_BUILD_DIR")).absoluteFilePath(u"bin/omv-demo-db"_s);
    QProcess process;
    process.start(builder, arguments + demoScale);
    // The wait also fails when the program could not be started; standard error is empty then and
    // errorString() carries the reason. The exit code means something only after a normal exit, so
    // that is tested first.
    if (!process.waitForFinished(180'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return u"omv-demo-db failed: "_s + QString::fromUtf8(process.readAllStandardError()) +
               process.errorString();
    return {};
}

// Returns a blocking socket that the caller must close, or -1 when bind or connect fails, with the
// socket already closed.
int connectLoopback(int port, const char *source = nullptr)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (source) {
        // The port stays zero, so only the source address is fixed and the system picks the port.
        // The bind has to come before connect, which would otherwise choose the address itself.
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether a raw answer holds its whole body (by Content-Length).
bool complete(const std::string &answer)
{
    // Without the blank line the head may still be arriving, so false here means "read on".
    const size_t headEnd = answer.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return false;
    const std::string head = answer.substr(0, headEnd);
    // The match is case-sensitive. An answer without this field never counts as complete, and
    // rawExchange() then reads until the server closes or the time runs out.
    const size_t field = head.find("Content-Length: ");
    if (field == std::string::npos)
        return false;
    // 16 is the length of "Content-Length: ", so the number starts right after it.
    const size_t length = std::stoul(head.substr(field + 16));
    // The 4 is the blank line's "\r\n\r\n": with the head ending at 100 and a length of 20, at
    // least 124 bytes must be there.
    return answer.size() >= headEnd + 4 + length;
}

Answer toAnswer(const httplib::Result &result)
{
    Answer answer;
    // A failed result holds no response to read, so the answer keeps status 0 and carries just the
    // error text.
    if (!result) {
        answer.transportError = httplib::to_string(result.error());
        return answer;
    }
    answer.status = result->status;
    answer.body = result->body;
    // A body that is not a JSON object gives an empty envelope, not an error; body still holds the
    // text.
    answer.envelope = QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
    return answer;
}

} // namespace

std::string engineName(Engine engine)
{
    return engine == Engine::Sqlite ? "Sqlite" : "Postgres";
}

DemoDatabase::DemoDatabase(Engine engine) : engine_(engine)
{
    if (engine == Engine::Sqlite) {
        params_.driver = u"QSQLITE"_s;
        // The file lives in the object's temporary folder and goes away with it.
        params_.databaseName = dir_.filePath(u"demo.db"_s);
        whyNot_ = runDemoBuilder({u"--sqlite"_s, params_.databaseName});
        return;
    }
    const auto server = scratch::postgresFromEnvironment(&whyNot_);
    if (!server) {
        // Kept apart from whyNot_ so that a test can tell an absent server from a build that
        // failed.
        missingServer_ = true;
        return;
    }
    buildOnPostgres(*server, qEnvironmentVariable("OMV_PG_PASSWORD_FILE"));
}

DemoDatabase::DemoDatabase(const TConnectionParams &server, const QString &passwordFile)
    : engine_(Engine::Postgres)
{
    buildOnPostgres(server, passwordFile);
}

void DemoDatabase::buildOnPostgres(const TConnectionParams &server, const QString &passwordFile)
{
    passwordFile_ = passwordFile;
    postgres_ = std::make_unique<scratch::PostgresDatabase>(server);
    whyNot_ = postgres_->error();
    if (!whyNot_.isEmpty())
        return;
    // Taken from the scratch database, not from the server passed in, so the builder, the settings
    // file and rows() all address the new database.
    params_ = postgres_->params();
    whyNot_ = runDemoBuilder(
        {u"--pg"_s,
         u"host=%1 port=%2 dbname=%3 user=%4"_s.arg(params_.hostName, QString::number(params_.port),
                                                     params_.databaseName, params_.userName),
         u"--password-file"_s, passwordFile});
}

DemoDatabase::~DemoDatabase() = default;

QString DemoDatabase::writeSettings(const QString &name,
                                    const QList<std::pair<QString, QVariant>> &extra) const
{
    const QString file = dir_.filePath(name);
    // QSettings merges into a file that exists, so keys of an earlier call with the same name
    // would survive without this.
    QFile::remove(file);
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(u"database/driver"_s, params_.driver);
    if (engine_ == Engine::Sqlite) {
        settings.setValue(u"database/path"_s, params_.databaseName);
    } else {
        settings.setValue(u"database/host"_s, params_.hostName);
        settings.setValue(u"database/port"_s, params_.port);
        settings.setValue(u"database/name"_s, params_.databaseName);
        settings.setValue(u"database/user"_s, params_.userName);
        settings.setValue(u"database/passwordFile"_s, passwordFile_);
    }
    // Written last, so an extra value replaces a database key set above.
    for (const auto &[key, value] : extra)
        settings.setValue(key, value);
    // Puts the values on disk before the path is handed out for another process to read.
    settings.sync();
    return file;
}

QList<QStringList> DemoDatabase::rows(const QString &sql, const QVariantList &values) const
{
    // addDatabase() replaces a connection of the same name, hence a fresh name for each call.
    const QString connection = u"appserver-test-"_s + QUuid::createUuid().toString();
    QList<QStringList> result;
    {
        // The inner block destroys the query and this handle before removeDatabase(), which must
        // not run while either still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(params_.driver, connection);
        applyConnectionParams(db, params_);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(sql);
            for (const QVariant &value : values)
                query.addBindValue(value);
            if (query.exec()) {
                while (query.next()) {
                    QStringList row;
                    // Every column becomes text, so SQL NULL and an empty string look the same to
                    // the caller.
                    for (int i = 0; i < query.record().count(); ++i)
                        row.append(query.value(i).toString());
                    result.append(row);
                }
            } else {
                // A failed statement fails the running test and gives an empty list.
                ADD_FAILURE() << query.lastError().text().toStdString();
            }
        } else {
            ADD_FAILURE() << db.lastError().text().toStdString();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return result;
}

QString DemoDatabase::execute(const QStringList &statements) const
{
    return scratch::execute(params_, statements);
}

QString DemoDatabase::remove()
{
    // On Linux a process that already has the file open keeps reading it; what fails is opening it
    // by name again.
    if (engine_ == Engine::Sqlite)
        return QFile::remove(params_.databaseName) ? QString() : u"cannot remove the file"_s;
    QString error;
    const auto server = scratch::postgresFromEnvironment(&error);
    if (!server)
        return error;
    const QString connection = u"appserver-test-drop"_s;
    {
        // Connects with the server's own parameters, because PostgreSQL refuses to drop the
        // database a session is connected to.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, connection);
        applyConnectionParams(db, *server);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            // The name is the scratch database's own (letters, digits, '_').
            QSqlQuery drop(db);
            // FORCE ends the sessions of others, which would otherwise make the drop fail while a
            // server is running on it.
            if (!drop.exec(u"DROP DATABASE "_s + params_.databaseName + u" WITH (FORCE)"_s))
                error = drop.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return error;
}

Answer post(httplib::Client &client, const std::string &path, const std::string &body,
            const httplib::Headers &headers)
{
    return toAnswer(client.Post(path.c_str(), headers, body, "application/json"));
}

Answer get(httplib::Client &client, const std::string &path, const httplib::Headers &headers)
{
    return toAnswer(client.Get(path.c_str(), headers));
}

Answer callMethod(httplib::Client &client, const QString &method, const QJsonArray &args,
                  const QString &module)
{
    // With the default module, GetParamFilial and the argument "0001" give {"args":["0001"]}
    // posted to /rdm/Omv07230.rdmMovPed/GetParamFilial.
    const QByteArray body = QJsonDocument(QJsonObject{{u"args"_s, args}}).toJson(QJsonDocument::Compact);
    return post(client, "/rdm/" + module.toStdString() + "/" + method.toStdString(),
                body.toStdString());
}

std::unique_ptr<httplib::Client> clientFor(int port)
{
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_keep_alive(true);
    client->set_connection_timeout(std::chrono::seconds(5));
    client->set_read_timeout(std::chrono::seconds(30));
    return client;
}

QList<QStringList> packetRows(const QJsonObject &envelope)
{
    QList<QStringList> rows;
    // Missing keys read as empty objects and arrays, so an envelope without data gives no rows.
    for (const QJsonValue &row : envelope.value(u"data"_s).toObject().value(u"rows"_s).toArray()) {
        QStringList cells;
        // toString() is empty for a JSON number, so numbers are formatted apart, with up to six
        // significant digits: 1.0 becomes "1". Null and boolean cells become empty text.
        for (const QJsonValue &cell : row.toArray())
            cells.append(cell.isDouble() ? QString::number(cell.toDouble()) : cell.toString());
        rows.append(cells);
    }
    return rows;
}

int RawExchange::status() const
{
    // "HTTP/1.1 " has 9 characters, so the code sits at positions 9 to 11 and 12 is the shortest
    // usable answer: "HTTP/1.1 200" gives 200.
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12)
        return 0;
    return std::atoi(answer.substr(9, 3).c_str());
}

RawExchange rawExchange(int port, const std::string &bytes, std::chrono::milliseconds timeout,
                        bool endInput)
{
    RawExchange exchange;
    const int fd = connectLoopback(port);
    if (fd < 0)
        return exchange;
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send() may take only a part, hence the loop. MSG_NOSIGNAL turns a write to a closed
        // connection into an error instead of a SIGPIPE that would end the test program.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break; // the server may close early (a refused body): read what it said
        sent += size_t(n);
    }
    if (endInput)
        ::shutdown(fd, SHUT_WR);
    // One deadline for the whole answer: each poll gets only the time left, so a server that
    // trickles bytes cannot extend it.
    const auto until = std::chrono::steady_clock::now() + timeout;
    char buffer[16384];
    // Once the answer is complete the loop stops without looking for a close, so closedByServer
    // stays false even if the server closes right after.
    while (!complete(exchange.answer)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, int(left.count())) <= 0)
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative value an error such as a reset; both count as
        // closed by the server.
        if (n <= 0) {
            exchange.closedByServer = true;
            break;
        }
        exchange.answer.append(buffer, size_t(n));
    }
    ::close(fd);
    return exchange;
}

RawConnection::RawConnection(int port, const char *source) : socket_(connectLoopback(port, source)) {}

RawConnection::~RawConnection()
{
    if (socket_ >= 0)
        ::close(socket_);
}

bool RawConnection::send(const std::string &bytes)
{
    // One call, no retry: bytes taken only in part count as failure.
    return socket_ >= 0 &&
           ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

std::string RawConnection::receive(std::chrono::milliseconds timeout)
{
    std::string received;
    pollfd entry{socket_, POLLIN, 0};
    char buffer[16384];
    while (socket_ >= 0 && ::poll(&entry, 1, int(timeout.count())) > 0) {
        const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        received.append(buffer, size_t(n));
        // The full time-out applies to the first bytes only; after that, 50 ms of silence ends the
        // reading.
        timeout = std::chrono::milliseconds(50);
    }
    return received;
}

void RawConnection::endInput()
{
    if (socket_ >= 0)
        ::shutdown(socket_, SHUT_WR);
}

// False both when the time runs out and when there never was a connection. Pending bytes are read
// on the way, since the close shows only after them.
bool RawConnection::closedByServer(std::chrono::milliseconds timeout, std::string *received)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    while (socket_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd entry{socket_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&entry, 1, int(left.count())) <= 0)
            return false;
        const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
        if (n <= 0)
            return true;
        if (received)
            received->append(buffer, size_t(n));
    }
    return false;
}

long residentKiB(qint64 processId)
{
    QFile status(u"/proc/%1/status"_s.arg(processId));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line like "VmRSS:   12345 kB" gives 12345: the label is cut off, the blanks trimmed
        // and the first word read.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace appserver_test
