/*
 * Turns the arguments of the program into one decision, which the caller reads from the action:
 * run the window, run a batch, show the help or fail with a text. Parsing declares the options of
 * both modes on a single line object, so mixing them is noticed here and answered with its own
 * message. Only the text of the settings path is stored then; which file is meant is worked out
 * later, when settingsFile() is called, from the environment and disk as they are at that moment.
 */
#include "HostOptions.h"

#include <general/CommandLine.h>

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString HostOptions::settingsFile() const
{
    // A path given explicitly is returned without looking at the disk, so a mistyped one surfaces
    // when it is read instead of silently giving way to the default. The same holds for OMV_CONFIG
    // below.
    if (!configFile.isEmpty())
        return configFile;
    const QString fromEnvironment = qEnvironmentVariable("OMV_CONFIG");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return defaultSettingsFile();
}

QString HostOptions::defaultSettingsFile()
{
    return defaultSettingsFile(systemSettingsFile());
}

QString HostOptions::defaultSettingsFile(const QString &systemFile)
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Unset and set but empty count alike. With the home folder /home/u the path becomes
    // /home/u/.config/omv/omv.ini.
    if (base.isEmpty())
        base = QDir::homePath() + u"/.config"_s;
    const QString userFile = base + u"/omv/omv.ini"_s;
    // A missing file is reported under the user's name, where a user would put one.
    if (QFileInfo::exists(userFile) || !QFileInfo::exists(systemFile))
        return userFile;
    // Reached in one case of four: the system file exists and the user's does not. With both or
    // neither, the user's path was returned above.
    return systemFile;
}

QString HostOptions::systemSettingsFile()
{
    return u"/etc/omv/omv.ini"_s;
}

// The text is written by hand, so an option declared in parse() or by BatchCommandLine must be
// added here as well.
QString HostCommandLine::usage()
{
    return u"Uso: omv-host [opções]\n"
           u"     omv-host --config ARQUIVO --open CÓDIGO [--options NOME]\n"
           u"              [--set CONTROLE=VALOR]... [--pick BOTÃO=CHAVE,CHAVE...]...\n"
           u"              --report TÍTULO --save-as ARQUIVO [--format pdf|xlsx|csv|html]\n"
           u"Aplicação hospedeira: carrega os pacotes de telas; no modo em lote, gera um\n"
           u"relatório sem tela.\n"
           u"\n"
           u"Opções:\n"
           u"  --config ARQUIVO         arquivo de configurações (padrão: $OMV_CONFIG, ou\n"
           u"                           $XDG_CONFIG_HOME/omv/omv.ini, ou /etc/omv/omv.ini\n"
           u"                           enquanto o usuário não tem o seu)\n"
           u"  --open CÓDIGO            abre a tela do pacote CÓDIGO ao iniciar\n"
           u"  --dump-controls ARQUIVO  grava os controles da tela aberta em JSON\n"
           u"  --screenshot ARQUIVO     grava a imagem da tela aberta (PNG)\n"
           u"  --quit-after-open        encerra logo após abrir a tela\n"
           u"  -h, --help               mostra esta ajuda\n"
           u"\n"
           u"Modo em lote (exige --config, --open, --report e --save-as; aplica --options, depois\n"
           u"cada --set e depois cada --pick, na ordem dada):\n"
           u"  --options NOME           restaura o conjunto de opções salvo com esse nome\n"
           u"  --set CONTROLE=VALOR     preenche um controle como o usuário: um botão de opção\n"
           u"                           leva =true; um campo, o texto digitado (ex.:\n"
           u"                           --set medProdIni=101001 --set depDe=01/01/2024)\n"
           u"  --pick BOTÃO=CHAVES      aperta o botão de pesquisa da lista (sbtCliente,\n"
           u"                           sbtVendedor, btpLocalEntrega) e marca as chaves dadas,\n"
           u"                           separadas por vírgulas; marque antes a opção \"Lista\"\n"
           u"                           (ex.: --set rbtLCliente=true)\n"
           u"  --report TÍTULO          o relatório, pelo título mostrado na tela\n"
           u"  --save-as ARQUIVO        o arquivo a gravar\n"
           u"  --format FORMATO         pdf, xlsx, csv ou html (padrão: a extensão de --save-as)\n"
           u"A tela exige a faixa de produtos (--set medProdIni=... --set medProdFinal=...).\n"
           u"Saída: 0 gravado; 2 linha de comando inválida (controle, botão, relatório, formato\n"
           u"ou conjunto de opções desconhecido, chave que a lista não tem); 3 filtros recusados\n"
           u"pela tela (a mensagem dela é mostrada); 1 outra falha (configurações, banco,\n"
           u"servidor de aplicação, gravação).\n"_s;
}

HostCommandLine HostCommandLine::parse(const QStringList &arguments)
{
    HostCommandLine result;
    result.helpText = usage();
    // Both modes take --config and --open; these are the open screen's alone.
    const QStringList screenOnly{u"dump-controls"_s, u"screenshot"_s, u"quit-after-open"_s};
    CommandLine line;
    line.addValued(u"config"_s);
    line.addValued(u"open"_s);
    line.addValued(u"dump-controls"_s);
    line.addValued(u"screenshot"_s);
    line.addFlag(u"quit-after-open"_s);
    // Must come before line.parse(), which knows just the options declared by then.
    BatchCommandLine::declare(line);

    const CommandLine::Outcome outcome = line.parse(arguments);
    // Help is answered before the mode is determined, so batchMode stays false even beside batch
    // options.
    if (outcome == CommandLine::Outcome::Help) {
        result.action = Action::ShowHelp;
        return result;
    }
    // What Qt found is there also when the line failed, so a failed batch line fails as one.
    result.batchMode = BatchCommandLine::wanted(line);
    // From here each early return is a failure; only the two successful ends replace this value.
    result.action = Action::Fail;
    if (outcome == CommandLine::Outcome::Failed) {
        result.error = line.error();
        return result;
    }
    if (result.batchMode) {
        // Stops at the first hit in the list's order, not the user's: with --screenshot and
        // --dump-controls both given, the message names --dump-controls.
        for (const QString &name : screenOnly) {
            if (line.isSet(name)) {
                result.error = u"A opção --%1 não vale no modo em lote."_s.arg(name);
                return result;
            }
        }
        // read() puts its error text straight into the result, so the return below needs to add
        // nothing.
        const std::optional<BatchCommandLine> batch = BatchCommandLine::read(line, &result.error);
        if (!batch)
            return result;
        result.batch = *batch;
        result.action = Action::RunBatch;
        return result;
    }
    HostOptions &o = result.options;
    o.configFile = line.value(u"config"_s);
    o.openCode = line.value(u"open"_s);
    o.dumpFile = line.value(u"dump-controls"_s);
    o.screenshotFile = line.value(u"screenshot"_s);
    o.quitAfterOpen = line.isSet(u"quit-after-open"_s);
    // --dump-controls is accepted without --open, since the session also writes the dump on
    // closing, when a screen may have been opened from the menu.
    if (o.quitAfterOpen && o.openCode.isEmpty())
        result.error = u"--quit-after-open exige --open CÓDIGO."_s;
    else if (!o.screenshotFile.isEmpty() && o.openCode.isEmpty())
        result.error = u"--screenshot exige --open CÓDIGO."_s;
    else
        result.action = Action::Run;
    return result;
}
