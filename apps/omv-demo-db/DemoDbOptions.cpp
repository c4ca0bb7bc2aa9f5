/*
 * Turns the command-line arguments into a DemoDbCommandLine that says whether to build, show help
 * or fail with a message. parse() walks the list once, splitting each option from its value and
 * stopping at the first error, and checks the combination of options only at the end. It judges
 * syntax alone: whether the counts are in range is decided later, when DemoScale is derived from
 * them.
 */
#include "DemoDbOptions.h"

using namespace Qt::StringLiterals;

namespace {

// Starts from a new result, so options read before the error are not passed on with it.
DemoDbCommandLine failure(const QString &message)
{
    DemoDbCommandLine result;
    result.action = DemoDbCommandLine::Action::Fail;
    result.error = message;
    return result;
}

} // namespace

QString DemoDbCommandLine::usage()
{
    return u"Uso:\n"
           u"  omv-demo-db --sqlite ARQUIVO [opções]\n"
           u"  omv-demo-db --pg \"host=H port=P dbname=D user=U\" [--password-file ARQUIVO] "
           u"[opções]\n"
           u"\n"
           u"Cria o banco de demonstração (esquema e dados) com os mesmos dados para a mesma "
           u"semente.\n"
           u"\n"
           u"Opções:\n"
           u"  --orders N          pedidos a gerar (padrão 10000)\n"
           u"  --products N        linhas de PRODUTO, grupos da árvore incluídos (padrão 2000)\n"
           u"  --seed S            semente dos dados (padrão 1)\n"
           u"  --replace           substitui um banco de demonstração existente (arquivo ou\n"
           u"                      tabelas); outro arquivo não é substituído\n"
           u"  --password-file F   arquivo com a senha do PostgreSQL; sem ele, a variável\n"
           u"                      OMV_DB_PASSWORD\n"
           u"  --quiet             sem linhas de progresso\n"
           u"  --help              mostra esta ajuda\n"_s;
}

DemoDbCommandLine DemoDbCommandLine::parse(const QStringList &arguments)
{
    DemoDbCommandLine result;
    DemoDbOptions &options = result.options;
    bool haveSqlite = false;
    bool havePg = false;
    QStringList seen;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments.at(i);
        QString value;
        bool inlineValue = false;
        if (name.startsWith(u"--"_s)) {
            // Splits at the first equals sign only, so "--pg=host=H port=P" gives the name "--pg"
            // and the value "host=H port=P". The value is copied before name is cut short.
            const qsizetype equals = name.indexOf(u'=');
            if (equals > 0) {
                value = name.mid(equals + 1);
                name.truncate(equals);
                inlineValue = true;
            }
        }

        // An option where the value should be ("--sqlite --orders 5") is a missing value, not
        // a file named "--orders".
        const auto takeValue = [&]() -> bool {
            // A value given with "=" is taken as it is, even when empty or starting with two
            // dashes; the branches below decide whether it will do.
            if (inlineValue)
                return true;
            if (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(u"--"_s))
                return false;
            // Moves the loop's own index, so the value is not read as an option in the next round.
            value = arguments.at(++i);
            return true;
        };
        // Writes the target only when the whole text is a number. A single dash passes
        // takeValue(), so "--orders -5" parses here and is refused by the range check in
        // DemoScale::forCounts().
        const auto number = [&](qint64 *target) -> bool {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (ok)
                *target = n;
            return ok;
        };

        // Help returns at once, so whatever follows it is not checked; an error before it still
        // wins.
        if (name == u"--help" || name == u"-h") {
            result.action = Action::ShowHelp;
            return result;
        }
        // Compares names already cut at the equals sign, so "--seed 1 --seed=2" counts as a
        // repeat.
        if (seen.contains(name))
            return failure(u"a opção %1 foi dada mais de uma vez"_s.arg(name));
        seen.append(name);
        if (name == u"--replace" || name == u"--quiet") {
            if (inlineValue)
                return failure(u"a opção %1 não leva valor"_s.arg(name));
            (name == u"--replace" ? options.replace : options.quiet) = true;
            continue;
        }
        // Unknown names are refused before a value is taken, so the message names the option
        // rather than a missing value. This list must match the branches below, because the last
        // else treats whatever is left as --seed.
        if (name != u"--sqlite" && name != u"--pg" && name != u"--password-file" &&
            name != u"--orders" && name != u"--products" && name != u"--seed")
            return failure(u"opção desconhecida: %1"_s.arg(name));
        if (!takeValue())
            return failure(u"a opção %1 precisa de um valor"_s.arg(name));

        if (name == u"--sqlite") {
            if (value.isEmpty())
                return failure(u"--sqlite precisa do caminho do arquivo"_s);
            options.sqliteFile = value;
            haveSqlite = true;
        } else if (name == u"--pg") {
            options.pgConnection = value;
            havePg = true;
        } else if (name == u"--password-file") {
            options.passwordFile = value;
        } else if (name == u"--orders") {
            if (!number(&options.orders))
                return failure(u"--orders precisa de um número inteiro: %1"_s.arg(value));
        } else if (name == u"--products") {
            if (!number(&options.products))
                return failure(u"--products precisa de um número inteiro: %1"_s.arg(value));
        } else {
            bool ok = false;
            // Parsed as unsigned, so seeds up to the full 64 bits are accepted.
            options.seed = value.toULongLong(&ok);
            if (!ok)
                return failure(
                    u"--seed precisa de um número inteiro não negativo: %1"_s.arg(value));
        }
    }

    // Equal flags mean that both targets or neither were given.
    if (haveSqlite == havePg)
        return failure(u"informe exatamente um destino: --sqlite ARQUIVO ou --pg CONEXÃO"_s);
    if (haveSqlite && !options.passwordFile.isEmpty())
        return failure(u"--password-file vale só com --pg"_s);
    options.engine = haveSqlite ? DemoEngine::Sqlite : DemoEngine::Postgres;
    // Set only here: the action starts as Fail, so no earlier exit can be taken for a build.
    result.action = Action::Build;
    return result;
}
