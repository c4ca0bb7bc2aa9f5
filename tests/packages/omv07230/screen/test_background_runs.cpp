// Background runs from the real screen: a run done, failed with its error, cancelled while
// waiting and while running (no file left), an identical request joined, the limit of runs at
// once (a raised one starting a waiting run), the history in cdsConfigThreads (newest first) and
// after a restart, no worker reaching
// the UI side, and the screen answering input while three runs of 100,000 rows go on.
#include "support/ReportScreenFixture.h"

#include <reportbase/ReportHostSettings.h>
#include <reports/BackgroundRuns.h>
#include <reportui/BackgroundRunsWindow.h>
#include <reports/ReportFileFormat.h>
#include <reports/TReportDesignerDialog.h>
#include <vcl/TClientDataSet.h>
#include <vcl/TField.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// A definition of n generated rows (no table needed); the title tells runs apart.
QByteArray generatedRows(const QString &title, int rows)
{
    return u"{\"title\": \"%1\", \"queries\": [{\"name\": \"linhas\", \"sql\": \"WITH RECURSIVE "
           u"N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %2) SELECT I, 'linha ' || I "
           u"AS TEXTO, I * 1.5 AS VALOR FROM N\"}], \"columns\": [{\"field\": \"I\", \"format\": "
           u"\"integer\"}, {\"field\": \"TEXTO\", \"width\": 60}, {\"field\": \"VALOR\", "
           u"\"format\": \"number:2\"}], \"totals\": [\"VALOR\"]}"_s.arg(title)
        .arg(rows)
        .toUtf8();
}

class BackgroundRunsTest : public ReportScreenFixture
{
protected:
    void SetUp() override
    {
        ReportScreenFixture::SetUp();
        runs = screen->reportActions()->backgroundRuns();
        runs->setLimit(2);
        // Every change of the queue is checked for the thread it arrives on.
        QObject::connect(runs, &BackgroundRuns::changed, runs,
                [this](int) { threadsSeen.insert(QThread::currentThread()); }, Qt::DirectConnection);
    }
    void TearDown() override
    {
        QObject::disconnect(runs, &BackgroundRuns::changed, runs, nullptr);
        for (const BackgroundRunInfo &run : runs->runs())
            runs->cancel(run.id);
        waitUntilIdle();
        ReportScreenFixture::TearDown();
    }

    void store(const QString &name, const QByteArray &json)
    {
        QFile file(reports.filePath(u"Omv072/"_s + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
        file.close();
        screen->reportActions()->listReports();
    }

    int submit(const QString &title, const QString &file, ReportFileFormat format)
    {
        choose(title);
        screen->reportActions()->setSaveTarget(file, format);
        return screen->reportActions()->runInBackground();
    }

    BackgroundRunState stateOf(int id) const { return runs->run(id)->state; }
    bool ended(int id) const
    {
        const BackgroundRunState s = stateOf(id);
        return s != BackgroundRunState::Queued && s != BackgroundRunState::Running;
    }
    void waitUntilIdle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(runs->activeCount() == 0, 60000);
    }

    BackgroundRuns *runs = nullptr;
    std::set<QThread *> threadsSeen;
};

} // namespace

