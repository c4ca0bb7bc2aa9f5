// The screen's actions one after another, as a user takes them, each between two time marks
// written to a file, so that a packet capture taken outside this process can be cut into the
// round trips of each action (scripts/bench-wan runs it in the host's network namespace):
//
//   bench_wan --config FILE --marks FILE --clients FILE --products FIRST,LAST --report TITLE
//             --pdf FILE
//
// Marks, one line per action: NAME BEGIN_NS END_NS (CLOCK_REALTIME, the clock of the capture's
// time stamps). The actions: the host's start (settings and its database connection), opening the
// screen, the branch lookup and the product lookup until their first screenful, the
// delivery-location pick of the clients listed in --clients until its first screenful, and the
// preview of --report (settlement, every client, the products from FIRST to LAST) until its first
// page, and the same report saved as the PDF file --pdf. The client list is picked through the
// client picker between two actions, unmeasured. Prints the time of each action; exits 1 naming the
// step that failed.
#include "BatchScreenSteps.h"
#include "HeadlessPlatform.h"
#include "HostDatabaseStart.h"
#include "HostMainForm.h"
#include "HostPackages.h"
#include "HostSettings.h"
#include "PlatformNoiseFilter.h"

#include <components/Environment.h>
#include <general/CommandLine.h>
#include <pickers/PickerDialog.h>
#include <general/TdtmDBGeral.h>
#include <reportbase/ReportActions.h>
#include <reportui/ReportPreviewWindow.h>
#include <reportbase/TfrmDadosBkgRel.h>
#include <vcl/TApplication.h>
#include <vcl/TComboBox.h>
#include <vcl/TSpeedButton.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

qint64 nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

[[noreturn]] void fail(const QString &step)
{
    throw std::runtime_error(step.toStdString());
}

// The marks file and the printed times.
class Marks
{
public:
    explicit Marks(const QString &path) : file_(path)
    {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            fail(u"não foi possível escrever %1"_s.arg(path));
    }
    void add(const char *name, qint64 begin, qint64 end)
    {
        file_.write(QByteArray(name) + ' ' + QByteArray::number(begin) + ' ' +
                    QByteArray::number(end) + '\n');
        file_.flush();
        std::printf("%-16s %8.1f ms\n", name, double(end - begin) / 1e6);
        std::fflush(stdout);
    }

private:
    QFile file_;
};

// Whatever the network still carries of an action (closing handshakes, a worker's late count)
// lands before the next one begins.
void pause()
{
    QTest::qWait(500);
}

// Presses a button that opens a modal picker; returns the time its grid first shows rows, then
// closes the picker with Esc.
qint64 firstScreenful(QWidget *button, const QString &what)
{
    qint64 shown = 0;
    auto *poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &shown] {
        auto *dialog = qobject_cast<PickerDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        auto *grid = dialog->findChild<QTableView *>(u"grdLista"_s);
        if (!grid || !grid->model() || grid->model()->rowCount() == 0)
            return;
        shown = nowNs();
        poll->stop();
        poll->deleteLater();
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    poll->start();
    QTest::mouseClick(button, Qt::LeftButton);
    if (shown == 0) {
        delete poll;
        fail(u"%1: a lista não mostrou linhas"_s.arg(what));
    }
    return shown;
}

// The options every run needs, read as every program of ours reads its command line: each
// option's value by its name.
QMap<QString, QString> readArguments(const QStringList &args)
{
    const QStringList names{u"config"_s,   u"marks"_s,  u"clients"_s,
                            u"products"_s, u"report"_s, u"pdf"_s};
    CommandLine line;
    for (const QString &name : names)
        line.addValued(name);
    if (line.parse(args) != CommandLine::Outcome::Parsed)
        fail(line.error().isEmpty() ? u"uso: bench_wan --config ARQUIVO --marks ARQUIVO --clients "
                                      u"ARQUIVO --products PRIMEIRO,ÚLTIMO --report TÍTULO --pdf "
                                      u"ARQUIVO"_s
                                    : line.error());
    QMap<QString, QString> values;
    for (const QString &name : names) {
        if (!line.isSet(name))
            fail(u"falta --%1"_s.arg(name));
        values.insert(name, line.value(name));
    }
    return values;
}

void step(const BatchStep &result, const QString &what)
{
    if (result.exitCode != 0)
        fail(u"%1: %2"_s.arg(what, result.error));
}

