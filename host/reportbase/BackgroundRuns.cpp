/*
 * Runs reports in the background, a limited number at a time, and keeps their history in a JSON
 * file. submit() joins a request to an identical live run or adds an Entry; startWaiting() turns
 * queued entries into running ones with a worker each, and a worker's finished signal leads to
 * finish(), which frees the place and calls startWaiting() again. The entries, in ascending id
 * order, are the state all of this shares. Each change of state is saved before changed() is
 * emitted, so a listener that reads the file finds the new state unless the save failed.
 */
#include "BackgroundRuns.h"

#include <components/Environment.h>
#include <reports/BackgroundReportRun.h>
#include <reports/PendingOutputFile.h>
#include <reports/ReportFingerprint.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

using namespace Qt::StringLiterals;

// One run, from request to history. Entries read from the history file have only info filled in;
// key, definition, request and worker matter while a run is queued or running.
struct BackgroundRuns::Entry
{
    BackgroundRunInfo info;
    QString key; // what makes two requests identical
    std::shared_ptr<const ReportDefinition> definition;
    // Its definition member is a plain pointer into the object that the definition field above
    // keeps alive, so the two are set and released together.
    ReportRunRequest request;
    std::unique_ptr<BackgroundReportRun> worker;
};

namespace {

constexpr int defaultLimit = 2;
constexpr int maxLimit = 16;

const struct
{
    BackgroundRunState state;
    // Changing a name here makes rows already saved under the old one load as failed; text can
    // change freely, since it is not stored.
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

// An unknown or empty name counts as failed, an ended state, so a damaged row can never be taken
// for a run still waiting.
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
    // Seventeen significant digits tell any two different doubles apart, so even the smallest
    // change of a width or margin gives another key.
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
    // The target file is left out on purpose of the comparison: the same report asked for in two
    // files is one run, and submit() records the second file as a copy to make.
    QStringList parts{reportFormatExtension(format), fingerprint, request.filterSummary};
    for (const BoundQuery &query : request.parameters.queries)
        parts.append(query.statement);
    parts += definitionParts(definition);
    // The separator keeps neighbouring parts apart: "ab" with "c" and "a" with "bc" would
    // otherwise join into the same key.
    return parts.join(u'\x1f');
}

// The order must match the values history() appends to each row. loadHistory() finds columns by
// name, so a file that lacks one still loads, with an empty value in its place.
const QList<TFieldDef> historyFields{
    {u"CDRELATCFTHR"_s, ftInteger, 0},  {u"NMRELAT"_s, ftString, 200},
    {u"DSARQUIVO"_s, ftString, 1000},   {u"DSFORMATO"_s, ftString, 10},
    {u"DSSITUACAO"_s, ftString, 20},    {u"QTLINHAS"_s, ftLargeint, 0},
    {u"QTPAGINAS"_s, ftInteger, 0},     {u"DSERRO"_s, ftString, 2000},
    {u"DSPARAMETROS"_s, ftString, 20},  {u"DTSUBMISSAO"_s, ftDateTime, 0},
    {u"DTFIM"_s, ftDateTime, 0},
};

} // namespace

QString backgroundRunStateText(BackgroundRunState state)
{
    for (const auto &s : stateNames) {
        if (s.state == state)
            return s.text;
    }
    return {};
}

BackgroundRuns::BackgroundRuns(QString historyFile, QObject *parent)
    : QObject(parent), historyFile_(std::move(historyFile)), limit_(configuredLimit())
{
    setObjectName(u"backgroundRuns"_s);
    loadHistory();
}

// All workers are told to stop before the first is waited for, so they wind down side by side
// rather than one after another. Nothing is saved here: runs still marked queued or running in the
// file become failed at the next load.
BackgroundRuns::~BackgroundRuns()
{
    for (auto &e : entries_) {
        if (e->worker)
            e->worker->cancel();
    }
    for (auto &e : entries_)
        e->worker.reset(); // waits for the worker; its output is dropped with it
}

// A value that is missing, not a number or outside 1 to 16 gives the default: " 4 " yields 4,
// while "0", "17" and "abc" yield 2.
int BackgroundRuns::configuredLimit()
{
    const Environment &env = Environment::current();
    if (!env.isLoaded())
        return defaultLimit;
    bool ok = false;
    const int limit = env.value(Environment::MaxConcurrentRunsKey).toString().trimmed().toInt(&ok);
    return ok && limit >= 1 && limit <= maxLimit ? limit : defaultLimit;
}

// Unlike the configured value, a number out of range is moved to the nearest bound: 0 becomes 1
// and 20 becomes 16. A lower limit stops no running report; it only holds back new starts until
// enough have ended.
void BackgroundRuns::setLimit(int limit)
{
    limit_ = qBound(1, limit, maxLimit);
    startWaiting();
}