TEST_F(BackgroundRunsTest, DoneFailedAndTheHistoryNewestFirst)
{
    int raised = 0;
    auto binding = screen->rpddPadrao->BeforeGetQueryParams;
    screen->rpddPadrao->BeforeGetQueryParams = [&](TObject *sender, TParams &params, bool &flag) {
        ++raised;
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        binding(sender, params, flag);
    };
    const QString done = out.filePath(u"vendedores.csv"_s);
    const int first = submit(u"Resumo por vendedor"_s, done, ReportFileFormat::Csv);
    ASSERT_GT(first, 0) << recorder.lastText().toStdString();
    EXPECT_EQ(raised, 1) << "the parameter event runs once, at submission";

    store(u"quebrado.json"_s,
          R"({"title": "Quebrado", "queries": [{"sql": "SELECT X FROM TABELA_QUE_NAO_HA"}],
              "columns": [{"field": "X"}]})");
    const QString failedFile = out.filePath(u"quebrado.pdf"_s);
    const int second = submit(u"Quebrado"_s, failedFile, ReportFileFormat::Pdf);
    ASSERT_GT(second, first);

    QTRY_VERIFY_WITH_TIMEOUT(ended(first) && ended(second), 30000);
    const BackgroundRunInfo ok = *runs->run(first);
    EXPECT_EQ(ok.state, BackgroundRunState::Done) << ok.error.toStdString();
    EXPECT_GT(ok.rows, 0);
    EXPECT_TRUE(QFile::exists(done));
    EXPECT_EQ(ok.fingerprint.size(), 8);
    const BackgroundRunInfo failed = *runs->run(second);
    EXPECT_EQ(failed.state, BackgroundRunState::Failed);
    EXPECT_TRUE(failed.error.contains(u"TABELA_QUE_NAO_HA"_s)) << failed.error.toStdString();
    EXPECT_FALSE(QFile::exists(failedFile));

    // cdsConfigThreads, through its descending index: the newest run first.
    TClientDataSet *configs = screen->cdsConfigThreads;
    ASSERT_TRUE(configs->Active());
    EXPECT_EQ(configs->IndexName(), u"idxCdRelatCfThr"_s);
    configs->First();
    EXPECT_EQ(configs->FieldByName(u"CDRELATCFTHR"_s)->AsInteger(), second);
    EXPECT_EQ(configs->FieldByName(u"DSSITUACAO"_s)->AsString(), u"failed"_s);
    configs->Next();
    EXPECT_EQ(configs->FieldByName(u"CDRELATCFTHR"_s)->AsInteger(), first);

    // The list window shows the states as the user reads them.
    BackgroundRunsWindow *list = screen->reportActions()->showBackgroundRuns();
    QTableWidget *table = list->table();
    ASSERT_GE(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 2)->text(), u"falhou"_s);
    EXPECT_TRUE(table->item(0, 3)->text().contains(u"TABELA_QUE_NAO_HA"_s));
    EXPECT_TRUE(table->item(1, 2)->text().startsWith(u"concluído ("_s)) << table->item(1, 2)->text().toStdString();
    EXPECT_EQ(table->item(1, 3)->text(), done);
    list->close();

    // After a restart: the history read back from its file, as it was.
    BackgroundRuns restarted(runs->historyFile());
    const BackgroundRunInfo *again = restarted.run(second);
    ASSERT_NE(again, nullptr) << restarted.historyError().toStdString();
    EXPECT_EQ(again->state, BackgroundRunState::Failed);
    EXPECT_EQ(again->error, failed.error);
    EXPECT_EQ(restarted.run(first)->file, done);
    EXPECT_EQ(restarted.run(first)->fingerprint, ok.fingerprint);
    EXPECT_EQ(threadsSeen, std::set<QThread *>{qApp->thread()})
        << "every change of the queue happens on the UI thread";
}

TEST_F(BackgroundRunsTest, CancelJoinAndTheLimitOfRunsAtOnce)
{
    store(u"grande.json"_s, generatedRows(u"Grande"_s, 2000000));
    store(u"pequeno.json"_s, generatedRows(u"Pequeno"_s, 100));
    runs->setLimit(1);
    const QString big = out.filePath(u"grande.pdf"_s);
    const int running = submit(u"Grande"_s, big, ReportFileFormat::Pdf);
    const QString small = out.filePath(u"pequeno.csv"_s);
    const int waiting = submit(u"Pequeno"_s, small, ReportFileFormat::Csv);
    const QString joinedFile = out.filePath(u"pequeno-2.csv"_s);
    const int joined = submit(u"Pequeno"_s, joinedFile, ReportFileFormat::Csv);
    EXPECT_EQ(joined, waiting) << "an identical request joins the waiting run";
    EXPECT_EQ(stateOf(running), BackgroundRunState::Running);
    EXPECT_EQ(stateOf(waiting), BackgroundRunState::Queued) << "one run at once";

    // The waiting one cancelled from the list window, the running one after some rows.
    const int third = submit(u"Pequeno"_s, out.filePath(u"pequeno.html"_s), ReportFileFormat::Html);
    EXPECT_NE(third, waiting) << "another format is another request";
    BackgroundRunsWindow *list = screen->reportActions()->showBackgroundRuns();
    list->table()->setCurrentCell(0, 0); // newest first: the HTML run
    EXPECT_EQ(list->chosenRun(), third);
    list->findChild<QPushButton *>(u"btnCancelar"_s)->click();
    EXPECT_EQ(stateOf(third), BackgroundRunState::Cancelled);
    list->close();

    // The same request after the definition was edited (a wider column) is a run of its own:
    // its output would differ from the waiting one's.
    QByteArray widened = generatedRows(u"Pequeno"_s, 100);
    widened.replace("\"width\": 60", "\"width\": 61");
    store(u"pequeno.json"_s, widened);
    EXPECT_NE(submit(u"Pequeno"_s, out.filePath(u"pequeno-largo.csv"_s), ReportFileFormat::Csv), waiting);

    QTRY_VERIFY_WITH_TIMEOUT(runs->run(running)->rows > 1000, 30000);
    EXPECT_TRUE(runs->cancel(running));
    QTRY_VERIFY_WITH_TIMEOUT(ended(running), 30000);
    EXPECT_EQ(stateOf(running), BackgroundRunState::Cancelled);
    EXPECT_FALSE(QFile::exists(big)) << "a cancelled run leaves no file";
    EXPECT_TRUE(QDir(out.path()).entryList({u"grande*"_s}, QDir::Files | QDir::Hidden).isEmpty())
        << "nor a partial one beside it";

    // The next in line starts once the running one ended; the joined request gets its copy.
    QTRY_VERIFY_WITH_TIMEOUT(ended(waiting), 30000);
    EXPECT_EQ(stateOf(waiting), BackgroundRunState::Done) << runs->run(waiting)->error.toStdString();
    QFile a(small), b(joinedFile);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_FALSE(QFile::exists(out.filePath(u"pequeno.html"_s)));

    // The limit from the settings.
    Environment::current().setValue(Environment::MaxConcurrentRunsKey, 3);
    EXPECT_EQ(configuredBackgroundRunLimit(), 3);
    Environment::current().setValue(Environment::MaxConcurrentRunsKey, u"muitos"_s);
    EXPECT_EQ(configuredBackgroundRunLimit(), 2);
    Environment::current().setValue(Environment::MaxConcurrentRunsKey, QString());
    EXPECT_EQ(threadsSeen, std::set<QThread *>{qApp->thread()});
}

