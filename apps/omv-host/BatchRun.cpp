#include "BatchRun.h"

#include "HostMainForm.h"
#include "HostPackages.h"
#include "HostSettings.h"
#include "KnownSettings.h"

#include <components/Environment.h>
#include <general/TdtmDBGeral.h>
#include <reportbase/ReportActions.h>
#include <reportbase/TfrmDadosBkgRel.h>
#include <reports/ReportFileFormat.h>
#include <vcl/TApplication.h>
#include <vcl/TComboBox.h>
#include <vcl/TSpeedButton.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QThread>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

struct BatchOptions
{
    QString config;
    QString open;
    QList<QPair<QString, QString>> sets;
    QString report;
    QString saveAs;
    ReportFileFormat format = ReportFileFormat::Pdf;
};

const QStringList batchOnly{u"--report"_s, u"--save-as"_s, u"--set"_s,
                            u"--pick"_s,   u"--options"_s, u"--format"_s};

void err(const QString &text)
{
    std::fprintf(stderr, "omv-host: %s\n", text.toUtf8().constData());
}

// The options, or the reason they are wrong.
std::optional<BatchOptions> parse(const QStringList &arguments, QString *error)
{
    QCommandLineParser parser;
    const QCommandLineOption config(u"config"_s, {}, u"ARQUIVO"_s);
    const QCommandLineOption open(u"open"_s, {}, u"CÓDIGO"_s);
    const QCommandLineOption options(u"options"_s, {}, u"NOME"_s);
    const QCommandLineOption set(u"set"_s, {}, u"CONTROLE=VALOR"_s);
    const QCommandLineOption pick(u"pick"_s, {}, u"BOTÃO=CHAVES"_s);
    const QCommandLineOption report(u"report"_s, {}, u"TÍTULO"_s);
    const QCommandLineOption saveAs(u"save-as"_s, {}, u"ARQUIVO"_s);
    const QCommandLineOption format(u"format"_s, {}, u"FORMATO"_s);
    parser.addOptions({config, open, options, set, pick, report, saveAs, format});
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = u"Argumento inesperado: '%1'."_s.arg(parser.positionalArguments().first());
        return std::nullopt;
    }
    BatchOptions o;
    o.config = parser.value(config);
    o.open = parser.value(open);
    o.report = parser.value(report);
    o.saveAs = parser.value(saveAs);
    if (o.open.isEmpty() || o.report.isEmpty() || o.saveAs.isEmpty()) {
        *error = u"O modo em lote exige --open CÓDIGO, --report TÍTULO e --save-as ARQUIVO."_s;
        return std::nullopt;
    }
    if (parser.isSet(options)) {
        *error = u"--options: a recuperação de opções gravadas ainda não está disponível nesta "
                 u"versão."_s;
        return std::nullopt;
    }
    if (parser.isSet(pick)) {
        *error = u"--pick: a escolha de listas pelo seletor ainda não está disponível nesta "
                 u"versão."_s;
        return std::nullopt;
    }
    for (const QString &value : parser.values(set)) {
        const qsizetype eq = value.indexOf(u'=');
        if (eq <= 0) {
            *error = u"--set '%1': use CONTROLE=VALOR."_s.arg(value);
            return std::nullopt;
        }
        o.sets.append({value.left(eq), value.mid(eq + 1)});
    }
    const auto chosen = parser.isSet(format) ? reportFormatFromName(parser.value(format))
                                             : reportFormatOfFile(o.saveAs);
    if (!chosen) {
        *error = parser.isSet(format)
                     ? u"--format '%1': use pdf, xlsx, csv ou html."_s.arg(parser.value(format))
                     : u"--save-as '%1': a extensão não diz o formato; use --format pdf|xlsx|csv|html."_s
                           .arg(o.saveAs);
        return std::nullopt;
    }
    o.format = *chosen;
    return o;
}

