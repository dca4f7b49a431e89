#!/usr/bin/env python3
"""Writes link/hot_symbols.txt: the functions and data that runs of jol touch, in the order
the linker is to lay them out first.

A run of jol takes a millisecond or so, and a good part of it is page faults: every 64 KB of
the program's code and read-only data that a run touches first costs a fault, and so does
every page of its data.  Laid out in the order the compiler and the libraries give them, the
few hundred functions a run calls lie all over the program's 1.2 MB of code.  Linked with
this list (lld's --symbol-ordering-file), they lie together at the start of the code, and the
small variables a run writes at the start of the data.

How the list is found:
  1. Each table given is run under valgrind (lackey), which reports every instruction and
     every load and store; their addresses are mapped to the symbols of the program.  The
     symbols touched by more runs come first, those of the same runs in the order they were
     first touched.
  2. Under valgrind the C library picks other forms of its string functions than on the
     processor itself (valgrind reports other processor features).  So the program is
     linked with the list, run natively under `perf record -e page-faults`, and every
     function whose code faults beyond the ordered part is put at the front; again, until no
     such fault is left.

Usage (from the top of the source tree, after a build in BUILD):
    link/order_symbols.py --build BUILD [--rounds N] TABLE[:ARG,ARG...] ...
e.g.
    link/order_symbols.py --build build examples/*.tt examples/seg7.tt:-d examples/seg7.tt:-a,-o,/tmp/x.abl

Needs valgrind, perf and lld.  The list only orders: a symbol it names that the program no
longer has is ignored, and a function it misses is merely laid out elsewhere.
"""
import argparse
import bisect
import collections
import multiprocessing
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LIST = os.path.join(HERE, "hot_symbols.txt")


def symbols(binary):
    """(address, size, name, kind) of the program's functions and data, by address."""
    out = subprocess.run(["nm", "-S", "-n", binary], capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[2] in "tTwWiIdDbBrRvV":
            found.append((int(parts[0], 16), int(parts[1], 16), parts[3], parts[2]))
        elif len(parts) == 3 and parts[1] in "tTwWiI":
            found.append((int(parts[0], 16), 0, parts[2], parts[1]))
    return found


class symbol_map:
    def __init__(self, binary):
        self.syms = symbols(binary)
        self.starts = [s[0] for s in self.syms]

    def name_at(self, address):
        """The symbol that holds the address (one without a size: up to the next symbol)."""
        i = bisect.bisect_right(self.starts, address) - 1
        if i < 0:
            return None
        start, size, name, _ = self.syms[i]
        if size == 0:
            following = self.starts[i + 1] if i + 1 < len(self.starts) else start + 4096
            return name if address < following else None
        # Of the symbols that start before it, the one that reaches over it.
        while i >= 0 and self.syms[i][0] + max(self.syms[i][1], 1) <= address:
            if self.syms[i][0] < start - (1 << 16):
                return None
            i -= 1
        return self.syms[i][2] if i >= 0 else None


def split_run(given):
    table, _, args = given.partition(":")
    return [table] + ([a for a in args.split(",") if a] if args else [])


def traced_symbols(binary, run, names):
    """The symbols a run touches, in the order of their first touch."""
    # The trace is valgrind's log, on standard error (jol's few warnings there are skipped).
    cmd = ["valgrind", "--tool=lackey", "--trace-mem=yes", binary] + run
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                            text=True, errors="replace")
    seen_lines = set()
    order = []
    have = set()
    with proc.stderr as trace:
        for line in trace:
            if len(line) < 4 or line[0] == "=":
                continue
            try:
                address = int(line[3:].split(",")[0], 16)
            except ValueError:
                continue
            key = address >> 4
            if key in seen_lines:
                continue
            seen_lines.add(key)
            name = names.name_at(address)
            if name is not None and name not in have:
                have.add(name)
                order.append(name)
    proc.wait()
    return order


def trace_in_worker(job):
    binary, run = job
    return traced_symbols(binary, run, symbol_map(binary))


def write_list(ordered):
    with open(LIST, "w") as f:
        f.write("".join(name + "\n" for name in ordered))


def relink(build):
    subprocess.run(["cmake", "--build", build, "--target", "jol"], check=True, stdout=subprocess.DEVNULL)


def text_section(binary):
    out = subprocess.run(["readelf", "-SW", binary], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        parts = line.replace("[ ", "[").split()
        if len(parts) > 5 and parts[1] == ".text":
            return int(parts[3], 16), int(parts[3], 16) + int(parts[5], 16)
    raise SystemExit("no .text in " + binary)


def faults_beyond_ordered(binary, runs, ordered):
    """Functions whose code faults natively beyond the ordered part of the code."""
    names = symbol_map(binary)
    t0, t1 = text_section(binary)
    listed = set(ordered)
    ordered_starts = sorted(a for a, _, n, k in names.syms if n in listed and t0 <= a < t1)
    end = ordered_starts[0] if ordered_starts else t0
    for a in ordered_starts[1:]:  # the ordered part ends at the first wide gap
        if a - end > 0x8000:
            break
        end = a
    found = []
    for run in runs:
        data = "/tmp/order_symbols.%d.data" % os.getpid()
        subprocess.run(["perf", "record", "-q", "-e", "page-faults", "-c", "1", "-d", "-o", data, binary] + run,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        out = subprocess.run(["perf", "script", "-i", data, "-F", "addr"], capture_output=True, text=True).stdout
        os.unlink(data)
        for line in out.split():
            address = int(line, 16)
            if end < address < t1:
                name = names.name_at(address)
                if name is not None and name not in listed and name not in found:
                    found.append(name)
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", required=True, help="the build directory (configured with lld)")
    ap.add_argument("--rounds", type=int, default=12, help="rounds of native fault checks at most")
    ap.add_argument("runs", nargs="+", help="TABLE[:ARG,ARG...]")
    a = ap.parse_args()
    binary = os.path.join(a.build, "jol")
    runs = [split_run(s) for s in a.runs]

    write_list([])  # the program as the compiler and libraries lay it out
    relink(a.build)
    touched_by = collections.Counter()
    first_touch = {}
    with multiprocessing.Pool() as pool:
        traces = pool.map(trace_in_worker, [(binary, run) for run in runs])
    for k, touched in enumerate(traces):
        for i, name in enumerate(touched):
            touched_by[name] += 1
            first_touch.setdefault(name, (k, i))
    ordered = sorted(touched_by, key=lambda n: (-touched_by[n], first_touch[n]))

    for round_ in range(a.rounds):
        write_list(ordered)
        relink(a.build)
        missing = faults_beyond_ordered(binary, runs, ordered)
        print("round %d: %d more" % (round_ + 1, len(missing)), " ".join(missing), file=sys.stderr)
        if not missing:
            break
        ordered = missing + ordered
    print("%d symbols in %s" % (len(ordered), LIST), file=sys.stderr)


if __name__ == "__main__":
    main()
