// The branch and product validators on a large database: each lookup asks the database for the
// one row it needs, so a check stays within a few milliseconds however many rows there are.
// OMV_BENCH_DB names the SQLite file (./omv bench builds one of 1,000,000 orders).
#include "module/Cli_omv07230.h"
#include "screen/TfrmMovPed.h"

#include <components/Environment.h>
#include <general/TdtmDBGeral.h>
#include <vcl/TApplication.h>
#include <vcl/TConnectionParams.h>
#include <vcl/TEdit.h>
#include <vcl/TMaskEdit.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Shared state between main and the benchmark functions, which the library calls with nothing but
// its own State. The screen pointer does not own the form: main creates it and deletes it after
// the run.
struct Bench
{
    TfrmMovPed *screen = nullptr;
    QStringList branches;
    QStringList products;
};

Bench &bench()
{
    static Bench b; // the benchmark's own fixture, filled in main
    return b;
}

// Reads the first column of every row the statement gives, as text. A file that cannot be opened
// or a statement that fails gives an empty list, which main turns into exit code 2.
QStringList sample(const QString &file, const QString &sql)
{
    QStringList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bench-sample"_s);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(sql);
            while (q.next())
                values << q.value(0).toString();
        }
    }
    // Qt requires that no QSqlDatabase or QSqlQuery object still uses a connection when it is
    // removed, so the block above ends their lifetime first.
    QSqlDatabase::removeDatabase(u"bench-sample"_s);
    return values;
}

void BM_VdCdFilial(benchmark::State &state)
{
    Bench &b = bench();
    qsizetype i = 0;
    for (auto _ : state) {
        // The index wraps round the sample: with 3 branches the runs take 0, 1, 2, 0 and so on.
        // The list must not be empty, or the remainder would divide by zero; main checks this
        // before any run. Setting the text is part of the measured time.
        b.screen->edtCdFilial->SetText(b.branches[i++ % b.branches.size()]);
        b.screen->Vd_CdFilial(true);
    }
}
BENCHMARK(BM_VdCdFilial)->Unit(benchmark::kMillisecond);

void BM_VdProduto(benchmark::State &state)
{
    Bench &b = bench();
    qsizetype i = 0;
    for (auto _ : state) {
        b.screen->medProdIni->SetText(b.products[i++ % b.products.size()]);
        b.screen->Vd_Produto(true, b.screen->medProdIni);
    }
}
BENCHMARK(BM_VdProduto)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, whose constructor picks the platform plugin; offscreen lets
    // the run work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString file = qEnvironmentVariable("OMV_BENCH_DB");
    if (file.isEmpty()) {
        std::fputs("OMV_BENCH_DB must name the benchmark database\n", stderr);
        return 2;
    }
    Environment &env = Environment::current();
    env.setValue(Environment::BranchKey, u"0001"_s);
    env.setValue(Environment::ProductPictureKey, u"9.99.999;0;_"_s);
    TdtmDBGeral dataModule;
    TConnectionParams db;
    db.databaseName = file;
    dataModule.Configure(db);
    TdtmDBGeral::setInstance(&dataModule);

    Bench &b = bench();
    b.branches = sample(file, u"SELECT CDFILIAL FROM FILIAL ORDER BY CDFILIAL"_s);
    b.products = sample(file, u"SELECT CDARVPROD FROM PRODUTO WHERE CDNVPRODUTO = '3' "
                              u"ORDER BY CDPRODUTO LIMIT 1000"_s);
    if (b.branches.isEmpty() || b.products.isEmpty()) {
        std::fputs("the benchmark database has no branches or products\n", stderr);
        return 2;
    }
    QPointer<TfrmMovPed> screen;
    Application()->CreateForm(screen);
    // The samples are CDARVPROD values as stored, so the edit takes them with no mask.
    screen->medProdIni->SetEditMask(QString());
    b.screen = screen;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // QPointer does not own the form, so it is deleted here, while the data module and the
    // application, both locals of main, still exist.
    delete screen.data();
    return 0;
}
