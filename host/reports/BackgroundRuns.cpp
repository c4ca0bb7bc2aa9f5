#include "BackgroundRuns.h"

#include <reports/BackgroundReportRun.h>
#include <reports/PendingOutputFile.h>
#include <reports/ReportFingerprint.h>

#include "HeldFileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <set>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

struct BackgroundRuns::Entry
{
    BackgroundRunInfo info;
    QString key; // what makes two requests identical
    std::shared_ptr<const ReportDefinition> definition;
    ReportRunRequest request;
    std::unique_ptr<BackgroundReportRun> worker;
    HeldFileLock runLock; // held while the run waits or runs (shared history only)
};

namespace {

constexpr int pollInterval = 1000; // ms between looks at the other hosts' runs

const QString endedWithItsHost = u"O programa foi encerrado antes do fim da execução."_s;

bool isLive(BackgroundRunState state)
{
    return state == BackgroundRunState::Queued || state == BackgroundRunState::Running;
}

// Identity, time and size of a file: a rename over it or a rewrite changes it.
QByteArray fileStamp(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QByteArray::number(qulonglong(st.st_ino)) + ':' + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) +
           '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + ':' +
           QByteArray::number(qlonglong(st.st_size));
}

bool sameRecord(const BackgroundRunInfo &a, const BackgroundRunInfo &b)
{
    return a.state == b.state && a.rows == b.rows && a.pages == b.pages && a.error == b.error &&
           a.file == b.file && a.ended == b.ended && a.title == b.title;
}

const struct
{
    BackgroundRunState state;
    QString name; // as the history file keeps it
    QString text;
} stateNames[] = {
    {BackgroundRunState::Queued, u"queued"_s, u"na fila"_s},
    {BackgroundRunState::Running, u"running"_s, u"executando"_s},
    {BackgroundRunState::Done, u"done"_s, u"concluído"_s},
    {BackgroundRunState::Failed, u"failed"_s, u"falhou"_s},
    {BackgroundRunState::Cancelled, u"cancelled"_s, u"cancelado"_s},
};

QString stateName(BackgroundRunState state)
{
    for (const auto &s : stateNames) {
        if (s.state == state)
            return s.name;
    }
    return {};
}

BackgroundRunState stateFromName(const QString &name)
{
    for (const auto &s : stateNames) {
        if (s.name == name)
            return s.state;
    }
    return BackgroundRunState::Failed;
}

// Everything of a definition that shapes its output: two requests join only when their outputs
// would be the same, so an edit of a width, a format or a weight between them is a new run.
QStringList definitionParts(const ReportDefinition &d)
{
    const auto number = [](double value) { return QString::number(value, 'g', 17); };
    QStringList parts{d.title, QString::number(d.version), QString::number(int(d.page.size)),
                      d.page.landscape ? u"L"_s : u"P"_s, number(d.page.margins.left()),
                      number(d.page.margins.top()), number(d.page.margins.right()),
                      number(d.page.margins.bottom())};
    for (const ReportColumn &c : d.columns) {
        parts << c.field << c.caption << number(c.width) << QString::number(int(c.align))
              << QString::number(int(c.format.kind)) << QString::number(c.format.decimals)
              << QString::number(int(c.fontWeight));
    }
    for (const ReportGroup &g : d.groups)
        parts << g.field << g.header << g.footer << g.subtotals.join(u',');
    parts << d.totals.join(u',');
    return parts;
}

// Same definition, same format, same statements and values, same filters described.
QString requestKey(const ReportDefinition &definition, const ReportRunRequest &request,
                   ReportFileFormat format, const QString &fingerprint)
{
    QStringList parts{reportFormatExtension(format), fingerprint, request.filterSummary};
    for (const BoundQuery &query : request.parameters.queries)
        parts.append(query.statement);
    parts += definitionParts(definition);
    return parts.join(u'\x1f');
}

const QList<TFieldDef> historyFields{
    {u"CDRELATCFTHR"_s, ftInteger, 0},  {u"NMRELAT"_s, ftString, 200},
    {u"DSARQUIVO"_s, ftString, 1000},   {u"DSFORMATO"_s, ftString, 10},
    {u"DSSITUACAO"_s, ftString, 20},    {u"QTLINHAS"_s, ftLargeint, 0},
    {u"QTPAGINAS"_s, ftInteger, 0},     {u"DSERRO"_s, ftString, 2000},
    {u"DSPARAMETROS"_s, ftString, 20},  {u"DTSUBMISSAO"_s, ftDateTime, 0},
    {u"DTFIM"_s, ftDateTime, 0},
};

