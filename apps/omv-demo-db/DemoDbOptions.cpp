/*
 * Turns the program's arguments into a DemoDbCommandLine that says whether to build, show the help
 * or fail with a message. CommandLine splits the arguments first; parse then converts the numbers,
 * copies the remaining options and checks the destination. The first problem found ends the parse,
 * so one message is reported at a time.
 */
#include "DemoDbOptions.h"

#include <general/CommandLine.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Starts from a fresh result, so options already filled in by parse are dropped and the caller
// gets only defaults beside the message.
DemoDbCommandLine failure(const QString &message)
{
    DemoDbCommandLine result;
    result.action = DemoDbCommandLine::Action::Fail;
    result.error = message;
    return result;
}

} // namespace

// The defaults quoted in this text (10000 orders, 2000 products, seed 1) repeat the initial values
// in DemoDbOptions; change both together.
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
           u"  --clients N         clientes a gerar (padrão: conforme os pedidos)\n"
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
    CommandLine line;
    for (const QString &name : {u"sqlite"_s, u"pg"_s, u"password-file"_s, u"orders"_s,
                                u"products"_s, u"clients"_s, u"seed"_s})
        line.addValued(name);
    line.addFlag(u"replace"_s);
    line.addFlag(u"quiet"_s);
    switch (line.parse(arguments)) {
    // Returned before the checks below, so help needs no destination.
    case CommandLine::Outcome::Help: {
        DemoDbCommandLine help;
        help.action = Action::ShowHelp;
        return help;
    }
    case CommandLine::Outcome::Failed:
        return failure(line.errorClause());
    case CommandLine::Outcome::Parsed:
        break;
    }

    DemoDbCommandLine result;
    DemoDbOptions &options = result.options;
    // A count as given; the builder checks its range.
    const auto number = [&](const QString &name, qint64 *target) {
        // An option not given counts as success and leaves the default in place, such as 0 for
        // clients.
        if (!line.isSet(name))
            return true;
        bool ok = false;
        const qint64 n = line.value(name).toLongLong(&ok);
        // The target is written only after a full conversion: "12x" or a number too big for 64
        // bits gives false and leaves it unchanged.
        if (ok)
            *target = n;
        return ok;
    };
    for (const auto &[name, target] :
         {std::pair{u"orders"_s, &options.orders}, std::pair{u"clients"_s, &options.clients},
          std::pair{u"products"_s, &options.products}}) {
        if (!number(name, target))
            return failure(u"--%1 precisa de um número inteiro: %2"_s.arg(name, line.value(name)));
    }
    if (line.isSet(u"seed"_s)) {
        bool ok = false;
        // Unsigned, unlike the counts, so seeds above the signed 64-bit range are accepted too.
        options.seed = line.value(u"seed"_s).toULongLong(&ok);
        if (!ok)
            return failure(u"--seed precisa de um número inteiro não negativo: %1"_s.arg(
                line.value(u"seed"_s)));
    }
    options.sqliteFile = line.value(u"sqlite"_s);
    options.pgConnection = line.value(u"pg"_s);
    options.passwordFile = line.value(u"password-file"_s);
    options.replace = line.isSet(u"replace"_s);
    options.quiet = line.isSet(u"quiet"_s);

    const bool haveSqlite = line.isSet(u"sqlite"_s);
    // Equal means both or neither were given: true == true and false == false are both refused,
    // leaving exactly one destination.
    if (haveSqlite == line.isSet(u"pg"_s))
        return failure(u"informe exatamente um destino: --sqlite ARQUIVO ou --pg CONEXÃO"_s);
    if (haveSqlite && !options.passwordFile.isEmpty())
        return failure(u"--password-file vale só com --pg"_s);
    options.engine = haveSqlite ? DemoEngine::Sqlite : DemoEngine::Postgres;
    // Set last: until here the action is still the default Fail.
    result.action = Action::Build;
    return result;
}
