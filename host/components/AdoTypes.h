#pragma once
// The ADO settings a query's definition gives, as plain values (see TADOIBQuery for which of them
// take effect over the Qt SQL connection).
enum TCursorLocation { clUseServer, clUseClient };
enum TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };
enum TADOLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };
enum TMarshalOption { moMarshalAll, moMarshalModifiedOnly };
enum TExecuteOption {
    eoAsyncExecute = 1,
    eoAsyncFetch = 2,
    eoAsyncFetchNonBlocking = 4,
    eoExecuteNoRecords = 8,
};
using TExecuteOptions = int; // bitwise or of TExecuteOption values; 0 is none
