#pragma once
// "getLocalDeEntrega" for a client list of any length: a list whose request would pass the
// server's body limit (1 MiB by default) is sent in several calls, each of whole keys, and their
// rows are joined in list order, so the dataset gets the same rows as from one call. A piece the
// server still finds too large (a server with a smaller limit) is halved and sent again.
#include "screen/omv07230_export.h"

#include <vcl/DataPacket.h>

#include <QString>
#include <functional>

// The list text of one call, at most: well under the default body limit, with room for the
// JSON around it.
inline constexpr qsizetype clientListPieceChars = 256 * 1024;

// call runs the method for one piece, leaving in its argument the list the server read, and
// returns the data packet. clientList becomes the list the server read, pieces joined in order.
OMV07230_EXPORT DataPacket callInPieces(QString &clientList,
                                        const std::function<DataPacket(QString &piece)> &call,
                                        qsizetype pieceChars = clientListPieceChars);
