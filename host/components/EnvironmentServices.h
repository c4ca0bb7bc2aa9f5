#pragma once
// The environment services the screens call, answered from Environment::current() afresh on
// every call (nothing is cached). Each raises EInvalidOperation while no environment is loaded.
#include "CodePicture.h"
#include "TPictType.h"
#include "components_export.h"

#include <QString>

// The user's current branch code, and its name.
OMV_COMPONENTS_EXPORT QString FiliProc();
OMV_COMPONENTS_EXPORT QString NomeFiliProc();
// True in per-branch mode: the module works on the current branch only.
OMV_COMPONENTS_EXPORT bool ModuFili();
// The application server's address and port. The address may list several servers, each with
// or without a port of its own ("127.0.0.1:8211, 127.0.0.1:8212"); the port is that of an entry
// without one. The socket connection reads the list (ServerAddressList.h).
OMV_COMPONENTS_EXPORT QString WebURL();
OMV_COMPONENTS_EXPORT int WebPort();
// The edit mask of a code picture (TPictType; ptProduto is the product-tree code), and the
// picture object over it. An unknown type raises EInvalidOperation.
OMV_COMPONENTS_EXPORT QString DBPict(int type);
OMV_COMPONENTS_EXPORT CodePicture DBPictObj(int type);