template <class Done> void settle(Done done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    QCoreApplication::processEvents();
    while (!done() && !deadline.hasExpired()) {
        QThread::msleep(5);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

// Types text into the focused control as the keyboard would.
void type(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

// What the screen showed (its validators' messages), in order.
struct ShownMessages
{
    QStringList texts;
};

// Sets one control as a user would; false with the reason for a bad --set.
bool setControl(TfrmDadosBkgRel &screen, const QString &name, const QString &value,
                QString *error)
{
    QWidget *control = screen.findChild<QWidget *>(name);
    if (auto *radio = qobject_cast<QRadioButton *>(control)) {
        if (value != u"true"_s) {
            *error = u"--set %1: um botão de opção só aceita =true."_s.arg(name);
            return false;
        }
        radio->setFocus();
        radio->setChecked(true);
        return true;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        if (!edit->isEnabled()) {
            *error = u"--set %1: o campo está desabilitado na tela."_s.arg(name);
            return false;
        }
        edit->setFocus();
        QApplication::processEvents();
        edit->selectAll();
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(edit, &del);
        edit->clear();
        type(edit, value);
        // Leaving the field runs its exit handler.
        screen.cbbReportNames->setFocus();
        QApplication::processEvents();
        return true;
    }
    *error = control ? u"--set %1: o controle não é um botão de opção nem um campo de texto."_s.arg(name)
                     : u"--set %1: não há controle com esse nome na tela."_s.arg(name);
    return false;
}

} // namespace

bool BatchRun::wanted(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        for (const QString &option : batchOnly) {
            if (argument == option || argument.startsWith(option + u'='))
                return true;
        }
    }
    return false;
}

int BatchRun::run(const QStringList &arguments)
{
    QString error;
    const std::optional<BatchOptions> parsed = parse(arguments, &error);
    if (!parsed) {
        err(error);
        return BadCommandLine;
    }
    const BatchOptions &o = *parsed;
    const QString settingsFile = o.config.isEmpty()
                                     ? qEnvironmentVariable("OMV_CONFIG")
                                     : o.config;
    if (settingsFile.isEmpty()) {
        err(u"O modo em lote exige --config ARQUIVO (ou OMV_CONFIG)."_s);
        return BadCommandLine;
    }

    // Everything the screen shows goes to standard error, and is remembered.
    ShownMessages shown;
    const MessagePresenter previous =
        Application()->SetMessagePresenter([&shown](TMsgKind, const QString &text) {
            shown.texts.append(text);
            err(text);
        });
    const auto restore = qScopeGuard([&] { Application()->SetMessagePresenter(previous); });

    // The same check as an interactive start: a mistyped key stops the run with its name.
    if (const QString unknown = KnownSettings::check(settingsFile); !unknown.isEmpty()) {
        err(unknown);
        return Failed;
    }
    if (const EnvironmentLoadResult env = Environment::load(settingsFile); !env.ok()) {
        err(env.error.message);
        return Failed;
    }
    const HostSettingsResult settings = HostSettings::read(settingsFile);
    if (!settings.ok()) {
        err(settings.error);
        return Failed;
    }
    TdtmDBGeral database;
    if (const DatabaseSettingsResult db = database.ConfigureFromFile(settingsFile); !db.ok()) {
        err(db.error.message);
        return Failed;
    }
    TdtmDBGeral::setInstance(&database);

    int exitCode = Failed;
    HostPackages packages(settings.packages);
    {
        HostMainForm main(packages);
        main.resize(1024, 768);
        Application()->SetMainForm(&main);
        main.show();
        QApplication::setActiveWindow(&main);
        settle([&] { return main.isActiveWindow(); });
        exitCode = [&]() -> int {
            if (!packages.open(o.open))
                return Failed;
            settle([&] {
                QMdiSubWindow *active = main.mdiArea()->activeSubWindow();
                return active && active->isVisible();
            });
            auto *screen = dynamic_cast<TfrmDadosBkgRel *>(main.currentScreen());
            if (!screen) {
                err(u"O módulo '%1' não abriu uma tela de relatórios."_s.arg(o.open));
                return Failed;
            }
            for (const auto &[name, value] : o.sets) {
                const qsizetype before = shown.texts.size();
                if (!setControl(*screen, name, value, &error)) {
                    err(error);
                    return BadCommandLine;
                }
                if (shown.texts.size() > before)
                    return Refused; // its exit handler refused the value
            }
            const int index = screen->cbbReportNames->findText(o.report);
            if (index < 0) {
                QStringList titles;
                for (int i = 0; i < screen->cbbReportNames->count(); ++i)
                    titles.append(u"\"%1\""_s.arg(screen->cbbReportNames->itemText(i)));
                err(u"--report: não há relatório \"%1\" em '%2'. Há: %3."_s.arg(
                    o.report, screen->reportActions()->store().directory(),
                    titles.isEmpty() ? u"nenhum"_s : titles.join(u", "_s)));
                return BadCommandLine;
            }
            screen->cbbReportNames->setCurrentIndex(index);

            ReportActions &actions = *screen->reportActions();
            actions.setSaveTarget(QFileInfo(o.saveAs).absoluteFilePath(), o.format);
            // The button, as a user presses it: the gate and the validators run first.
            screen->sbtSalvarComo->click();
            QApplication::processEvents();
            if (actions.hasSaveTarget())
                return Refused; // the gate stopped it before the report ran
            const ReportRunResult &result = actions.lastResult();
            if (!result.ok)
                return Failed; // its message is out already
            std::printf("%s\n", u"Relatório gravado em '%1': %2 linhas, %3 páginas."_s
                                    .arg(o.saveAs)
                                    .arg(result.rows)
                                    .arg(result.pages)
                                    .toUtf8()
                                    .constData());
            return Ok;
        }();
        const QList<QMdiSubWindow *> windows = main.mdiArea()->subWindowList();
        for (QMdiSubWindow *window : windows)
            delete window;
        for (TForm *form : Application()->forms())
            delete form;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application()->SetMainForm(nullptr);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TdtmDBGeral::setInstance(nullptr);
    packages.unloadAll();
    return exitCode;
}
