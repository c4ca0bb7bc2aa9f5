#pragma once
// The command a statement starts with (SELECT, VACUUM, COPY...), upper case, past blanks,
// comments and opening parentheses: to name what a refused statement asked for.
#include <QString>

QString reportStatementCommand(const QString &statement);