DataPacket packetOf(const QList<BackgroundRunInfo> &runs)
{
    DataPacket packet;
    packet.fields = historyFields;
    for (const BackgroundRunInfo &r : runs) {
        packet.rows.append({r.id, r.title, r.file, reportFormatExtension(r.format),
                            stateName(r.state), r.rows, r.pages, r.error, r.fingerprint,
                            r.submitted, r.ended.isValid() ? QVariant(r.ended) : QVariant()});
    }
    return packet;
}

} // namespace

QString backgroundRunStateText(BackgroundRunState state)
{
    for (const auto &s : stateNames) {
        if (s.state == state)
            return s.text;
    }
    return {};
}

// The queue and the limit are a QThreadPool of the runs' own (its maxThreadCount the limit)
// rather than threads started and counted here: nothing measured spoke against it. Three PDF
// runs of 100,000 rows from the screen (test_screen, TheScreenAnswersInputWhileThreeLongRunsGoOn)
// took 202-203 ms in all with the UI thread's longest stall 12-14 ms on the pool, against
// 202-203 ms and 12-13 ms with a thread started per run. What the pool does ask for: a run's
// output (the PDF writer's fonts) is dropped on the thread that ran it (BackgroundReportRun), as
// a pool thread outlives the run.
BackgroundRuns::BackgroundRuns(QString historyFile, QObject *parent)
    : QObject(parent), historyFile_(std::move(historyFile))
{
    setObjectName(u"backgroundRuns"_s);
    pool_.setMaxThreadCount(defaultLimit);
    if (!historyFile_.isEmpty()) {
        syncHistory(false);
        poll_.setInterval(pollInterval);
        connect(&poll_, &QTimer::timeout, this, &BackgroundRuns::poll);
        poll_.start();
    }
}

BackgroundRuns::~BackgroundRuns()
{
    for (auto &e : entries_) {
        if (e->worker)
            e->worker->cancel();
    }
    for (auto &e : entries_)
        e->worker.reset(); // takes a waiting run off the queue, waits for a running one
    pool_.waitForDone();
}

void BackgroundRuns::setLimit(int limit)
{
    // A higher limit starts waiting runs at once; a lower one lets the running ones end.
    pool_.setMaxThreadCount(qBound(1, limit, maxLimit));
}

BackgroundRuns::Entry *BackgroundRuns::entry(int id) const
{
    for (const auto &e : entries_) {
        if (e->info.id == id)
            return e.get();
    }
    return nullptr;
}

const BackgroundRunInfo *BackgroundRuns::run(int id) const
{
    const Entry *e = entry(id);
    return e ? &e->info : nullptr;
}

QList<BackgroundRunInfo> BackgroundRuns::runs() const
{
    QList<BackgroundRunInfo> out;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        out.append((*it)->info);
    return out;
}

int BackgroundRuns::activeCount() const
{
    int count = 0;
    for (const auto &e : entries_)
        count += e->info.local && e->info.state == BackgroundRunState::Running ? 1 : 0;
    return count;
}

int BackgroundRuns::submit(std::shared_ptr<const ReportDefinition> definition,
                           ReportRunRequest request, ReportFileFormat format)
{
    const QString fingerprint = reportParameterFingerprint(request.parameters);
    const QString key = requestKey(*definition, request, format, fingerprint);
    for (auto &e : entries_) {
        if (e->info.local && isLive(e->info.state) && e->key == key) {
            if (request.target != e->info.file && !e->info.joinedFiles.contains(request.target))
                e->info.joinedFiles.append(request.target);
            emit changed(e->info.id);
            return e->info.id;
        }
    }
    auto e = std::make_unique<Entry>();
    e->info.title = definition->title; // the id is handed out when the history is written
    e->info.file = request.target;
    e->info.format = format;
    e->info.fingerprint = fingerprint;
    e->info.submitted = QDateTime::currentDateTime();
    e->key = key;
    e->definition = std::move(definition);
    e->request = std::move(request);
    e->request.definition = e->definition.get();
    Entry *added = e.get();
    entries_.push_back(std::move(e));
    saveHistory();
    if (added->info.id == 0)
        assignIdsInMemory(); // the history could not be written: number it in memory
    const int id = added->info.id;
    added->worker =
        std::make_unique<BackgroundReportRun>(added->request, createReportFileSink(format));
    connect(added->worker.get(), &BackgroundReportRun::started, this, [this, id] { started(id); });
    connect(added->worker.get(), &BackgroundReportRun::progressed, this,
            [this, id](qint64 rows, int pages) {
                if (Entry *running = entry(id)) {
                    running->info.rows = rows;
                    running->info.pages = pages;
                    emit changed(id);
                }
            });
    connect(added->worker.get(), &BackgroundReportRun::finished, this,
            [this, id](const ReportRunResult &result) {
                if (Entry *ended = entry(id))
                    finish(*ended, result);
            });
    // The pool keeps the queue: a run starts at once while fewer than the limit run, else when
    // one ends, after those submitted before it.
    if (added->worker->queue(pool_)) {
        added->info.state = BackgroundRunState::Running;
        saveHistory();
    }
    emit changed(id);
    return id;
}

