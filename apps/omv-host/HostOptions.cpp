#include "HostOptions.h"

#include <QCommandLineParser>
#include <QDir>

using namespace Qt::StringLiterals;

QString HostOptions::settingsFile() const
{
    if (!configFile.isEmpty())
        return configFile;
    const QString fromEnvironment = qEnvironmentVariable("OMV_CONFIG");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return defaultSettingsFile();
}

QString HostOptions::defaultSettingsFile()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + u"/.config"_s;
    return base + u"/omv/omv.ini"_s;
}

HostCommandLine HostCommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Aplicação hospedeira: carrega os pacotes de telas."_s);
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"Mostra esta ajuda."_s);
    const QCommandLineOption config(u"config"_s,
                                    u"Arquivo de configurações (padrão: $OMV_CONFIG, ou %1)."_s.arg(
                                        u"$XDG_CONFIG_HOME/omv/omv.ini"_s),
                                    u"ARQUIVO"_s);
    const QCommandLineOption open(u"open"_s, u"Abre a tela do pacote CÓDIGO ao iniciar."_s,
                                  u"CÓDIGO"_s);
    const QCommandLineOption dump(u"dump-controls"_s,
                                  u"Grava os controles da tela aberta em JSON."_s, u"ARQUIVO"_s);
    const QCommandLineOption quit(u"quit-after-open"_s, u"Encerra logo após abrir a tela."_s);
    const QCommandLineOption screenshot(u"screenshot"_s, u"Grava a imagem da tela aberta (PNG)."_s,
                                        u"ARQUIVO"_s);
    parser.addOptions({help, config, open, dump, quit, screenshot});

    HostCommandLine result;
    result.helpText = parser.helpText();
    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.error = u"Argumento inesperado: '%1'."_s.arg(parser.positionalArguments().first());
        return result;
    }
    if (parser.isSet(help)) {
        result.action = Action::ShowHelp;
        return result;
    }
    HostOptions &o = result.options;
    o.configFile = parser.value(config);
    o.openCode = parser.value(open);
    o.dumpFile = parser.value(dump);
    o.screenshotFile = parser.value(screenshot);
    o.quitAfterOpen = parser.isSet(quit);
    const auto emptyValue = [&](const QCommandLineOption &option) {
        return parser.isSet(option) && parser.value(option).isEmpty();
    };
    for (const QCommandLineOption *option : {&config, &open, &dump, &screenshot}) {
        if (emptyValue(*option)) {
            result.error = u"A opção --%1 precisa de um valor."_s.arg(option->names().first());
            return result;
        }
    }
    if ((o.quitAfterOpen || !o.screenshotFile.isEmpty()) && o.openCode.isEmpty()) {
        result.error = parser.isSet(quit) ? u"--quit-after-open exige --open CÓDIGO."_s
                                          : u"--screenshot exige --open CÓDIGO."_s;
        return result;
    }
    result.action = Action::Run;
    return result;
}
