#!/usr/bin/env python3
"""Round trips of each timed action, read off a packet capture of the host's interface.

    round_trips.py CAPTURE.pcap MARKS HOST_ADDR SERVER_ADDR:PORT DATABASE_ADDR:PORT
    round_trips.py --phases CAPTURE.pcap MARKS HOST_ADDR SERVER_ADDR:PORT DATABASE_ADDR:PORT

MARKS holds one line per action: NAME BEGIN_NS END_NS (wall clock, as the capture's time stamps).
A round trip is one exchange in which the host waits for an answer: on one TCP connection, a
flight of segments from the host followed by a flight from the peer. A segment counts when it
carries data or opens the connection (SYN, SYN+ACK), so the TCP handshake is one round trip and
bare acknowledgements and closing segments are none. Connections are counted apart and summed
(two connections waiting at the same time count twice). Prints, per action:
NAME SERVER_ROUND_TRIPS DATABASE_ROUND_TRIPS SERVER_CONNECTIONS DATABASE_CONNECTIONS.

With --phases it prints where the time of each action that received a bulk of data went, on the
connection that brought the most bytes: NAME QUERY_SENT_MS FIRST_BYTE_MS ARRIVING_MS BYTES — from
the action's start to the host's last request before the bulk, from that request to the bulk's
first byte (one round trip plus the peer's own time), and from the first to the last byte (the
transfer, where TCP's slow start shows as the difference to the run without delay).
"""
import socket
import struct
import sys


def packets(path):
    """(time in ns, source ip, source port, destination ip, destination port, significant)."""
    with open(path, "rb") as f:
        header = f.read(24)
        if len(header) < 24:
            return
        magic = struct.unpack("<I", header[:4])[0]
        if magic in (0xA1B2C3D4, 0xA1B23C4D):
            endian = "<"
        else:
            endian = ">"
            magic = struct.unpack(">I", header[:4])[0]
        nano = magic == 0xA1B23C4D
        linktype = struct.unpack(endian + "I", header[20:24])[0]
        if linktype != 1:
            sys.exit(f"round_trips: capture of link type {linktype}, expected Ethernet")
        while True:
            record = f.read(16)
            if len(record) < 16:
                return
            seconds, fraction, captured, _ = struct.unpack(endian + "IIII", record)
            data = f.read(captured)
            ns = seconds * 1_000_000_000 + (fraction if nano else fraction * 1000)
            if len(data) < 14 + 20 or struct.unpack("!H", data[12:14])[0] != 0x0800:
                continue
            ip = data[14:]
            ihl = (ip[0] & 0x0F) * 4
            if ip[9] != 6 or len(ip) < ihl + 20:
                continue
            total = struct.unpack("!H", ip[2:4])[0]
            tcp = ip[ihl:]
            sport, dport = struct.unpack("!HH", tcp[:4])
            offset = (tcp[12] >> 4) * 4
            flags = tcp[13]
            payload = total - ihl - offset
            syn = bool(flags & 0x02)
            yield (ns, socket.inet_ntoa(ip[12:16]), sport, socket.inet_ntoa(ip[16:20]), dport,
                   payload > 0 or syn, payload)


# An action whose largest connection brought less than this is not a bulk transfer.
BULK_BYTES = 1_000_000


def connection_of(packet, host, peers):
    """(connection key, peer kind, "out" or "in"), or None for a segment of no peer of ours."""
    _, src, sport, dst, dport = packet[:5]
    if src == host and (dst, dport) in peers:
        return (sport, dst, dport), peers[(dst, dport)], "out"
    if dst == host and (src, sport) in peers:
        return (dport, src, sport), peers[(src, sport)], "in"
    return None


def print_phases(every, marks, host, peers):
    for name, begin, end in marks:
        inbound, outbound = {}, {}
        for packet in every:
            if packet[0] < begin or packet[0] > end or packet[6] == 0:
                continue
            found = connection_of(packet, host, peers)
            if found:
                key, _, direction = found
                (inbound if direction == "in" else outbound).setdefault(key, []).append(
                    (packet[0], packet[6]))
        if not inbound:
            continue
        key = max(inbound, key=lambda k: sum(size for _, size in inbound[k]))
        arriving = inbound[key]
        total = sum(size for _, size in arriving)
        if total < BULK_BYTES:
            continue
        # The bulk starts after the last request sent before half of it had arrived.
        received, halfway = 0, arriving[-1][0]
        for ns, size in arriving:
            received += size
            if received * 2 >= total:
                halfway = ns
                break
        asked = [ns for ns, _ in outbound.get(key, []) if ns < halfway]
        if not asked:
            continue
        query_sent = asked[-1]
        first = next(ns for ns, _ in arriving if ns > query_sent)
        print(name, f"{(query_sent - begin) / 1e6:.1f}", f"{(first - query_sent) / 1e6:.1f}",
              f"{(arriving[-1][0] - first) / 1e6:.1f}", total)


def main():
    arguments = sys.argv[1:]
    phases = bool(arguments) and arguments[0] == "--phases"
    if phases:
        arguments = arguments[1:]
    if len(arguments) != 5:
        sys.exit(__doc__)
    capture, marks_file, host = arguments[:3]
    peers = {}
    for kind, endpoint in (("server", arguments[3]), ("database", arguments[4])):
        address, port = endpoint.rsplit(":", 1)
        peers[(address, int(port))] = kind
    marks = []
    with open(marks_file) as f:
        for line in f:
            fields = line.split()
            if len(fields) == 3:
                marks.append((fields[0], int(fields[1]), int(fields[2])))
    every = [p for p in packets(capture) if p[5]]
    if phases:
        print_phases(every, marks, host, peers)
        return
    for name, begin, end in marks:
        # connection -> [kind, direction of the last counted segment, round trips]
        connections = {}
        for packet in every:
            if packet[0] < begin or packet[0] > end:
                continue
            found = connection_of(packet, host, peers)
            if not found:
                continue
            key, kind, direction = found
            state = connections.setdefault(key, [kind, None, 0])
            if direction == "in" and state[1] == "out":
                state[2] += 1
            state[1] = direction
        totals = {"server": [0, 0], "database": [0, 0]}
        for kind, _, trips in connections.values():
            totals[kind][0] += trips
            totals[kind][1] += 1
        print(name, totals["server"][0], totals["database"][0], totals["server"][1],
              totals["database"][1])


if __name__ == "__main__":
    main()
