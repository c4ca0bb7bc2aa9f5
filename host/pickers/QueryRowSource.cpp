/*
 * Serves a query's rows in pages of 100, kept in a cache that only this object's own thread
 * touches. Requests build their SQL and values there, then hand a job to one of two workers; the
 * job posts its answer back through the event loop. A generation number, raised by each new
 * search, lets jobs and answers find out that they are stale. row() starts the reading of missing
 * pages, and pageArrived() stores them and signals the view. Key lists and lookups go through the
 * counting worker and belong to the search passed in, not to the current one.
 */
#include "QueryRowSource.h"

#include "SqlWorker.h"
#include "SqliteKeyReader.h"
#include <components/TADOIBQuery.h>

#include <vcl/Exceptions.h>
#include <vcl/TADOConnection.h>
#include <vcl/TField.h>

#include <QSemaphore>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int KeysPartSize = 5000;
// Parts of keys posted and not yet taken by the user-interface thread: a worker that reads keys
// faster than they are marked would otherwise queue hundreds of parts, and the event loop takes
// them all in one go before it serves anything else.
constexpr int KeysPartsInFlight = 2;
constexpr int KeysInBatch = 500;
// With 100 rows a page, the cache holds at most 6400 rows once trimmed.
constexpr int MaxCachedPages = 64;

// Called while Private's first member is built, so a query without a connection raises before any
// worker thread starts.
TADOConnection &connectionOf(TADOIBQuery &query)
{
    if (TADOConnection *connection = query.Connection())
        return *connection;
    throw EDatabaseError(u"A consulta não tem conexão com o banco de dados."_s);
}

// Runs sql with values bound by name; on failure returns the database's reason.
QString run(QSqlQuery &query, const QString &sql, const QVariantMap &values)
{
    // Rows are read once from first to last, so the driver need not keep those already passed. An
    // empty result means success.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return query.lastError().text();
    // The maps hold names without the colon, which is added here.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(u':' + it.key(), it.value());
    if (!query.exec())
        return query.lastError().text();
    return {};
}

// On a name held by both, b wins. The OMV_ prefix keeps the search's names apart from the query's
// own parameters.
QVariantMap merged(QVariantMap a, const QVariantMap &b)
{
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        a.insert(it.key(), it.value());
    return a;
}

} // namespace

struct QueryRowSource::Private
{
    Private(TADOIBQuery &query, const QString &keyColumn)
        : statement(query.statement(), connectionOf(query).Driver(), keyColumn),
          values(query.boundValues()),
          rows(connectionOf(query).Params(), connectionOf(query).Replica()),
          counts(connectionOf(query).Params(), connectionOf(query).Replica())
    {}

    PickerStatement statement;
    QVariantMap values; // the query's own parameters, as its open bound them
    SqlWorker rows;
    SqlWorker counts;
    // Jobs hold their own share of this counter and of closing, so they can test them without
    // reaching into Private. Both are atomic because the workers read what this object's thread
    // writes.
    std::shared_ptr<std::atomic<int>> generation = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> closing = std::make_shared<std::atomic<bool>>(false);
    // Pages asked for and not yet answered in the current search.
    QSet<int> pending;
    int queryRows = 0;      // rows of the query's first page, shown before any window is read
    bool queryHasMore = false;
};

QueryRowSource::QueryRowSource(TADOIBQuery &query, TField &keyField, QObject *parent)
    : PickerRowSource(query, keyField, parent),
      d(std::make_unique<Private>(query, keyField.FieldName()))
{
    d->queryRows = qMin(query.FetchedCount(), PageRows);
    // With 130 rows fetched, 100 become page 0 and this is true, so the rest is read in windows.
    d->queryHasMore = query.CanFetchMore() || query.FetchedCount() > PageRows;
    showQueryPage();
}

QueryRowSource::~QueryRowSource()
{
    // The workers post back to this object; they must be gone before it is.
    *d->generation += 1;
    *d->closing = true;
    // Each SqlWorker destructor waits for its job in progress, which is why the flags above are
    // raised first. Answers already posted are discarded when the QObject itself is destroyed.
    d.reset();
}

