#pragma once
// A program's command line, read by QCommandLineParser, with the rules Qt leaves to us kept the
// same for every program of ours:
//   - "--name value" and "--name=value";
//   - -h or --help wins over everything else, even where a value was expected;
//   - errors in Portuguese: an unknown option, an option given twice (unless declared as one that
//     repeats), a value that is missing, empty or is the next option ("--open --quit-after-open";
//     a negative number such as "-1" is a value, and so is any text after "="), a value given
//     to an option that takes none, and an argument that is no option at all.
// The usage text is each program's own: Qt's would be in English.
#include "general_export.h"

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

class OMV_GENERAL_EXPORT CommandLine
{
public:
    enum class Repeats { No, Yes };
    enum class Outcome { Parsed, Help, Failed };

    CommandLine();

    // An option without a value, "--name".
    void addFlag(const QString &name);
    // An option with a value; one that repeats keeps every value, in the order given.
    void addValued(const QString &name, Repeats repeats = Repeats::No);

    // arguments with the program name first, as QCoreApplication::arguments() gives them.
    Outcome parse(const QStringList &arguments);

    bool isSet(const QString &name) const;
    // The value given; empty when the option is not set.
    QString value(const QString &name) const;
    QStringList values(const QString &name) const;

    // After Failed: why, as a sentence ("Opção desconhecida: --x."), or as a clause that follows
    // the program's name ("omv-demo-db: opção desconhecida: --x").
    QString error() const { return error_; }
    QString errorClause() const;

private:
    struct Declared
    {
        QString name;
        bool takesValue = false;
        bool repeats = false;
    };

    const Declared *declared(const QString &name) const;
    bool asksForHelp() const;
    QString firstError(bool parsed, const QStringList &arguments) const;
    QString firstUnknownOption(const QStringList &arguments) const;

    QCommandLineParser parser_;
    QList<Declared> declared_;
    QString error_;
};