BackgroundRuns::Entry *BackgroundRuns::entry(int id) const
{
    for (const auto &e : entries_) {
        if (e->info.id == id)
            return e.get();
    }
    return nullptr;
}

// The pointer leads into the entry itself, so its contents change as the run advances. It is null
// for an unknown id.
const BackgroundRunInfo *BackgroundRuns::run(int id) const
{
    const Entry *e = entry(id);
    return e ? &e->info : nullptr;
}

// Newest first: the entries are kept by ascending id and walked backwards.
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
        count += e->info.state == BackgroundRunState::Running ? 1 : 0;
    return count;
}

int BackgroundRuns::submit(std::shared_ptr<const ReportDefinition> definition,
                           ReportRunRequest request, ReportFileFormat format)
{
    // Fingerprint and key are taken before the definition and the request are moved into the entry
    // below.
    const QString fingerprint = reportParameterFingerprint(request.parameters);
    const QString key = requestKey(*definition, request, format, fingerprint);
    for (auto &e : entries_) {
        const bool live = e->info.state == BackgroundRunState::Queued ||
                          e->info.state == BackgroundRunState::Running;
        if (live && e->key == key) {
            // Asking again for the file the run already writes, or for a copy already noted, adds
            // nothing, so no file is copied twice.
            if (request.target != e->info.file && !e->info.joinedFiles.contains(request.target))
                e->info.joinedFiles.append(request.target);
            emit changed(e->info.id);
            return e->info.id;
        }
    }
    auto e = std::make_unique<Entry>();
    e->info.id = nextId_++;
    e->info.title = definition->title;
    e->info.file = request.target;
    e->info.format = format;
    e->info.fingerprint = fingerprint;
    e->info.submitted = QDateTime::currentDateTime();
    e->key = key;
    e->definition = std::move(definition);
    e->request = std::move(request);
    // Set after both moves, so that it points at the definition this entry owns and not at
    // whatever the caller's request referred to.
    e->request.definition = e->definition.get();
    // The id is copied because e is empty after the move on the next line, and the run may already
    // have changed state when startWaiting() returns.
    const int id = e->info.id;
    entries_.push_back(std::move(e));
    saveHistory();
    emit changed(id);
    startWaiting();
    return id;
}

// Starts queued runs, oldest first, until the limit is reached. With a limit of 2, one run active
// and three queued, the first queued one starts, the count becomes 2 and the loop returns. Call it
// whenever a place may have come free or a run was added.
void BackgroundRuns::startWaiting()
{
    for (auto &e : entries_) {
        if (activeCount() >= limit_)
            return;
        if (e->info.state != BackgroundRunState::Queued)
            continue;
        Entry &started = *e;
        // Marked before the next pass, because activeCount() counts states and not workers.
        started.info.state = BackgroundRunState::Running;
        started.worker = std::make_unique<BackgroundReportRun>(started.request,
                                                               createReportFileSink(started.info.format));
        const int id = started.info.id;
        // The handlers hold the id and look the entry up again at each signal, so they keep no
        // reference to it.
        connect(started.worker.get(), &BackgroundReportRun::progressed, this,
                [this, id](qint64 rows, int pages) {
                    if (Entry *running = entry(id)) {
                        running->info.rows = rows;
                        running->info.pages = pages;
                        emit changed(id);
                    }
                });
        connect(started.worker.get(), &BackgroundReportRun::finished, this,
                [this, id](const ReportRunResult &result) {
                    if (Entry *ended = entry(id))
                        finish(*ended, result);
                });
        saveHistory();
        emit changed(id);
        // Started last, with the signals connected and the state saved, so that no progress or end
        // of the run is missed.
        started.worker->start();
    }
}