void QueryRowSource::showQueryPage()
{
    // The screenful the query read when it opened: shown at once, no round trip.
    QList<QVariantList> first;
    first.reserve(d->queryRows);
    for (int i = 0; i < d->queryRows; ++i)
        first.append(dataSet().rowValues(i));
    pages_.insert(0, first);
    // With nothing further to fetch, the page is the whole dataset, so both counts are known
    // without asking the database.
    if (!d->queryHasMore) {
        count_ = d->queryRows;
        total_ = count_;
    } else {
        requestCount();
    }
}

void QueryRowSource::setSearch(const PickerSearch &search)
{
    // Text of spaces only becomes the default search, which also drops the prefix flag and the
    // columns.
    const PickerSearch effective = search.text.trimmed().isEmpty() ? PickerSearch{} : search;
    search_ = effective;
    *d->generation += 1;
    pages_.clear();
    d->pending.clear();
    count_ = -1;
    if (effective.text.isEmpty()) {
        showQueryPage();
        // The dataset's total from an earlier count serves at once, though showQueryPage() may
        // have asked for a fresh one.
        if (total_ >= 0)
            count_ = int(total_);
    } else {
        requestPage(0);
        requestCount();
    }
    // Emitted after the cache and count are replaced, because listeners read rowCount() straight
    // away. The answers to the requests above are queued, so none can arrive before this signal.
    emit searchReset();
    if (count_ >= 0)
        emit countChanged();
}

int QueryRowSource::rowCount() const
{
    if (count_ >= 0)
        return count_;
    // Until the count is known only page 0 is offered: no rows while it is being read, then up to
    // 100.
    const auto it = pages_.constFind(0);
    return it == pages_.constEnd() ? 0 : int(it->size());
}

const QVariantList *QueryRowSource::row(int index)
{
    if (index < 0)
        return nullptr;
    // Row 250 is offset 50 of page 2. The pointer returned lies inside the cache and lasts only
    // until that page is dropped or replaced.
    const int page = index / PageRows;
    const auto it = pages_.constFind(page);
    if (it == pages_.constEnd()) {
        requestPage(page);
        return nullptr;
    }
    const int offset = index % PageRows;
    return offset < it->size() ? &it->at(offset) : nullptr;
}

void QueryRowSource::requestPage(int page)
{
    // A view asks for many cells of the same missing page, and only the first of them starts a
    // read.
    if (d->pending.contains(page))
        return;
    d->pending.insert(page);
    // Everything the job needs is copied now, on this object's thread, since search_ and the cache
    // may change before it runs.
    const int generation = *d->generation;
    const auto latest = d->generation;
    const QString sql = d->statement.window(search_);
    QVariantMap values = merged(d->values, d->statement.searchValues(search_));
    values.insert(u"OMV_LIMIT"_s, PageRows);
    values.insert(u"OMV_OFFSET"_s, page * PageRows);
    d->rows.submit([=, this](QSqlDatabase &db, const QString &openError) {
        if (*latest != generation)
            return; // a newer search: nobody waits for this page any more
        QList<QVariantList> rows;
        QString error = openError;
        if (error.isEmpty()) {
            QSqlQuery query(db);
            error = run(query, sql, values);
            const int columns = query.record().count();
            // A newer search breaks off the read. The partial page is still posted, but
            // pageArrived() drops it by its generation.
            while (error.isEmpty() && query.next() && *latest == generation) {
                QVariantList row;
                row.reserve(columns);
                for (int c = 0; c < columns; ++c)
                    row.append(query.value(c));
                rows.append(std::move(row));
            }
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, page, error, rows = std::move(rows)]() mutable {
                if (!error.isEmpty()) {
                    // Without this the page would count as pending for ever, and row() could not
                    // ask for it again.
                    d->pending.remove(page);
                    emit failed(u"Erro ao ler a lista: %1"_s.arg(error));
                    return;
                }
                pageArrived(generation, page, std::move(rows));
            },
            Qt::QueuedConnection);
    });
}

void QueryRowSource::pageArrived(int generation, int page, QList<QVariantList> rows)
{
    // setSearch() has already cleared the cache and the pending set, so a late page must not touch
    // either: its number may now belong to the new search.
    if (generation != *d->generation)
        return;
    d->pending.remove(page);
    const int first = page * PageRows;
    const int loaded = int(rows.size());
    pages_.insert(page, std::move(rows));
    keepPagesNear(page);
    // Fewer than 100 rows on page 0 means there are no others: 40 rows settle the count at 40
    // before the counting worker answers.
    if (count_ < 0 && page == 0 && loaded < PageRows) {
        count_ = loaded; // the whole search fits in its first page
        emit rowsLoaded(first, loaded);
        emit countChanged();
        return;
    }
    emit rowsLoaded(first, loaded);
}

