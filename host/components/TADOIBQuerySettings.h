#pragma once
// The settings a query's definition gives beside its statement and its links, as plain values with
// the definition's defaults. TADOIBQuery holds one and reads enableBCD and maxRecords; the rest it
// holds as given (its header says why each has no effect over the Qt connection).
// Queries in packages read these members through TADOIBQuery's inline accessors: add new members
// at the end, so that a package built against an older host still finds the old ones.
#include "AdoTypes.h"

#include <QStringList>

struct TADOIBQuerySettings
{
    bool autoCalcFields = true;
    int cacheSize = 1;
    TCursorLocation cursorLocation = clUseClient;
    TCursorType cursorType = ctKeyset;
    bool enableBCD = false;
    TExecuteOptions executeOptions = 0;
    bool filtered = false;
    TADOLockType lockType = ltReadOnly;
    TMarshalOption marshalOptions = moMarshalAll;
    int maxRecords = 0; // never below 0 through SetADOMaxRecords; 0 reads all
    bool prepared = false;
    bool cachedUpdates = false;
    QStringList constraints;
    bool objectView = false;
};