int run(const QStringList &args)
{
    const QMap<QString, QString> line = readArguments(args);
    const QString settingsFile = line.value(u"config"_s);
    Marks marks(line.value(u"marks"_s));
    QFile clientsFile(line.value(u"clients"_s));
    if (!clientsFile.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(u"não foi possível ler %1"_s.arg(clientsFile.fileName()));
    const QStringList clients =
        QString::fromUtf8(clientsFile.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QString report = line.value(u"report"_s);
    const QString pdfFile = line.value(u"pdf"_s);
    const QStringList products = line.value(u"products"_s).split(u',');
    if (products.size() != 2)
        fail(u"--products espera PRIMEIRO,ÚLTIMO"_s);

    ShownMessages shown;
    Application()->SetMessagePresenter([&shown](TMsgKind kind, const QString &text) {
        shown.kinds.append(kind);
        shown.texts.append(text);
        std::fprintf(stderr, "bench_wan: %s\n", text.toUtf8().constData());
    });

    // The host's start, as omv-host takes it: settings, then its database connection.
    qint64 begin = nowNs();
    if (!Environment::load(settingsFile).ok())
        fail(u"configuração do ambiente"_s);
    const HostSettingsResult settings = HostSettings::read(settingsFile);
    if (!settings.ok())
        fail(settings.error);
    TdtmDBGeral database;
    HostDatabaseStart start(database, [](const QString &e) { fail(e); });
    if (!start.configure(settingsFile) || !start.connect())
        fail(u"banco de dados"_s);
    TdtmDBGeral::setInstance(&database);
    marks.add("host-start", begin, nowNs());
    pause();

    HostPackages packages(settings.packages);
    HostMainForm main(packages);
    main.resize(1024, 768);
    Application()->SetMainForm(&main);
    main.show();
    QApplication::setActiveWindow(&main);
    (void)QTest::qWaitForWindowActive(&main);

    begin = nowNs();
    if (!packages.open(u"OMV07230"_s))
        fail(u"a tela não abriu"_s);
    if (!QTest::qWaitFor(
            [&] {
                QMdiSubWindow *active = main.mdiArea()->activeSubWindow();
                return active && active->isVisible();
            },
            30000))
        fail(u"a tela não apareceu"_s);
    marks.add("screen-open", begin, nowNs());
    auto *screen = dynamic_cast<TfrmDadosBkgRel *>(main.currentScreen());
    if (!screen)
        fail(u"a tela aberta não é uma tela de relatório"_s);
    pause();

    auto widget = [&](const QString &name) {
        auto *w = screen->findChild<QWidget *>(name);
        if (!w)
            fail(u"controle %1 não encontrado"_s.arg(name));
        return w;
    };

    begin = nowNs();
    marks.add("branch-lookup", begin, firstScreenful(widget(u"btnFilial"_s), u"filial"_s));
    pause();

    begin = nowNs();
    marks.add("product-lookup", begin, firstScreenful(widget(u"btnPesqProdIni"_s), u"produto"_s));
    pause();

    // The clients of the delivery-location pick, picked as a user would (not measured).
    step(BatchScreenSteps::setControl(*screen, u"rbtLCliente"_s, u"true"_s, shown),
         u"rbtLCliente"_s);
    step(BatchScreenSteps::pick(*screen, BatchPick{u"sbtCliente"_s, clients}, shown),
         u"sbtCliente"_s);
    step(BatchScreenSteps::setControl(*screen, u"rbtListaLocalEntrCli"_s, u"true"_s, shown),
         u"rbtListaLocalEntrCli"_s);
    pause();

    begin = nowNs();
    marks.add("delivery-pick", begin,
              firstScreenful(widget(u"btpLocalEntrega"_s), u"locais de entrega"_s));
    pause();

    // Every client again, the settlement movement over every product: the long report.
    for (const auto &[name, value] :
         {std::pair{u"rbtTCliente"_s, u"true"_s}, std::pair{u"rbtLiquidacao"_s, u"true"_s},
          std::pair{u"medProdIni"_s, products[0]}, std::pair{u"medProdFinal"_s, products[1]}})
        step(BatchScreenSteps::setControl(*screen, name, value, shown), name);
    const int index = screen->cbbReportNames->findText(report);
    if (index < 0)
        fail(u"relatório \"%1\" não encontrado"_s.arg(report));
    screen->cbbReportNames->setCurrentIndex(index);
    pause();

    begin = nowNs();
    QTest::mouseClick(screen->sbtPreview, Qt::LeftButton);
    QPointer<ReportPreviewWindow> preview = screen->findChild<ReportPreviewWindow *>();
    if (!preview)
        fail(u"a visualização não abriu"_s);
    if (!QTest::qWaitFor([&] { return preview->pagesLaidOut() >= 1 || preview->isFinished(); },
                         300000) ||
        preview->pagesLaidOut() < 1)
        fail(u"a visualização não mostrou a primeira página: "_s + preview->result().error);
    marks.add("preview-page-1", begin, nowNs());
    preview->close();
    (void)QTest::qWaitFor([&] { return preview.isNull(); }, 60000);
    pause();

    // The same report into a PDF file, as "Salvar como" writes it (the file chosen beforehand).
    ReportActions &actions = *screen->reportActions();
    actions.setSaveTarget(pdfFile, ReportFileFormat::Pdf);
    begin = nowNs();
    screen->sbtSalvarComo->click();
    QApplication::processEvents();
    const qint64 written = nowNs();
    if (actions.hasSaveTarget() || !actions.lastResult().ok)
        fail(u"o PDF não foi gravado: "_s + actions.lastResult().error);
    marks.add("pdf", begin, written);
    std::printf("pdf: %lld linhas, %d páginas\n", static_cast<long long>(actions.lastResult().rows),
                actions.lastResult().pages);
    pause();

    for (QMdiSubWindow *window : main.mdiArea()->subWindowList())
        delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Application()->SetMainForm(nullptr);
    TdtmDBGeral::setInstance(nullptr);
    packages.unloadAll();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    HeadlessPlatform::selectIfNoDisplay();
    HeadlessPlatform::provideRuntimeDir();
    PlatformNoiseFilter::install();
    QApplication app(argc, argv);
    try {
        return run(QApplication::arguments());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_wan: %s\n", e.what());
        return 1;
    }
}