void QueryRowSource::keepPagesNear(int page)
{
    // A long scroll through a million rows must not keep them all: drop the farthest pages.
    while (pages_.size() > MaxCachedPages) {
        int farthest = -1;
        for (auto it = pages_.cbegin(); it != pages_.cend(); ++it) {
            // Page 0 is exempt because rowCount() relies on it while the count is unknown. If page
            // 64 arrives when pages 0 to 63 are held, page 1 is the farthest at distance 63 and
            // goes.
            if (it.key() != 0 && (farthest < 0 || qAbs(it.key() - page) > qAbs(farthest - page)))
                farthest = it.key();
        }
        if (farthest < 0)
            break;
        pages_.remove(farthest);
    }
}

void QueryRowSource::requestCount()
{
    const int generation = *d->generation;
    const auto latest = d->generation;
    const PickerSearch search = search_;
    const bool stepping = d->statement.countsByStepping();
    // A stepped count returns a row for each match and is added up in the job; the other form
    // returns a single number.
    const QString sql = stepping ? d->statement.steppedCount(search) : d->statement.count(search);
    const QVariantMap values = merged(d->values, d->statement.searchValues(search));
    d->counts.submit([=, this](QSqlDatabase &db, const QString &openError) {
        // The count of the whole dataset is worth having whatever the search; a search's count
        // stops as soon as a newer search makes it stale.
        const auto stale = [&] { return *latest != generation && !search.text.isEmpty(); };
        if (stale())
            return;
        qint64 count = -1;
        QString error = openError;
        if (error.isEmpty()) {
            QSqlQuery query(db);
            error = run(query, sql, values);
            if (error.isEmpty() && stepping) {
                count = 0;
                // The mask tests for staleness once in 4096 rows, and a stale count returns
                // without posting anything.
                while (query.next()) {
                    if ((++count & 0xFFF) == 0 && stale())
                        return;
                }
            } else if (error.isEmpty() && query.next()) {
                count = query.value(0).toLongLong();
            }
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, count, error, search] {
                if (!error.isEmpty()) {
                    emit failed(u"Erro ao contar a lista: %1"_s.arg(error));
                    return;
                }
                // An unfiltered count gives the dataset's total even when a newer search has
                // begun. Only the current generation may set count_, which is cut to the int range
                // that Qt's models use.
                if (search.text.isEmpty())
                    total_ = count;
                if (generation == *d->generation)
                    count_ = int(qMin<qint64>(count, std::numeric_limits<int>::max()));
                // Emitted even if only total_ changed, so that listeners can show the new total.
                emit countChanged();
            },
            Qt::QueuedConnection);
    });
}

// Hands over keys in parts of 5000 on this object's thread. At most two parts wait there while the
// worker gathers the next; the final part carries last, even when empty or after an error. No
// final part comes if the source is going away.
void QueryRowSource::collectKeys(const PickerSearch &search, KeysPart part)
{
    const QString sql = d->statement.keys(search);
    const QVariantMap values = merged(d->values, d->statement.searchValues(search));
    const auto room = std::make_shared<QSemaphore>(KeysPartsInFlight);
    const auto closing = d->closing;
    auto post = [this, part, room](QStringList keys, bool last, QString error) {
        QMetaObject::invokeMethod(
            this,
            [part, room, keys = std::move(keys), last, error, this] {
                if (!error.isEmpty())
                    emit failed(u"Erro ao ler os códigos: %1"_s.arg(error));
                part(keys, last);
                // Given back only after the part has been handled, which is what holds the worker
                // to the receiver's pace.
                room->release();
            },
            Qt::QueuedConnection);
    };
    // Waits for the user-interface thread to take a part; false when the source is going away.
    const auto roomForAPart = [room, closing] {
        // The wait must wake every 20 ms to look at closing. The destructor blocks the very thread
        // that would release room, so an unlimited wait would lock both.
        while (!room->tryAcquire(1, 20)) {
            if (*closing)
                return false;
        }
        return true;
    };
    // This worker runs its jobs one at a time, so the keys wait for any count already in progress.
    d->counts.submit([=](QSqlDatabase &db, const QString &openError) {
        QString error = openError;
        QStringList keys;
        keys.reserve(KeysPartSize);
        bool going = true;
        // Returns false to stop the read, and clears going so that the plain query loop and the
        // final part see it too.
        const auto take = [&](QString key) {
            keys.append(std::move(key));
            if (keys.size() >= KeysPartSize) {
                if (!roomForAPart())
                    return going = false;
                post(std::exchange(keys, {}), false, {});
                keys.reserve(KeysPartSize);
            }
            return true;
        };
        // Both ways of reading run the same SQL and feed the same take; the plain query serves
        // whatever SqliteKeyReader declines.
        if (error.isEmpty() && SqliteKeyReader::canRead(db, values)) {
            error = SqliteKeyReader::read(db, sql, values, take);
        } else if (error.isEmpty()) {
            QSqlQuery query(db);
            error = run(query, sql, values);
            while (error.isEmpty() && going && query.next())
                take(query.value(0).toString());
        }
        if (going && roomForAPart())
            post(keys, true, error);
    });
}

