// A report run's own PostgreSQL session, seen from the server (pg_stat_activity): opened when the
// button is pressed, while the screen's checks still run, taken by the run, and closed when the
// checks refuse the run, so that none is left behind. Over the server itself: a pooler keeps the
// server connections its clients left, so these counts mean nothing through one.
#include "support/ModalDialogs.h"
#include "support/ReportRuns.h"
#include "support/ReportScreenFixture.h"

#include <reportbase/ReportActions.h>
#include <reports/ReportProgress.h>
#include <vcl/SqlConnectionSetup.h>
#include <vcl/TRadioButton.h>
#include <vcl/TSpeedButton.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using namespace reporttest;

namespace {

class ReportRunSession : public ReportScreenFixture
{
protected:
    void SetUp() override
    {
        QString skip;
        postgres = databaseFor(Engine::Postgres, &skip);
        if (!postgres) {
            if (!skip.isEmpty())
                OMV_SKIP_OR_FAIL(skip);
            return;
        }
        ReportScreenFixture::SetUp();
        // Codes of this database: the first and the last product of the tree's last level.
        const QList<QStringList> range =
            select(*postgres, u"SELECT MIN(CDARVPROD), MAX(CDARVPROD) FROM PRODUTO WHERE "
                              u"CDNVPRODUTO = '3'"_s);
        ASSERT_EQ(range.size(), 1);
        screen->medProdIni->SetEditMask(QString());
        screen->medProdFinal->SetEditMask(QString());
        screen->medProdIni->SetText(range[0][0]);
        screen->medProdFinal->SetText(range[0][1]);
        choose(u"Pedidos por cliente (analítico)"_s);
    }
    void TearDown() override
    {
        if (!postgres)
            return;
        ReportScreenFixture::TearDown();
        QSqlDatabase::database(countName, false).close();
        QSqlDatabase::removeDatabase(countName);
    }
    TConnectionParams database() const override { return *postgres; }

    // The report sessions on the test's database; -1 when they cannot be had.
    int reportSessions()
    {
        if (!QSqlDatabase::contains(countName)) {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, countName);
            applyConnectionParams(db, *postgres);
            if (!db.open())
                return -1;
        }
        QSqlQuery count(QSqlDatabase::database(countName, false));
        if (!count.exec(u"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                        u"AND application_name = 'omv-reports'"_s) ||
            !count.next())
            return -1;
        return count.value(0).toInt();
    }

    std::optional<TConnectionParams> postgres;
    const QString countName = u"report-session-count"_s;
};

} // namespace

TEST_F(ReportRunSession, IsOpenWhileTheChecksRunAndClosedWhenTheyRefuse)
{
    // The movement check fails after the branch and product lookups; while its message is
    // shown the checks are still running, and the run's session is already there.
    screen->rbtLiquidacao->SetChecked(false);
    int sessionsAtMessage = -1;
    recorder.clear();
    const MessagePresenter recording =
        Application()->SetMessagePresenter([&](TMsgKind kind, const QString &text) {
            recorder.messages.push_back({kind, text, QString()});
            (void)QTest::qWaitFor([&] { return reportSessions() >= 1; }, 10000);
            sessionsAtMessage = reportSessions();
        });
    const QString file = out.filePath(u"recusado.pdf"_s);
    screen->reportActions()->setSaveTarget(file, ReportFileFormat::Pdf);
    QTest::mouseClick(screen->sbtSalvarComo, Qt::LeftButton);
    Application()->SetMessagePresenter(recording);

    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.lastText(), u"Movimento deve ser informado."_s);
    EXPECT_EQ(sessionsAtMessage, 1);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EVENTUALLY(reportSessions() == 0);
}

// Counts the report sessions each time the run says how far it is (at its end, for a short one).
class SessionsDuringRun : public ReportProgress
{
public:
    explicit SessionsDuringRun(std::function<int()> count) : count_(std::move(count)) {}
    void progress(qint64, int) override { seen.append(count_()); }
    bool cancelRequested() const override { return false; }
    QList<int> seen;

private:
    std::function<int()> count_;
};

TEST_F(ReportRunSession, TheRunTakesTheOneOpenedAheadAndClosesIt)
{
    SessionsDuringRun during([this] { return reportSessions(); });
    screen->reportActions()->setRunProgress(&during);
    const QString file = out.filePath(u"pedidos.pdf"_s);
    screen->reportActions()->setSaveTarget(file, ReportFileFormat::Pdf);
    QTest::mouseClick(screen->sbtSalvarComo, Qt::LeftButton);
    screen->reportActions()->setRunProgress(nullptr);

    const ReportRunResult &result = screen->reportActions()->lastResult();
    ASSERT_TRUE(result.ok) << result.error.toStdString() << " "
                           << recorder.lastText().toStdString();
    EXPECT_GT(result.rows, 0);
    EXPECT_TRUE(QFile::exists(file));
    // One session served the run: the one opened ahead, not one more beside it.
    ASSERT_FALSE(during.seen.isEmpty());
    for (const int sessions : during.seen)
        EXPECT_EQ(sessions, 1);
    EXPECT_EVENTUALLY(reportSessions() == 0);
}
