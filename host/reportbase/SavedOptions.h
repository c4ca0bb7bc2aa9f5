#pragma once
// The saved options of one user and one screen: named sets of name=value lines, one of them
// marked as the default, in a text file of the user's data directory:
//   $OMV_DATA_DIR/opcoes/<screen code>.opc, else <user data>/omv/opcoes/<screen code>.opc
// (<user data> is ~/.local/share on Linux). The file is UTF-8:
//   # Opções salvas (formato 2)
//   padrao=Mensal
//   [Mensal]
//   ctl:rbtLCliente=1
//   stCliente=,000004,
//   # fim
// The end line is written last: a file cut anywhere is refused as damaged. A file of the older
// form (first line "# Opções salvas", no end line) is still read.
// A value's backslashes and line breaks are written as \\ and \n. Writing is atomic (QSaveFile):
// a crash during a save leaves the old file or the new one, never a torn one.
#include "reportbase_export.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct OMV_REPORTBASE_EXPORT OptionSet
{
    QString name;
    QStringList lines; // name=value
};

struct OMV_REPORTBASE_EXPORT SavedOptionsContent
{
    QList<OptionSet> sets;
    QString defaultSet; // empty: none marked
    // Empty when read; otherwise, in Portuguese, what is wrong, naming the file.
    QString error;
    bool ok() const { return error.isEmpty(); }

    const OptionSet *find(const QString &name) const;
    // Replaces the set of that name (compared without case) or adds it.
    void put(const OptionSet &set);
};

class OMV_REPORTBASE_EXPORT SavedOptionsFile
{
public:
    explicit SavedOptionsFile(QString path) : path_(std::move(path)) {}

    static QString defaultPath(const QString &screenCode);
    // The folder of every screen's options file.
    static QString folder();
    QString path() const { return path_; }

    // A missing file reads as no sets. A file that cannot be read or does not follow the form
    // gives an error and no sets.
    SavedOptionsContent read() const;
    // Returns an error in Portuguese naming the file, or empty. beforeCommit runs after the new
    // content is written and before it replaces the old file; an exception from it (a crash, as
    // far as the file is concerned) leaves the old file as it was and propagates.
    QString write(const SavedOptionsContent &content,
                  const std::function<void()> &beforeCommit = {}) const;

    // A set name holds no line break and no ']' and is not blank.
    static bool isValidSetName(const QString &name);

private:
    QString path_;
};