TEST_F(BackgroundRunsTest, RaisingTheLimitStartsAWaitingRunAtOnce)
{
    store(u"grande.json"_s, generatedRows(u"Grande"_s, 2000000));
    store(u"pequeno.json"_s, generatedRows(u"Pequeno"_s, 100));
    runs->setLimit(1);
    const int running = submit(u"Grande"_s, out.filePath(u"grande.pdf"_s), ReportFileFormat::Pdf);
    const int waiting = submit(u"Pequeno"_s, out.filePath(u"pequeno.csv"_s), ReportFileFormat::Csv);
    ASSERT_EQ(stateOf(waiting), BackgroundRunState::Queued);

    runs->setLimit(2);
    EXPECT_EQ(runs->limit(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(ended(waiting), 30000);
    EXPECT_EQ(stateOf(waiting), BackgroundRunState::Done)
        << runs->run(waiting)->error.toStdString();
    EXPECT_EQ(stateOf(running), BackgroundRunState::Running) << "it did not wait for the long run";
    EXPECT_TRUE(QFile::exists(out.filePath(u"pequeno.csv"_s)));
    EXPECT_TRUE(runs->cancel(running));
    QTRY_VERIFY_WITH_TIMEOUT(ended(running), 30000);
    EXPECT_EQ(threadsSeen, std::set<QThread *>{qApp->thread()});
}

TEST_F(BackgroundRunsTest, TheScreenAnswersInputWhileThreeLongRunsGoOn)
{
    runs->setLimit(3);
    QList<int> ids;
    for (int i = 1; i <= 3; ++i) {
        const QString title = u"Longo %1"_s.arg(i);
        store(u"longo-%1.json"_s.arg(i), generatedRows(title, 100000));
        ids.append(submit(title, out.filePath(u"longo-%1.pdf"_s.arg(i)), ReportFileFormat::Pdf));
    }
    ASSERT_EQ(runs->activeCount(), 3);

    // The longest gap between ticks of a 10 ms timer on the UI thread is its longest stall.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticker.start();
    int typed = 0;
    while (runs->activeCount() > 0 && clock.elapsed() < 120000) {
        // Input while the runs go on: typed into a filter and read back at once.
        screen->edtCdFilial->SetFocus();
        screen->edtCdFilial->selectAll();
        QTest::keyClicks(screen->edtCdFilial, u"0001"_s);
        EXPECT_EQ(screen->edtCdFilial->text(), u"0001"_s);
        ++typed;
        QTest::qWait(50);
    }
    ticker.stop();
    const qint64 total = clock.elapsed();
    for (int id : ids) {
        EXPECT_EQ(stateOf(id), BackgroundRunState::Done) << runs->run(id)->error.toStdString();
        EXPECT_EQ(runs->run(id)->rows, 100000);
    }
    EXPECT_GT(typed, 0);
    std::printf("[figure] three background runs of 100,000 rows (PDF): %lld ms in all; UI thread's "
                "longest stall %lld ms; %d rounds of typing answered meanwhile\n",
                static_cast<long long>(total), static_cast<long long>(longest), typed);
}
