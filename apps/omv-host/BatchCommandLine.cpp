/*
 * Turns the host's parsed command line into the settings of one batch run. The same list of option
 * names serves to declare the options and to decide whether a run is a batch one, so a name added
 * there takes part in both. Reading comes after parsing, stops at the first thing wrong and
 * reports it in Portuguese through the error pointer, which must not be null. Nothing is checked
 * against a screen here: control, button and report names are only known once one is open.
 */
#include "BatchCommandLine.h"

#include <pickers/PastedCodes.h>

#include <general/CommandLine.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Any of these makes it a batch run.
QStringList batchOptions()
{
    // "config" and "open" are left out: read() uses them too, but on their own they do not make a
    // batch run, and declare() does not add them.
    return {u"options"_s, u"set"_s, u"pick"_s, u"report"_s, u"save-as"_s, u"format"_s};
}

} // namespace

void BatchCommandLine::declare(CommandLine &line)
{
    for (const QString &name : batchOptions()) {
        const bool repeats = name == u"set"_s || name == u"pick"_s;
        line.addValued(name, repeats ? CommandLine::Repeats::Yes : CommandLine::Repeats::No);
    }
}

bool BatchCommandLine::wanted(const CommandLine &line)
{
    const QStringList names = batchOptions();
    return std::any_of(names.begin(), names.end(),
                       [&](const QString &name) { return line.isSet(name); });
}

// A missing config is not an error here, because BatchRun::run falls back to OMV_CONFIG.
std::optional<BatchCommandLine> BatchCommandLine::read(const CommandLine &line, QString *error)
{
    BatchCommandLine o;
    o.config = line.value(u"config"_s);
    o.open = line.value(u"open"_s);
    o.report = line.value(u"report"_s);
    o.saveAs = line.value(u"save-as"_s);
    if (o.open.isEmpty() || o.report.isEmpty() || o.saveAs.isEmpty()) {
        *error = u"O modo em lote exige --open CÓDIGO, --report TÍTULO e --save-as ARQUIVO."_s;
        return std::nullopt;
    }
    // Absent and blank differ: without --options the name stays empty and no set is restored,
    // while a blank name is refused instead of being taken for that.
    if (line.isSet(u"options"_s)) {
        o.options = line.value(u"options"_s).trimmed();
        if (o.options.isEmpty()) {
            *error = u"--options: informe o nome do conjunto de opções."_s;
            return std::nullopt;
        }
    }
    for (const QString &value : line.values(u"set"_s)) {
        // The first '=' splits, so a value may hold more of them: "edtX=a=b" gives "edtX" and
        // "a=b". A missing '=' (-1) and an empty name (0) are both refused; an empty value is kept
        // and empties the field.
        const qsizetype eq = value.indexOf(u'=');
        if (eq <= 0) {
            *error = u"--set '%1': use CONTROLE=VALOR."_s.arg(value);
            return std::nullopt;
        }
        o.sets.append({value.left(eq), value.mid(eq + 1)});
    }
    for (const QString &value : line.values(u"pick"_s)) {
        const qsizetype eq = value.indexOf(u'=');
        // The keys are read as a paste into the picker reads them.
        const QStringList keys = eq > 0 ? pastedCodes(value.mid(eq + 1)) : QStringList();
        // Catches a missing '=', an empty button name and a list with no key in it, all with one
        // message.
        if (keys.isEmpty()) {
            *error = u"--pick '%1': use BOTÃO=CHAVE,CHAVE..."_s.arg(value);
            return std::nullopt;
        }
        o.picks.append({value.left(eq), keys});
    }
    // An explicit format wins over the extension, and a wrong one is an error even if the
    // extension would have settled it.
    const auto chosen = line.isSet(u"format"_s) ? reportFormatFromName(line.value(u"format"_s))
                                                : reportFormatOfFile(o.saveAs);
    if (!chosen) {
        *error =
            line.isSet(u"format"_s)
                ? u"--format '%1': use pdf, xlsx, csv ou html."_s.arg(line.value(u"format"_s))
                : u"--save-as '%1': a extensão não diz o formato; use --format pdf|xlsx|csv|html."_s
                      .arg(o.saveAs);
        return std::nullopt;
    }
    o.format = *chosen;
    return o;
}