void BackgroundRuns::started(int id)
{
    // A run the pool had to queue has reached a thread.
    Entry *e = entry(id);
    if (!e || e->info.state != BackgroundRunState::Queued)
        return;
    e->info.state = BackgroundRunState::Running;
    saveHistory();
    emit changed(id);
}

void BackgroundRuns::finish(Entry &e, const ReportRunResult &result)
{
    e.info.rows = result.rows;
    e.info.pages = result.pages;
    e.info.ended = QDateTime::currentDateTime();
    if (result.ok) {
        e.info.state = BackgroundRunState::Done;
        for (const QString &copy : e.info.joinedFiles) {
            QString why;
            if (!PendingOutputFile::copy(e.info.file, copy, e.request.outputRule, &why)) {
                e.info.error =
                    u"O relatório foi gravado em '%1', mas não pôde ser copiado para '%2': %3"_s
                        .arg(e.info.file, copy, why);
            }
        }
    } else if (result.cancelled) {
        e.info.state = BackgroundRunState::Cancelled;
    } else {
        e.info.state = BackgroundRunState::Failed;
        e.info.error = result.error;
    }
    // The worker has ended; its thread is joined when it is dropped, after this signal returns.
    BackgroundReportRun *worker = e.worker.release();
    worker->deleteLater();
    e.request = {};
    e.definition.reset();
    saveHistory();
    emit changed(e.info.id);
}

bool BackgroundRuns::cancel(int id)
{
    Entry *e = entry(id);
    if (!e || !e->info.local)
        return false;
    if (e->info.state == BackgroundRunState::Queued && e->worker && e->worker->withdraw()) {
        e->worker.reset();
        e->info.state = BackgroundRunState::Cancelled;
        e->info.ended = QDateTime::currentDateTime();
        e->request = {};
        e->definition.reset();
        saveHistory();
        emit changed(id);
        return true;
    }
    if (isLive(e->info.state) && e->worker) {
        // Running, or reaching a thread just now: the state follows when the worker has stopped.
        e->worker->cancel();
        return true;
    }
    return false;
}

DataPacket BackgroundRuns::history() const
{
    QList<BackgroundRunInfo> all;
    for (const auto &e : entries_)
        all.append(e->info);
    return packetOf(all);
}

namespace {

QList<BackgroundRunInfo> recordsOf(const DataPacket &p)
{
    const auto at = [&](const QVariantList &row, const QString &field) {
        const int i = p.indexOf(field);
        return i >= 0 ? row.value(i) : QVariant();
    };
    QList<BackgroundRunInfo> records;
    for (const QVariantList &row : p.rows) {
        BackgroundRunInfo r;
        r.id = at(row, u"CDRELATCFTHR"_s).toInt();
        r.title = at(row, u"NMRELAT"_s).toString();
        r.file = at(row, u"DSARQUIVO"_s).toString();
        r.format = reportFormatFromName(at(row, u"DSFORMATO"_s).toString()).value_or(ReportFileFormat::Pdf);
        r.state = stateFromName(at(row, u"DSSITUACAO"_s).toString());
        r.rows = at(row, u"QTLINHAS"_s).toLongLong();
        r.pages = at(row, u"QTPAGINAS"_s).toInt();
        r.error = at(row, u"DSERRO"_s).toString();
        r.fingerprint = at(row, u"DSPARAMETROS"_s).toString();
        r.submitted = at(row, u"DTSUBMISSAO"_s).toDateTime();
        r.ended = at(row, u"DTFIM"_s).toDateTime();
        r.local = false;
        records.append(r);
    }
    return records;
}

} // namespace

QString BackgroundRuns::runLockPath(int id) const
{
    return QFileInfo(historyFile_).dir().filePath(u"running/%1.lock"_s.arg(id));
}

void BackgroundRuns::assignIdsInMemory()
{
    for (const auto &e : entries_)
        nextId_ = std::max(nextId_, e->info.id + 1);
    for (auto &e : entries_) {
        if (e->info.id == 0)
            e->info.id = nextId_++;
    }
}

void BackgroundRuns::refresh()
{
    if (!historyFile_.isEmpty())
        syncHistory(false);
}

void BackgroundRuns::poll()
{
    // The file changes when another host records a run; a host that ends changes nothing, so
    // while another host's run is live its lock is looked at on every tick.
    bool othersLive = false;
    for (const auto &e : entries_)
        othersLive = othersLive || (!e->info.local && isLive(e->info.state));
    if (othersLive || fileStamp(historyFile_) != seenStamp_)
        syncHistory(false);
}

