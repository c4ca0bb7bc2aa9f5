// The client list picker over a database of many clients (./omv bench picker builds one of
// 1,000,000): time until the first screenful shows, searches by the start of the name and
// anywhere in it (with the longest the user-interface thread went without serving its events),
// and marking every client then confirming, with the goals of those two. Figures, not assertions: the median of the runs.
// OMV_BENCH_CLIENTS_DB names the SQLite file.
#include <pickers/PesquisaLista.h>
#include <pickers/PickerDialog.h>
#include <components/PictPess.h>
#include <components/TADOIBQuery.h>
#include <components/TADOIBStringField.h>
#include <vcl/EditMask.h>
#include <vcl/TADOConnection.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The client query of the screen, with its fields and the registration-number display handler.
struct ClientQuery
{
    explicit ClientQuery(const QString &file)
    {
        TConnectionParams params;
        params.databaseName = file;
        connection.SetParams(params);
        query.SetADOConnection(&connection);
        query.SQL().SetLines({u"SELECT"_s, u"   CDCLIENTE,  "_s, u"   IDTPIJURCLIE,"_s,
                              u"   NRINSJURCLIE,"_s, u"   NMFANTCLIE"_s, u"FROM"_s,
                              u"   CLIENTE"_s, u"ORDER BY"_s, u"   NRINSJURCLIE"_s});
        code = field(u"CDCLIENTE"_s, {}, false);
        type = field(u"IDTPIJURCLIE"_s, {}, false);
        number = field(u"NRINSJURCLIE"_s, u"Nr. Inscrição"_s, true);
        name = field(u"NMFANTCLIE"_s, u"Nome"_s, true);
        number->OnGetText = [this](TField *, QString &text, bool) {
            text = FormatMaskText(PictPess(type->AsString()), number->AsString());
        };
    }
    TADOIBStringField *field(const QString &n, const QString &label, bool visible)
    {
        auto *f = new TADOIBStringField(&query);
        f->SetFieldName(n);
        f->SetDisplayLabel(label);
        f->SetVisible(visible);
        f->SetDataSet(&query);
        return f;
    }

    TADOConnection connection;
    TADOIBQuery query;
    TADOIBStringField *code, *type, *number, *name;
};

// The longest gap between two ticks of a 2 ms timer while it runs: how long the user-interface
// thread went without serving its events.
class Heartbeat
{
public:
    Heartbeat()
    {
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            maxGap = std::max(maxGap, clock.restart());
        });
        clock.start();
        timer.start();
    }
    qint64 maxGap = 0;

