#pragma once
// Internals of the base report screen, kept out of its public layout so that screens built
// against it keep working when these change.
#include <vcl/TStringList.h>

#include <QList>
#include <QWidget>

struct TfrmDadosBkgRelPrivate
{
    TStringList opcoes;
    // The set the next options load restores without its dialog; empty: ask.
    QString optionSetToLoad;
    // Filter controls the saved options neither keep nor restore (LeaveOutOfSavedOptions).
    QList<const QWidget *> leftOutOfOptions;
    // What the screen last told in the main window's status bar.
    QString status;
};
