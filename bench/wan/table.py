#!/usr/bin/env python3
"""The table of ./omv bench wan, from the files of its passes.

    table.py DELAY_MS RUN_DIR

RUN_DIR holds, for each pass K, slow-K.trips and slow-K.ms (with the delay), fast-K.ms (without),
and slow-K.phases and fast-K.phases (round_trips.py --phases). Each figure is the median over the
passes; a time's spread (lowest–highest) is printed when there was more than one pass.
"""
import glob
import os
import statistics
import sys

ORDER = ["host-start", "screen-open", "branch-lookup", "product-lookup", "delivery-pick",
         "preview-page-1", "pdf", "pdf-batch"]


def read_table(path):
    rows = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            if fields:
                rows[fields[0]] = [float(v) for v in fields[1:]]
    return rows


def column(tables, name, index):
    return [t[name][index] for t in tables if name in t and len(t[name]) > index]


def spread(values):
    return f" ({min(values):.0f}–{max(values):.0f})" if len(values) > 1 else ""


def goal_of(name, trips, ratio):
    if name == "screen-open":
        return "<= 4 round trips: " + ("met" if trips <= 4 else "missed")
    if name == "delivery-pick":
        return "first screenful <= 2 round trips: " + ("met" if trips <= 2 else "missed")
    if name == "pdf":
        return "<= 1.5x: " + ("met" if ratio <= 1.5 else "missed")
    return ""


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    delay, run_dir = sys.argv[1], sys.argv[2]
    numbers = sorted({int(os.path.basename(p).split("-")[1].split(".")[0])
                      for p in glob.glob(os.path.join(run_dir, "slow-*.ms"))})
    load = lambda kind, suffix: [read_table(os.path.join(run_dir, f"{kind}-{n}.{suffix}"))
                                 for n in numbers]
    slow_ms, fast_ms, trips = load("slow", "ms"), load("fast", "ms"), load("slow", "trips")
    slow_phases, fast_phases = load("slow", "phases"), load("fast", "phases")

    print(f"bench wan: host, server and database in namespaces of their own; {delay} ms each way "
          f"between the host and the others; median of {len(numbers)} pass(es)")
    print(f"{'action':<16} {'server':>6} {'db':>6} {'total':>6} {'conns':>7} {'ms_delay':>18} "
          f"{'ms_no_delay':>18} {'ratio':>6}  goal")
    for name in ORDER:
        slow, fast = column(slow_ms, name, 0), column(fast_ms, name, 0)
        if not slow or not fast:
            continue
        server = statistics.median_low(column(trips, name, 0))
        db = statistics.median_low(column(trips, name, 1))
        conns = (f"{statistics.median_low(column(trips, name, 2)):.0f}+"
                 f"{statistics.median_low(column(trips, name, 3)):.0f}")
        ratio = statistics.median(slow) / statistics.median(fast)
        total = server + db
        slow_text = f"{statistics.median(slow):.1f}{spread(slow)}"
        fast_text = f"{statistics.median(fast):.1f}{spread(fast)}"
        print(f"{name:<16} {server:>6.0f} {db:>6.0f} {total:>6.0f} {conns:>7} {slow_text:>18} "
              f"{fast_text:>18} {ratio:>6.2f}  {goal_of(name, total, ratio)}")
    print("(round trips counted on the host's interface with the delay; conns: server+database "
          "connections used)")
    for name in ("pdf", "pdf-batch"):
        rows = [(column(slow_phases, name, i), column(fast_phases, name, i)) for i in range(4)]
        if not all(a and b for a, b in rows):
            continue
        (sent_s, sent_f), (first_s, first_f), (arriving_s, arriving_f), (size, _) = rows
        m = statistics.median
        print(f"{name}: until the report's statement is sent {m(sent_s):.0f} / {m(sent_f):.0f} ms; "
              f"from it to the first row {m(first_s):.0f} / {m(first_f):.0f} ms; the rows arriving "
              f"({m(size) / 1e6:.1f} MB) {m(arriving_s):.0f} / {m(arriving_f):.0f} ms "
              "(with / without delay)")


if __name__ == "__main__":
    main()
