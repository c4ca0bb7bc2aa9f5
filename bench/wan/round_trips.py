#!/usr/bin/env python3
"""Round trips of each timed action, read off a packet capture of the host's interface.

    round_trips.py CAPTURE.pcap MARKS HOST_ADDR SERVER_ADDR:PORT DATABASE_ADDR:PORT

MARKS holds one line per action: NAME BEGIN_NS END_NS (wall clock, as the capture's time stamps).
A round trip is one exchange in which the host waits for an answer: on one TCP connection, a
flight of segments from the host followed by a flight from the peer. A segment counts when it
carries data or opens the connection (SYN, SYN+ACK), so the TCP handshake is one round trip and
bare acknowledgements and closing segments are none. Connections are counted apart and summed
(two connections waiting at the same time count twice). Prints, per action:
NAME SERVER_ROUND_TRIPS DATABASE_ROUND_TRIPS SERVER_CONNECTIONS DATABASE_CONNECTIONS.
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
                   payload > 0 or syn)


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    capture, marks_file, host = sys.argv[1:4]
    peers = {}
    for kind, endpoint in (("server", sys.argv[4]), ("database", sys.argv[5])):
        address, port = endpoint.rsplit(":", 1)
        peers[(address, int(port))] = kind
    marks = []
    with open(marks_file) as f:
        for line in f:
            fields = line.split()
            if len(fields) == 3:
                marks.append((fields[0], int(fields[1]), int(fields[2])))
    every = [p for p in packets(capture) if p[5]]
    for name, begin, end in marks:
        # connection -> [kind, direction of the last counted segment, round trips]
        connections = {}
        for ns, src, sport, dst, dport, _ in every:
            if ns < begin or ns > end:
                continue
            if src == host and (dst, dport) in peers:
                key, kind, direction = (sport, dst, dport), peers[(dst, dport)], "out"
            elif dst == host and (src, sport) in peers:
                key, kind, direction = (dport, src, sport), peers[(src, sport)], "in"
            else:
                continue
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
