/*
 * Runs one remote call over a client list that may be too long for a single request and hands back
 * one data packet. A list within the limit goes out whole; a longer one, or one refused as too
 * large, is cut at key boundaries into a queue of pieces. Pieces are called front to back, since
 * both the rows and the list read back are joined in that order.
 */
#include "ClientListPieces.h"

#include <components/CheckResultServ.h>
#include <components/SelectionListString.h>

#include <deque>

using namespace Qt::StringLiterals;

namespace {

const QString bodyTooLarge = u"corpo_grande"_s;

// Whole keys, in order, each piece's list text within pieceChars (a longer key goes alone).
std::deque<QStringList> splitKeys(const QStringList &keys, qsizetype pieceChars)
{
    // Each key costs its length plus one comma: with pieceChars 6, keys A and B bring length from
    // 1 to 5, and C would make 7, so C starts a new piece.
    std::deque<QStringList> pieces;
    QStringList piece;
    qsizetype length = 1; // the leading comma
    for (const QString &key : keys) {
        if (!piece.isEmpty() && length + key.size() + 1 > pieceChars) {
            pieces.push_back(std::move(piece));
            piece.clear();
            length = 1;
        }
        piece.append(key);
        length += key.size() + 1;
    }
    if (!piece.isEmpty())
        pieces.push_back(std::move(piece));
    return pieces;
}

// ",A,B," and ",C," give ",A,B,C,".
void appendList(QString &joined, const QString &piece)
{
    if (piece.isEmpty())
        return;
    if (joined.isEmpty())
        joined = piece;
    else
        joined += QStringView(piece).mid(1);
}

} // namespace

DataPacket callInPieces(QString &clientList, const std::function<DataPacket(QString &piece)> &call,
                        qsizetype pieceChars)
{
    if (clientList.size() <= pieceChars) {
        try {
            return call(clientList);
        } catch (const EServerError &error) {
            if (error.code() != bodyTooLarge || selectionKeys(clientList).size() < 2)
                throw;
            // A server with a smaller limit: the list goes in halves, as below.
            pieceChars = std::max<qsizetype>(clientList.size() / 2, 1);
        }
    }

    std::deque<QStringList> pieces = splitKeys(selectionKeys(clientList), pieceChars);
    DataPacket joined;
    bool first = true;
    QString joinedList;
    while (!pieces.empty()) {
        QStringList keys = std::move(pieces.front());
        pieces.pop_front();
        QString piece = selectionString(keys);
        DataPacket packet;
        try {
            packet = call(piece);
        } catch (const EServerError &error) {
            if (error.code() != bodyTooLarge || keys.size() < 2)
                throw;
            // Of 5 keys, the first 2 and the last 3 are queued again; the later half is pushed
            // first so that the earlier one is called next.
            const qsizetype half = keys.size() / 2;
            pieces.push_front(keys.mid(half));
            pieces.push_front(keys.first(half));
            continue;
        }
        if (first) {
            joined.fields = packet.fields;
            first = false;
        }
        joined.rows.append(std::move(packet.rows));
        appendList(joinedList, piece);
    }
    if (first) // no key at all: the server's answer to the empty list
        return call(clientList);
    // Reached only after every piece has succeeded, so an error midway through the pieces leaves
    // the caller's list as it was.
    clientList = joinedList;
    return joined;
}