private:
    QTimer timer;
    QElapsedTimer clock;
};

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QString cell(QTableView *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString file = qEnvironmentVariable("OMV_BENCH_CLIENTS_DB");
    if (file.isEmpty()) {
        std::fprintf(stderr, "bench_picker: OMV_BENCH_CLIENTS_DB is not set\n");
        return 2;
    }
    ClientQuery clients(file);
    constexpr int runs = 7;

    // First screenful: open the query, build and show the dialog, paint the first rows.
    std::vector<double> first;
    for (int run = 0; run < runs; ++run) {
        clients.query.Close();
        QElapsedTimer t;
        t.start();
        clients.query.Open();
        PickerDialog dialog(clients.query, *clients.code, u"Cliente"_s,
                            PickerDialog::Mode::Multiple);
        dialog.show();
        auto *grid = dialog.findChild<QTableView *>(u"grdLista"_s);
        QApplication::processEvents();
        const bool shown = !cell(grid, 0, 0).isEmpty() && cell(grid, 0, 0) != u"…"_s;
        first.push_back(t.nsecsElapsed() / 1e6);
        if (!shown)
            std::fprintf(stderr, "bench_picker: the first screenful did not show\n");
    }
    std::printf("first screenful: %.1f ms (median of %d)\n", median(first), runs);
    std::vector<double> open;
    for (int run = 0; run < runs; ++run) {
        clients.query.Close();
        QElapsedTimer t;
        t.start();
        clients.query.Open(); // its first page: the same 100 rows as the LIMIT query
        open.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("of which opening the query (first 100 rows): %.1f ms (median of %d)\n",
                median(open), runs);

    clients.query.Close();
    clients.query.Open();
    PickerDialog dialog(clients.query, *clients.code, u"Cliente"_s, PickerDialog::Mode::Multiple);
    dialog.setSearchPause(0);
    dialog.show();
    auto *grid = dialog.findChild<QTableView *>(u"grdLista"_s);
    auto *search = dialog.findChild<QLineEdit *>(u"edtPesquisa"_s);
    auto *mode = dialog.findChild<QComboBox *>(u"cbbModo"_s);
    auto *column = dialog.findChild<QComboBox *>(u"cbbColuna"_s);
    column->setCurrentIndex(column->findData(u"NMFANTCLIE"_s));

    const auto timeSearch = [&](const char *label, int modeIndex, const QStringList &texts) {
        mode->setCurrentIndex(modeIndex);
        std::vector<double> times;
        qint64 worstGap = 0;
        for (const QString &text : texts) {
            search->clear();
            waitFor([&] { return !dialog.isBusy(); });
            QApplication::processEvents();
            Heartbeat beat;
            QElapsedTimer t;
            t.start();
            search->setText(text);
            const bool found = waitFor([&] {
                const QString name = cell(grid, 0, 1);
                return name != u"…"_s && name.contains(text, Qt::CaseInsensitive);
            });
            times.push_back(t.nsecsElapsed() / 1e6);
            worstGap = std::max(worstGap, beat.maxGap);
            if (!found)
                std::fprintf(stderr, "bench_picker: no result for '%s'\n", qPrintable(text));
        }
        std::printf("%s: %.1f ms to the first results (median of %zu), UI thread blocked at most "
                    "%lld ms\n",
                    label, median(times), times.size(), static_cast<long long>(worstGap));
    };
    timeSearch("prefix search", 1,
               {u"Ma"_s, u"Ant"_s, u"Res"_s, u"Lar"_s, u"Dep"_s, u"Con"_s, u"Hor"_s});
    timeSearch("search anywhere", 0,
               {u"santa"_s, u"silva"_s, u"brasil"_s, u"nova era"_s, u"oliveira"_s,
                u"carnes"_s, u"união"_s});

    // Mark all 1,000,000 and confirm, as the user does: the button, then OK. Goals: marking
    // within 300 ms, confirming (the keys read and the selection string written) within 700 ms,
    // the user-interface thread never more than 50 ms without serving its events.
    search->clear();
    waitFor([&] { return !dialog.isBusy(); });
    QApplication::processEvents();
    std::vector<double> marks, confirms;
    qint64 worstGap = 0;
    qsizetype keys = 0, characters = 0;
    for (int run = 0; run < 3; ++run) {
        auto picker = std::make_unique<PickerDialog>(clients.query, *clients.code, u"Cliente"_s,
                                                     PickerDialog::Mode::Multiple);
        picker->show();
        waitFor([&] {
            return picker->findChild<QLabel *>(u"lblContagem"_s)->text() ==
                   u"0 de 1.000.000 marcados"_s;
        });
        Heartbeat beat;
        QElapsedTimer t;
        t.start();
        picker->findChild<QPushButton *>(u"btnMarcarTodos"_s)->click();
        waitFor([&] { return !picker->isBusy(); });
        marks.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        picker->findChild<QPushButton *>(u"btnOk"_s)->click();
        waitFor([&] { return picker->result() == QDialog::Accepted; });
        confirms.push_back(t.nsecsElapsed() / 1e6);
        characters = picker->selectionText().size();
        keys = std::max<qsizetype>(0, picker->selectionText().count(u',') - 1);
        // Closing the dialog frees the million keys on this thread: a stall the user sees too.
        t.restart();
        picker.reset();
        worstGap = std::max({worstGap, beat.maxGap, qint64(t.elapsed())});
    }
    // Mark all again after unmarking one: no longer a state alone, the rows unmarked since are
    // looked for among the keys.
    std::vector<double> again;
    for (int run = 0; run < 3; ++run) {
        PickerDialog picker(clients.query, *clients.code, u"Cliente"_s,
                            PickerDialog::Mode::Multiple);
        picker.show();
        waitFor([&] {
            return picker.findChild<QLabel *>(u"lblContagem"_s)->text() ==
                   u"0 de 1.000.000 marcados"_s;
        });
        auto *button = picker.findChild<QPushButton *>(u"btnMarcarTodos"_s);
        button->click();
        auto *list = picker.findChild<QTableView *>(u"grdLista"_s);
        list->model()->setData(list->model()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
        Heartbeat beat;
        QElapsedTimer t;
        t.start();
        button->click();
        waitFor([&] { return !picker.isBusy(); });
        again.push_back(t.nsecsElapsed() / 1e6);
        worstGap = std::max(worstGap, beat.maxGap);
    }
    std::printf("mark all %lld: %.1f ms (median of %zu; goal 300 ms)\n",
                static_cast<long long>(keys), median(marks), marks.size());
    std::printf("confirm after mark all: %.0f ms (median of %zu; goal 700 ms; selection string "
                "%lld characters)\n",
                median(confirms), confirms.size(), static_cast<long long>(characters));
    std::printf("mark all again after unmarking one: %.0f ms (median of %zu; goal 300 ms)\n",
                median(again), again.size());
    std::printf("mark all, confirm, close and mark all again: UI thread blocked at most %lld ms "
                "(goal 50 ms)\n",
                static_cast<long long>(worstGap));
    return 0;
}
