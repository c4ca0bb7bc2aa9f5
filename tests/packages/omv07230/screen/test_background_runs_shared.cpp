// Background runs of several host processes over one reports folder: every host's records
// survive the others' writes, run numbers differ across hosts, a live run of another host is
// listed as such (not failed), and once that host is killed its run is listed as failed.
#include <reports/BackgroundRuns.h>
#include <reportui/BackgroundRunsWindow.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

const QString endedWithItsHost = u"O programa foi encerrado antes do fim da execução."_s;

struct Listed
{
    QString state;
    bool local = false;
    QString error;
};

// A host process of its own (omv-test-background-host) on the shared history.
class OtherHost
{
public:
    OtherHost(const QString &history)
    {
        process.setProgram(QDir(qEnvironmentVariable("OMV_BUILD_DIR")).filePath(u"bin/omv-test-background-host"_s));
        process.setArguments({history, qEnvironmentVariable("OMV_TEST_DB")});
        process.start();
        EXPECT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
        readUntil(u"ready"_s);
    }
    ~OtherHost()
    {
        if (process.state() != QProcess::NotRunning) {
            process.closeWriteChannel();
            if (!process.waitForFinished(10000))
                process.kill();
            process.waitForFinished();
        }
    }

    void send(const QString &command) { process.write((command + u'\n').toUtf8()); }

    // The lines up to and including the first that starts with prefix.
    QStringList readUntil(const QString &prefix)
    {
        QStringList lines;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                lines.append(line);
                if (line.startsWith(prefix))
                    return lines;
            }
            process.waitForReadyRead(200);
        }
        ADD_FAILURE() << "no line starting with " << prefix.toStdString() << "; got "
                      << lines.join(u" | "_s).toStdString() << process.readAllStandardError().toStdString();
        return lines;
    }

    int submit(int rows, const QString &file)
    {
        send(u"submit %1 %2"_s.arg(rows).arg(file));
        return readUntil(u"submitted "_s).constLast().section(u' ', 1).toInt();
    }

    std::map<int, Listed> list()
    {
        send(u"list"_s);
        std::map<int, Listed> runs;
        for (const QString &line : readUntil(u"end"_s)) {
            const QStringList w = line.split(u' ');
            if (w.value(0) == u"run"_s && w.size() >= 4)
                runs[w.at(1).toInt()] = {w.at(2), w.at(3) == u"1"_s, w.mid(4).join(u' ')};
        }
        return runs;
    }

    // Waits until the run is listed in the state (its text, blanks as '_').
    bool waitFor(int id, const QString &state)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            if (list()[id].state == state)
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    QProcess process;
};

std::set<int> idsOnFile(const QString &history)
{
    QFile file(history);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject packet = QJsonDocument::fromJson(file.readAll()).object();
    std::set<int> ids;
    int rows = 0;
    for (const QJsonValue &row : packet.value(u"rows"_s).toArray()) {
        ids.insert(row.toArray().at(0).toInt());
        ++rows;
    }
    EXPECT_EQ(rows, int(ids.size())) << "every run once";
    return ids;
}

class SharedHistoryTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    QString history = folder.filePath(u"Omv072/history/background-runs.json"_s);
    QString out(const QString &name) const { return folder.filePath(name); }
};

} // namespace

