#include "BatchCommandLine.h"

#include <pickers/PastedCodes.h>

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

std::optional<BatchCommandLine> BatchCommandLine::parse(const QStringList &arguments,
                                                        QString *error)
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
    BatchCommandLine o;
    o.config = parser.value(config);
    o.open = parser.value(open);
    o.report = parser.value(report);
    o.saveAs = parser.value(saveAs);
    if (o.open.isEmpty() || o.report.isEmpty() || o.saveAs.isEmpty()) {
        *error = u"O modo em lote exige --open CÓDIGO, --report TÍTULO e --save-as ARQUIVO."_s;
        return std::nullopt;
    }
    if (parser.values(options).size() > 1) {
        *error = u"--options: informe um só conjunto de opções."_s;
        return std::nullopt;
    }
    if (parser.isSet(options)) {
        o.options = parser.value(options).trimmed();
        if (o.options.isEmpty()) {
            *error = u"--options: informe o nome do conjunto de opções."_s;
            return std::nullopt;
        }
    }
    for (const QString &value : parser.values(set)) {
        const qsizetype eq = value.indexOf(u'=');
        if (eq <= 0) {
            *error = u"--set '%1': use CONTROLE=VALOR."_s.arg(value);
            return std::nullopt;
        }
        o.sets.append({value.left(eq), value.mid(eq + 1)});
    }
    for (const QString &value : parser.values(pick)) {
        const qsizetype eq = value.indexOf(u'=');
        // The keys are read as a paste into the picker reads them.
        const QStringList keys = eq > 0 ? pastedCodes(value.mid(eq + 1)) : QStringList();
        if (keys.isEmpty()) {
            *error = u"--pick '%1': use BOTÃO=CHAVE,CHAVE..."_s.arg(value);
            return std::nullopt;
        }
        o.picks.append({value.left(eq), keys});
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