void QueryRowSource::takeKeys(const PickerSearch &search, KeyTaker take, KeysTaken done)
{
    const QString sql = d->statement.keys(search);
    const QVariantMap values = merged(d->values, d->statement.searchValues(search));
    const auto closing = d->closing;
    d->counts.submit([=, this](QSqlDatabase &db, const QString &openError) {
        // A source going away stops the read soon, not after a million keys.
        qsizetype taken = 0;
        const auto keep = [&](QString key) {
            // Closing is looked at once in 4096 keys; apart from that, take decides whether to go
            // on.
            if ((++taken & 0xFFF) == 0 && *closing)
                return false;
            return take(std::move(key));
        };
        QString error = openError;
        if (error.isEmpty() && SqliteKeyReader::canRead(db, values)) {
            error = SqliteKeyReader::read(db, sql, values, keep);
        } else if (error.isEmpty()) {
            QSqlQuery query(db);
            error = run(query, sql, values);
            // The body is empty because keep() does the work in the condition, and its false ends
            // the loop.
            while (error.isEmpty() && query.next() && keep(query.value(0).toString())) {
            }
        }
        // Once the source is going away, done is not called.
        if (*closing)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, done, error] {
                if (!error.isEmpty())
                    emit failed(u"Erro ao ler os códigos: %1"_s.arg(error));
                done(error);
            },
            Qt::QueuedConnection);
    });
}

void QueryRowSource::findKeys(const QStringList &candidates, KeysFound found)
{
    // The job gets copies of the statement and values, so it does not read Private from the worker
    // thread.
    const PickerStatement statement = d->statement;
    const QVariantMap values = d->values;
    d->counts.submit([=, this](QSqlDatabase &db, const QString &openError) {
        QString error = openError;
        QSet<QString> result;
        // Up to 1000 candidates take one or two lookups of 500 at most; 1001 or more take a single
        // pass. An empty list runs no SQL and answers with an empty set.
        if (error.isEmpty() && candidates.size() <= 2 * KeysInBatch) {
            // A few candidates: ask for them.
            for (qsizetype start = 0; error.isEmpty() && start < candidates.size();
                 start += KeysInBatch) {
                const QStringList batch = candidates.mid(start, KeysInBatch);
                QVariantMap bound = values;
                for (qsizetype i = 0; i < batch.size(); ++i)
                    bound.insert(u"OMV_K"_s + QString::number(i), batch.at(i));
                QSqlQuery query(db);
                error = run(query, statement.keysIn(int(batch.size())), bound);
                while (error.isEmpty() && query.next())
                    result.insert(query.value(0).toString());
            }
        } else if (error.isEmpty()) {
            // Many: one pass over the keys beats thousands of lookups.
            const QSet<QString> wanted(candidates.cbegin(), candidates.cend());
            QSqlQuery query(db);
            // An empty search adds no condition, so this reads the keys of the whole dataset.
            error = run(query, statement.keys({}), values);
            while (error.isEmpty() && query.next()) {
                const QString key = query.value(0).toString();
                if (wanted.contains(key))
                    result.insert(key);
            }
        }
        QMetaObject::invokeMethod(
            this,
            [this, found, result, error] {
                if (!error.isEmpty())
                    emit failed(u"Erro ao procurar os códigos: %1"_s.arg(error));
                // Called after a failure too, with whatever was found before it, so the caller
                // gets an answer either way.
                found(result);
            },
            Qt::QueuedConnection);
    });
}