void BackgroundRuns::syncHistory(bool writeOwn)
{
    if (historyFile_.isEmpty()) {
        assignIdsInMemory();
        return;
    }
    const QFileInfo where(historyFile_);
    if (!writeOwn && !where.exists()) {
        // Nothing recorded yet: a look leaves the reports folder as it was.
        seenStamp_.clear();
        return;
    }
    if (!QDir().mkpath(where.dir().filePath(u"running"_s))) {
        historyError_ = u"A pasta do histórico das execuções '%1' não pôde ser criada."_s.arg(
            where.absolutePath());
        return;
    }
    HeldFileLock historyLock;
    if (historyLock.acquire(historyFile_ + u".lock"_s) != HeldFileLock::Outcome::Held) {
        historyError_ = u"O histórico das execuções em '%1' não pôde ser bloqueado: %2"_s.arg(
            historyFile_, historyLock.errorString());
        return;
    }
    QString error;

    // What the file holds now, with what other hosts wrote since the last look.
    QList<BackgroundRunInfo> records;
    if (where.exists()) {
        QFile in(historyFile_);
        if (!in.open(QIODevice::ReadOnly)) {
            historyError_ = u"O histórico das execuções não pôde ser lido de '%1': %2"_s.arg(
                historyFile_, in.errorString());
            return; // nothing is written over a file that could not be read
        }
        const DataPacketResult read = DataPacket::fromJson(QJsonDocument::fromJson(in.readAll()).object());
        if (read.ok())
            records = recordsOf(read.packet);
        else
            error = u"O histórico das execuções em '%1' não pôde ser lido: %2"_s.arg(historyFile_, read.error);
    }
    std::set<int> own;
    int highest = nextId_ - 1;
    for (const auto &e : entries_) {
        highest = std::max(highest, e->info.id);
        if (e->info.local)
            own.insert(e->info.id);
    }
    for (const BackgroundRunInfo &r : records)
        highest = std::max(highest, r.id);

    // New runs of this host are numbered past every run any host recorded, and hold their lock
    // before their record says they are waiting.
    for (auto &e : entries_) {
        if (!e->info.local || e->info.id != 0)
            continue;
        e->info.id = ++highest;
        own.insert(e->info.id);
        if (e->runLock.acquire(runLockPath(e->info.id)) != HeldFileLock::Outcome::Held)
            error = u"A execução %1 não pôde ser marcada como em andamento: %2"_s.arg(e->info.id).arg(
                e->runLock.errorString());
    }
    nextId_ = highest + 1;

    // A waiting or running run of another host whose lock nobody holds ended with its host.
    bool dirty = false;
    QList<BackgroundRunInfo> others;
    for (BackgroundRunInfo &r : records) {
        if (own.count(r.id))
            continue;
        if (isLive(r.state)) {
            HeldFileLock probe;
            const HeldFileLock::Outcome outcome = probe.tryExisting(runLockPath(r.id));
            if (outcome == HeldFileLock::Outcome::Held || outcome == HeldFileLock::Outcome::NoFile) {
                r.state = BackgroundRunState::Failed;
                r.error = endedWithItsHost;
                dirty = true;
                probe.releaseAndRemove(); // under the history lock: no host opens it meanwhile
            }
        }
        others.append(r);
    }

    if (writeOwn || dirty) {
        QList<BackgroundRunInfo> all = others;
        for (const auto &e : entries_) {
            if (e->info.local)
                all.append(e->info);
        }
        std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
        QSaveFile out(historyFile_);
        const QByteArray bytes = QJsonDocument(packetOf(all).toJson()).toJson(QJsonDocument::Compact);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            error = u"O histórico das execuções não pôde ser gravado em '%1': %2"_s.arg(
                historyFile_, out.errorString());
    }
    // A run that ended lets go of its lock only once its end is on file.
    for (auto &e : entries_) {
        if (e->info.local && !isLive(e->info.state) && e->runLock.isHeld())
            e->runLock.releaseAndRemove();
    }
    seenStamp_ = fileStamp(historyFile_);
    historyError_ = error;
    historyLock.release();
    mergeOthers(others);
}

void BackgroundRuns::mergeOthers(const QList<BackgroundRunInfo> &others)
{
    QList<int> changedIds;
    for (const BackgroundRunInfo &r : others) {
        if (Entry *e = entry(r.id)) {
            if (!e->info.local && !sameRecord(e->info, r)) {
                e->info = r;
                changedIds.append(r.id);
            }
        } else {
            auto added = std::make_unique<Entry>();
            added->info = r;
            entries_.push_back(std::move(added));
            changedIds.append(r.id);
        }
    }
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const auto &a, const auto &b) { return a->info.id < b->info.id; });
    for (int id : changedIds)
        emit changed(id);
}