// Takes the outcome from the worker's result, makes the copies for joined requests, lets go of
// what only a live run needs, and starts the next in line.
void BackgroundRuns::finish(Entry &e, const ReportRunResult &result)
{
    e.info.rows = result.rows;
    e.info.pages = result.pages;
    e.info.ended = QDateTime::currentDateTime();
    if (result.ok) {
        e.info.state = BackgroundRunState::Done;
        // A copy that fails leaves the run done, because the report itself was written; the error
        // text tells which copy is missing.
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
    // Released only now, since the copies above still read the output rule. The entry itself stays
    // for the history.
    e.request = {};
    e.definition.reset();
    saveHistory();
    emit changed(e.info.id);
    startWaiting();
}

// A queued run ends here at once. For a running one, true means only that the worker was asked to
// stop; finish() sets the state later from its result. An unknown id or a run that has ended gives
// false.
bool BackgroundRuns::cancel(int id)
{
    Entry *e = entry(id);
    if (!e)
        return false;
    if (e->info.state == BackgroundRunState::Queued) {
        e->info.state = BackgroundRunState::Cancelled;
        e->info.ended = QDateTime::currentDateTime();
        e->request = {};
        e->definition.reset();
        saveHistory();
        emit changed(id);
        return true;
    }
    if (e->info.state == BackgroundRunState::Running && e->worker) {
        e->worker->cancel(); // the state follows when the worker has stopped
        return true;
    }
    return false;
}

// One row per run, oldest first, the reverse of runs(). A run that has not ended gets a null end
// time.
DataPacket BackgroundRuns::history() const
{
    DataPacket packet;
    packet.fields = historyFields;
    for (const auto &e : entries_) {
        const BackgroundRunInfo &r = e->info;
        packet.rows.append({r.id, r.title, r.file, reportFormatExtension(r.format),
                            stateName(r.state), r.rows, r.pages, r.error, r.fingerprint,
                            r.submitted, r.ended.isValid() ? QVariant(r.ended) : QVariant()});
    }
    return packet;
}

// Called at each change of state but not for progress, so the row and page counts of a run still
// going are not kept up to date in the file. An empty file name turns the history off.
void BackgroundRuns::saveHistory()
{
    if (historyFile_.isEmpty())
        return;
    QDir().mkpath(QFileInfo(historyFile_).absolutePath());
    // QSaveFile writes to a temporary file and replaces the old one at commit, so a failed write
    // leaves the previous history whole. A folder that could not be created shows up as a failure
    // to open.
    QSaveFile out(historyFile_);
    const QByteArray bytes = QJsonDocument(history().toJson()).toJson(QJsonDocument::Compact);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        historyError_ = u"O histórico das execuções não pôde ser gravado em '%1': %2"_s.arg(
            historyFile_, out.errorString());
    else
        historyError_.clear();
}

// Runs once, from the constructor. A missing file is a normal first start and sets no error; one
// that cannot be read leaves the list empty and the reason in historyError_.
void BackgroundRuns::loadHistory()
{
    if (historyFile_.isEmpty() || !QFileInfo::exists(historyFile_))
        return;
    QFile in(historyFile_);
    if (!in.open(QIODevice::ReadOnly)) {
        historyError_ = u"O histórico das execuções não pôde ser lido de '%1': %2"_s.arg(
            historyFile_, in.errorString());
        return;
    }
    const DataPacketResult read = DataPacket::fromJson(QJsonDocument::fromJson(in.readAll()).object());
    if (!read.ok()) {
        historyError_ = u"O histórico das execuções em '%1' não pôde ser lido: %2"_s.arg(
            historyFile_, read.error);
        return;
    }
    const DataPacket &p = read.packet;
    const auto at = [&](const QVariantList &row, const QString &field) {
        const int i = p.indexOf(field);
        return i >= 0 ? row.value(i) : QVariant();
    };
    for (const QVariantList &row : p.rows) {
        auto e = std::make_unique<Entry>();
        BackgroundRunInfo &r = e->info;
        r.id = at(row, u"CDRELATCFTHR"_s).toInt();
        r.title = at(row, u"NMRELAT"_s).toString();
        r.file = at(row, u"DSARQUIVO"_s).toString();
        // A format name that is not recognised falls back to PDF, so the row is kept.
        r.format = reportFormatFromName(at(row, u"DSFORMATO"_s).toString()).value_or(ReportFileFormat::Pdf);
        r.state = stateFromName(at(row, u"DSSITUACAO"_s).toString());
        r.rows = at(row, u"QTLINHAS"_s).toLongLong();
        r.pages = at(row, u"QTPAGINAS"_s).toInt();
        r.error = at(row, u"DSERRO"_s).toString();
        r.fingerprint = at(row, u"DSPARAMETROS"_s).toString();
        r.submitted = at(row, u"DTSUBMISSAO"_s).toDateTime();
        r.ended = at(row, u"DTFIM"_s).toDateTime();
        // This correction stays in memory until the next save. It also keeps startWaiting() from
        // picking up an entry that has no request to run.
        if (r.state == BackgroundRunState::Queued || r.state == BackgroundRunState::Running) {
            // Its worker ended with the host that ran it.
            r.state = BackgroundRunState::Failed;
            r.error = u"O programa foi encerrado antes do fim da execução."_s;
        }
        // New ids continue after the highest one loaded: with rows 3 and 7 the next run is 8,
        // whatever their order in the file.
        nextId_ = std::max(nextId_, r.id + 1);
        entries_.push_back(std::move(e));
    }
    // Restores ascending ids whatever the file's order; runs() depends on it for newest first.
    std::sort(entries_.begin(), entries_.end(),
              [](const auto &a, const auto &b) { return a->info.id < b->info.id; });
}
