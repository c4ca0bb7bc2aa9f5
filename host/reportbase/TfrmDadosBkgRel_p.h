#pragma once
// Internals of the base report screen, kept out of its public layout so that screens built
// against it keep working when these change.
#include <vcl/TStringList.h>

struct TfrmDadosBkgRelPrivate
{
    TStringList opcoes;
    // The set the next options load restores without its dialog; empty: ask.
    QString optionSetToLoad;
};
