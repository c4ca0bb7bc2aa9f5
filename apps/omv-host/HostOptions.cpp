/*
 * Finds the settings file and turns the command line into an action plus options. The file comes
 * from the first source that is not empty: the option, then the environment, then the default of
 * user file or system file. parse() goes through the arguments once, filling the options as it
 * reads, and stops at the first error or help request; rules that tie options together are checked
 * after the loop. Its result carries the help text whatever the outcome.
 */
#include "HostOptions.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

QString HostOptions::settingsFile() const
{
    // An empty value counts as not given, here and for OMV_CONFIG.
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

// The system path is a parameter, so the choice can be made against a path other than the fixed
// one. The user's file wins when both exist; the system one is used only when it exists alone.
QString HostOptions::defaultSettingsFile(const QString &systemFile)
{
    // With XDG_CONFIG_HOME=/cfg the user file is /cfg/omv/omv.ini; when it is unset or empty,
    // .config in the home folder is the base.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + u"/.config"_s;
    const QString userFile = base + u"/omv/omv.ini"_s;
    // A missing file is reported under the user's name, where a user would put one.
    if (QFileInfo::exists(userFile) || !QFileInfo::exists(systemFile))
        return userFile;
    return systemFile;
}

QString HostOptions::systemSettingsFile()
{
    return u"/etc/omv/omv.ini"_s;
}

QString HostCommandLine::usage()
{
    // Nothing ties this text to the table in parse() or to the paths above, so a change to either
    // has to be repeated here.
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

bool HostCommandLine::wantsHelp(const QStringList &arguments)
{
    // Skips the program name; the min keeps the start within bounds when the list is empty. It
    // finds help anywhere, even behind an argument that parse() would reject first, but only as a
    // whole argument: "--help=x" does not match.
    return std::any_of(
        arguments.begin() + std::min<qsizetype>(1, arguments.size()), arguments.end(),
        [](const QString &argument) { return argument == u"-h"_s || argument == u"--help"_s; });
}

HostCommandLine HostCommandLine::parse(const QStringList &arguments)
{
    HostCommandLine result;
    result.helpText = usage();
    // Returns a copy of the result, so "return fail(...)" sets the error and ends the parse in one
    // statement. Options stored before the error stay in it.
    const auto fail = [&](const QString &error) {
        result.action = Action::Fail;
        result.error = error;
        return result;
    };
    HostOptions &o = result.options;
    // The pointers lead into the result itself, so storing a value below fills the options
    // directly. Another option with a single value needs only a row here.
    const QList<std::pair<QString, QString *>> valued = {{u"--config"_s, &o.configFile},
                                                         {u"--open"_s, &o.openCode},
                                                         {u"--dump-controls"_s, &o.dumpFile},
                                                         {u"--screenshot"_s, &o.screenshotFile}};
    // Holds names without their values, so "--open=A --open B" is caught as a repeat.
    QStringList seen;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString name = arguments.at(i);
        std::optional<QString> inlineValue;
        // Splits at the first equals sign only: "--config=a=b.ini" gives the name --config and the
        // value a=b.ini. Arguments with a single dash are not split.
        if (const qsizetype equals = name.indexOf(u'='); name.startsWith(u"--"_s) && equals > 0) {
            inlineValue = name.mid(equals + 1);
            name.truncate(equals);
        }
        // Ends the parse at once, so errors further along are not reported; an earlier one has
        // already returned.
        if (name == u"-h"_s || name == u"--help"_s) {
            result.action = Action::ShowHelp;
            return result;
        }
        if (!name.startsWith(u'-'))
            return fail(u"Argumento inesperado: '%1'."_s.arg(name));
        if (seen.contains(name))
            return fail(u"A opção %1 foi dada mais de uma vez."_s.arg(name));
        seen.append(name);
        if (name == u"--quit-after-open"_s) {
            if (inlineValue)
                return fail(u"A opção %1 não leva valor."_s.arg(name));
            o.quitAfterOpen = true;
            continue;
        }
        const auto target = std::find_if(valued.begin(), valued.end(),
                                         [&](const auto &option) { return option.first == name; });
        if (target == valued.end())
            return fail(u"Opção desconhecida: %1."_s.arg(name));
        QString value;
        if (inlineValue) {
            // A following argument that starts with a dash is taken for an option, not a value:
            // "--config -x.ini" fails, while "--config=-x.ini" works.
            value = *inlineValue;
        } else if (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(u'-')) {
            // Advancing the index consumes the value, which would otherwise be met next as an
            // unexpected argument.
            value = arguments.at(++i);
        } else {
            return fail(u"A opção %1 precisa de um valor."_s.arg(name));
        }
        // Catches "--config=" and an empty argument; stored, they would look the same as an option
        // not given.
        if (value.isEmpty())
            return fail(u"A opção %1 precisa de um valor."_s.arg(name));
        *target->second = value;
    }
    // Checked after the loop because --open may follow the options that need it. --dump-controls
    // is accepted without it.
    if (o.quitAfterOpen && o.openCode.isEmpty())
        return fail(u"--quit-after-open exige --open CÓDIGO."_s);
    if (!o.screenshotFile.isEmpty() && o.openCode.isEmpty())
        return fail(u"--screenshot exige --open CÓDIGO."_s);
    result.action = Action::Run;
    return result;
}