TEST_F(SharedHistoryTest, TwoHostsKeepEachOthersRunsAndTellALiveRunFromAnEndedOne)
{
    {
        BackgroundRuns look(history);
        look.refresh();
    }
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(u"Omv072"_s))) << "a look at no history writes nothing";

    OtherHost a(history), b(history);
    const int aDone = a.submit(100, out(u"a.csv"_s));
    ASSERT_TRUE(a.waitFor(aDone, u"concluído"_s));
    // Long enough to be still going when it is looked at and killed.
    const int aLong = a.submit(200000000, out(u"a-longo.csv"_s));
    ASSERT_TRUE(a.waitFor(aLong, u"executando"_s));

    const int bDone = b.submit(100, out(u"b.csv"_s));
    ASSERT_TRUE(b.waitFor(bDone, u"concluído"_s));
    EXPECT_EQ((std::set<int>{aDone, aLong, bDone}).size(), 3u) << "run numbers differ across hosts";

    // B wrote the history after A's runs were on it: A's records are still there, and A's live
    // run is listed by B as running, not failed.
    std::map<int, Listed> seenByB = b.list();
    EXPECT_EQ(seenByB[aDone].state, u"concluído"_s);
    EXPECT_FALSE(seenByB[aDone].local);
    EXPECT_EQ(seenByB[aLong].state, u"executando"_s) << seenByB[aLong].error.toStdString();
    EXPECT_TRUE(seenByB[bDone].local);
    std::map<int, Listed> seenByA = a.list();
    EXPECT_EQ(seenByA[bDone].state, u"concluído"_s);
    EXPECT_EQ(seenByA[aDone].state, u"concluído"_s);
    EXPECT_EQ(idsOnFile(history), (std::set<int>{aDone, aLong, bDone}));

    // This process is a third host, with the list window: A's run is shown as another program's,
    // which this one cannot cancel.
    BackgroundRuns here(history);
    BackgroundRunsWindow window(here);
    QTableWidget *table = window.table();
    const auto rowOf = [&](int id) {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 0)->text() == QString::number(id))
                return row;
        }
        return -1;
    };
    ASSERT_GE(rowOf(aLong), 0);
    EXPECT_EQ(table->item(rowOf(aLong), 2)->text(), u"executando (em outro programa)"_s);
    table->setCurrentCell(rowOf(aLong), 0);
    EXPECT_FALSE(window.findChild<QPushButton *>(u"btnCancelar"_s)->isEnabled());
    EXPECT_FALSE(here.cancel(aLong));

    // A ends without a word (SIGKILL): its run is failed for B at its next look, and for the
    // window here without anyone asking.
    a.process.kill();
    a.process.waitForFinished();
    seenByB = b.list();
    EXPECT_EQ(seenByB[aLong].state, u"falhou"_s);
    EXPECT_EQ(seenByB[aLong].error, endedWithItsHost);
    EXPECT_EQ(seenByB[aDone].state, u"concluído"_s);
    QTRY_COMPARE_WITH_TIMEOUT(table->item(rowOf(aLong), 2)->text(), u"falhou"_s, 10000);
    EXPECT_EQ(table->item(rowOf(aLong), 3)->text(), endedWithItsHost);

    // A host started afterwards numbers its runs past all of these.
    OtherHost c(history);
    const int cDone = c.submit(100, out(u"c.csv"_s));
    EXPECT_GT(cDone, std::max({aDone, aLong, bDone}));
    ASSERT_TRUE(c.waitFor(cDone, u"concluído"_s));
    EXPECT_EQ(c.list()[aLong].state, u"falhou"_s);
}

TEST_F(SharedHistoryTest, RunsSubmittedAtOnceByTwoHostsGetNumbersOfTheirOwn)
{
    OtherHost a(history), b(history);
    constexpr int each = 12;
    // Different row counts: no request joins another.
    for (int i = 0; i < each; ++i) {
        a.send(u"submit %1 %2"_s.arg(10 + i).arg(out(u"a-%1.csv"_s.arg(i))));
        b.send(u"submit %1 %2"_s.arg(100 + i).arg(out(u"b-%1.csv"_s.arg(i))));
    }
    std::set<int> ids;
    std::map<int, OtherHost *> owners;
    for (OtherHost *host : {&a, &b}) {
        for (int i = 0; i < each; ++i) {
            const int id = host->readUntil(u"submitted "_s).constLast().section(u' ', 1).toInt();
            ids.insert(id);
            owners[id] = host;
        }
    }
    EXPECT_EQ(ids.size(), size_t(2 * each)) << "every run a number of its own";
    for (const auto &[id, owner] : owners)
        EXPECT_TRUE(owner->waitFor(id, u"concluído"_s)) << id;
    EXPECT_EQ(idsOnFile(history), ids) << "no host's records lost";
}
