#include "CommandLine.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// "-x" or "--x", not "-1" nor "-": what a user means as the next option, not as a value.
bool looksLikeAnOption(const QString &value)
{
    return value.size() > 1 && value.front() == u'-' && !value.at(1).isDigit();
}

QString shownName(const QString &name)
{
    return (name.size() == 1 ? u"-"_s : u"--"_s) + name;
}

} // namespace

CommandLine::CommandLine()
{
    parser_.addOption(QCommandLineOption(QStringList{u"h"_s, u"help"_s}));
}

void CommandLine::addFlag(const QString &name)
{
    parser_.addOption(QCommandLineOption(name));
    declared_.append({name, false, false});
}

void CommandLine::addValued(const QString &name, Repeats repeats)
{
    // The value's name only shows in Qt's own help text, which we do not print.
    parser_.addOption(QCommandLineOption(name, QString(), u"valor"_s));
    declared_.append({name, true, repeats == Repeats::Yes});
}

CommandLine::Outcome CommandLine::parse(const QStringList &arguments)
{
    // Qt goes on past an error, so what it found is there to check even when it failed.
    const bool parsed = parser_.parse(arguments);
    if (asksForHelp())
        return Outcome::Help;
    error_ = firstError(parsed, arguments);
    return error_.isEmpty() ? Outcome::Parsed : Outcome::Failed;
}

bool CommandLine::isSet(const QString &name) const
{
    return parser_.isSet(name);
}

QString CommandLine::value(const QString &name) const
{
    return parser_.value(name);
}

QStringList CommandLine::values(const QString &name) const
{
    return parser_.values(name);
}

QString CommandLine::errorClause() const
{
    QString clause = error_;
    if (clause.endsWith(u'.'))
        clause.chop(1);
    if (!clause.isEmpty())
        clause[0] = clause.front().toLower();
    return clause;
}

const CommandLine::Declared *CommandLine::declared(const QString &name) const
{
    const auto found = std::find_if(declared_.begin(), declared_.end(),
                                    [&](const Declared &option) { return option.name == name; });
    return found == declared_.end() ? nullptr : &*found;
}

bool CommandLine::asksForHelp() const
{
    if (parser_.isSet(u"help"_s))
        return true;
    // "--config --help": Qt took --help as the value.
    return std::any_of(declared_.begin(), declared_.end(), [&](const Declared &option) {
        if (!option.takesValue)
            return false;
        const QStringList given = parser_.values(option.name);
        return given.contains(u"--help"_s) || given.contains(u"-h"_s);
    });
}

QString CommandLine::firstUnknownOption(const QStringList &arguments) const
{
    // As the user typed it: Qt reads "-open" as the letters -o -p -e -n and names only "o".
    for (const QString &argument : arguments.mid(1)) {
        if (argument == u"--"_s)
            break;
        if (!looksLikeAnOption(argument))
            continue;
        // Every option but -h is long, so a single dash never names a known one here.
        const QString typed = argument.section(u'=', 0, 0);
        if (!typed.startsWith(u"--"_s) || !declared(typed.mid(2)))
            return typed;
    }
    return shownName(parser_.unknownOptionNames().first());
}

QString CommandLine::firstError(bool parsed, const QStringList &arguments) const
{
    // The options Qt recognised, in the order given, each time it was given.
    QHash<QString, qsizetype> times;
    for (const QString &name : parser_.optionNames()) {
        const Declared *option = declared(name);
        if (!option)
            continue; // -h or --help
        const qsizetype occurrence = times[name]++;
        if (occurrence > 0 && !option->repeats)
            return u"A opção %1 foi dada mais de uma vez."_s.arg(shownName(name));
        if (!option->takesValue)
            continue;
        // Qt records no value for the last argument when it has none. A value that looks like
        // an option is the next one, unless it came after "=", where it can only be the value.
        const QStringList given = parser_.values(name);
        if (occurrence >= given.size() || given.at(occurrence).isEmpty() ||
            (looksLikeAnOption(given.at(occurrence)) &&
             !arguments.contains(u"--"_s + name + u'=' + given.at(occurrence))))
            return u"A opção %1 precisa de um valor."_s.arg(shownName(name));
    }
    if (!parser_.unknownOptionNames().isEmpty())
        return u"Opção desconhecida: %1."_s.arg(firstUnknownOption(arguments));
    if (!parsed) {
        // What remains for Qt to refuse is a value given to an option that takes none.
        for (const Declared &option : declared_) {
            const QString withValue = u"--"_s + option.name + u'=';
            const bool given =
                std::any_of(arguments.begin(), arguments.end(),
                            [&](const QString &a) { return a.startsWith(withValue); });
            if (!option.takesValue && given)
                return u"A opção %1 não leva valor."_s.arg(shownName(option.name));
        }
        // Nothing else is known to fail; should Qt refuse more, its own words rather than none.
        return parser_.errorText();
    }
    if (!parser_.positionalArguments().isEmpty())
        return u"Argumento inesperado: '%1'."_s.arg(parser_.positionalArguments().first());
    return {};
}
