#!/usr/bin/env python3
"""Benchmark jol end to end on a folder of truth tables, side by side with its peers.

    python3 bench/run_bench.py [options]

For every *.tt file of the folder (default bench/tables, which bench/gen_bench.py writes,
seeded, the first time) it runs, one process at a time:

  * each jol binary given (default build/jol and build/jol_reference),
  * sympy's SOPform (Debian's python3-sympy, through bench/sympy_sop.py),
  * the qmc program (Debian's qmc, fed the truth table of every output with -t),

several times each, interleaved, and records the median wall time, the peak memory (max
RSS), the outcome (exit status, "not enough XMS memory !!", timeout) and the number of
products of each output's equation. Every equation is checked against the table's
function; the jol binaries' standard output is compared byte for byte with the reference.

It writes, into --out (default: this folder): results.md (the tables, as they go into the
README), results.csv (one line per file and program), time_vs_inputs.dat and .gp (the
plot's data and gnuplot script) and time_vs_inputs.png.
"""
import argparse
import csv
import datetime
import glob
import hashlib
import json
import os
import platform
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
DEFAULT_TABLES = os.path.join(HERE, "tables")
sys.path.insert(0, HERE)
import truthtable  # noqa: E402

XMS_MESSAGE = b"not enough XMS memory !!"


# ---- measuring one process -----------------------------------------------------------

def build_helper(cache):
    """Compile measure.c (once) into the cache folder; return the binary's path."""
    src = os.path.join(HERE, "measure.c")
    exe = os.path.join(cache, "measure")
    if os.path.exists(exe) and os.path.getmtime(exe) >= os.path.getmtime(src):
        return exe
    os.makedirs(cache, exist_ok=True)
    for cc in ("cc", "gcc", "clang"):
        if shutil.which(cc):
            subprocess.run([cc, "-O2", "-o", exe, src], check=True)
            return exe
    sys.exit("run_bench: no C compiler (cc, gcc, clang) for bench/measure.c")


def build_floor(cache):
    """An empty statically linked C program (once), whose run is the process floor."""
    src = os.path.join(cache, "empty.c")
    exe = os.path.join(cache, "empty_static")
    if os.path.exists(exe):
        return exe
    os.makedirs(cache, exist_ok=True)
    with open(src, "w") as f:
        f.write("int main(void) { return 0; }\n")
    for cc in ("cc", "gcc", "clang"):
        if shutil.which(cc):
            r = subprocess.run([cc, "-O2", "-static", "-o", exe, src])
            if r.returncode == 0:
                return exe
    return None


def measure_floor(ctx, runs=31):
    """Median wall time of the empty static program, measured as every program is."""
    if ctx.floor_exe is None:
        return None
    walls = [measure(ctx.helper, [ctx.floor_exe], ctx.timeout, ctx.cpu, ctx.work).wall for _ in range(runs)]
    return statistics.median(walls)


def read_espresso_times(path):
    """file -> espresso's seconds, from a minima.csv (columns file, esp_status, esp_s)."""
    times = {}
    if not path or not os.path.exists(path):
        return times
    with open(path) as f:
        for r in csv.DictReader(f):
            if r.get("esp_status") == "ok" and r.get("esp_s"):
                try:
                    times[r["file"]] = float(r["esp_s"])
                except ValueError:
                    pass
    return times


class Measured:
    def __init__(self, wall, rss_kb, status, timed_out, out, err, cpu=None):
        self.wall, self.rss_kb, self.status, self.timed_out = wall, rss_kb, status, timed_out
        self.out, self.err, self.cpu = out, err, cpu


def measure(helper, cmd, timeout, cpu, workdir, stdin=os.devnull):
    out_path = os.path.join(workdir, "stdout")
    err_path = os.path.join(workdir, "stderr")
    r = subprocess.run([helper, str(timeout), str(cpu), stdin, out_path, err_path] + cmd,
                       cwd=workdir, stdout=subprocess.PIPE, check=True)
    wall, rss, status, timed_out, *rest = r.stdout.split()
    with open(out_path, "rb") as f:
        out = f.read()
    with open(err_path, "rb") as f:
        err = f.read()
    return Measured(float(wall), int(rss), int(status), timed_out == b"1", out, err,
                    float(rest[0]) if rest else None)


# ---- the programs ----------------------------------------------------------------------

class Outcome:
    """One run of a program on a file."""

    def __init__(self, wall, rss_kb, outcome, products=None, cubes=None, digest=None,
                 note="", inner=None):
        self.wall = wall            # seconds
        self.rss_kb = rss_kb
        self.outcome = outcome      # "ok", "timeout", "XMS", "status N: ..."
        self.products = products    # per output: number of products, or None
        self.cubes = cubes          # per output: list of (care, value), for the check
        self.digest = digest        # of stdout and status (jol binaries)
        self.note = note
        self.inner = inner          # seconds inside the minimiser alone (sympy)


def failure_text(m):
    if m.timed_out:
        return "timeout"
    if XMS_MESSAGE in m.out:
        return "XMS"
    last = (m.out + m.err).decode("latin-1").strip().splitlines()
    text = last[-1].strip()[:40] if last else ""
    if m.status > 128:
        return f"signal {m.status - 128}"
    return f"status {m.status}: {text}" if text else f"status {m.status}"


EQ_START = re.compile(r"^(\S+)\s+= (.*)$")
EQ_MORE = re.compile(r"^\s+# (.*)$")


def parse_jol_equations(stdout, table):
    """Equations from jol's console text: per output name the list of (care, value) cubes.

    The last equation printed for a name counts (a restart prints them again); an output
    without an equation is the constant 0. Returns None for a name whose product does not
    parse.
    """
    text = stdout.decode("latin-1")
    index = {name: i for i, name in enumerate(table.inputs)}
    n = table.n
    known = set(table.outputs)
    found = {}
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        m = EQ_START.match(lines[i])
        name = None
        if m:
            # growth dots may stand before a name
            name = m.group(1) if m.group(1) in known else m.group(1).lstrip(".")
        if name not in known:
            i += 1
            continue
        products = [m.group(2)]
        i += 1
        while not products[-1].rstrip().endswith(";") and i < len(lines):
            mm = EQ_MORE.match(lines[i])
            if mm:
                products.append(mm.group(1))
            elif lines[i].strip():
                break
            i += 1
        cubes = []
        for p in products:
            p = p.strip().rstrip(";").strip()
            if p == "1":
                cubes.append((0, 0))
                continue
            care = value = 0
            for lit in p.split("&"):
                lit = lit.strip()
                neg = lit.startswith("!")
                v = index.get(lit[1:] if neg else lit)
                if v is None:
                    cubes = None
                    break
                bit = 1 << (n - 1 - v)
                care |= bit
                if not neg:
                    value |= bit
            if cubes is None:
                break
            cubes.append((care, value))
        found[name] = cubes
    return [found.get(name, []) for name in table.outputs]


class Program:
    kind = ""

    def __init__(self, label):
        self.label = label

    def prepare(self, table, path, workdir):
        pass

    def available(self):
        return None  # or a reason why not


class Jol(Program):
    kind = "jol"

    def __init__(self, label, path, args):
        super().__init__(label)
        self.path = os.path.abspath(path)
        self.args = args

    def available(self):
        if not os.access(self.path, os.X_OK):
            return f"{self.path} not found (build it first)"
        return None

    def run(self, ctx, table, path):
        m = measure(ctx.helper, [self.path, path] + self.args, ctx.timeout, ctx.cpu, ctx.work)
        digest = hashlib.sha256(m.out + b"\0" + str(m.status).encode()).hexdigest()
        if m.timed_out:
            return Outcome(m.wall, m.rss_kb, "timeout")
        restarted = any(line.startswith(b".") for line in m.out.split(b"\n"))
        note = "restarted" if restarted else ""
        if m.status != 0:
            return Outcome(m.wall, m.rss_kb, failure_text(m), digest=digest, note=note)
        cubes = parse_jol_equations(m.out, table)
        products = [None if c is None else len(c) for c in cubes]
        return Outcome(m.wall, m.rss_kb, "ok", products, cubes, digest, note)


class Sympy(Program):
    kind = "sympy"

    def __init__(self, label, python):
        super().__init__(label)
        self.python = python

    def available(self):
        r = subprocess.run([self.python, "-c", "import sympy; print(sympy.__version__)"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if r.returncode != 0:
            return f"{self.python} has no sympy (apt-get install python3-sympy)"
        self.version = r.stdout.decode().strip()
        return None

    def run(self, ctx, table, path):
        script = os.path.join(HERE, "sympy_sop.py")
        m = measure(ctx.helper, [self.python, script, path], ctx.timeout, ctx.cpu, ctx.work)
        if m.timed_out or m.status != 0:
            return Outcome(m.wall, m.rss_kb, failure_text(m))
        data = json.loads(m.out)
        cubes = [[truthtable.cube_from_string(s) for s in cs] for _, cs in data["outputs"]]
        return Outcome(m.wall, m.rss_kb, "ok", [len(c) for c in cubes], cubes,
                       inner=data["seconds"])


class Qmc(Program):
    """qmc -t reads the number of variables and then the function's value on each of the
    2^n rows, row r giving variable A the value of bit 0 of r, B bit 1, and so on; it
    prints the table and "result: " with the sum of products (+ OR, * AND, / NOT)."""
    kind = "qmc"
    NAMES = [chr(c) for c in range(ord("A"), ord("A") + 46)]

    def __init__(self, label, path):
        super().__init__(label)
        self.path = path

    def available(self):
        if not shutil.which(self.path):
            return f"{self.path} not found (apt-get install qmc)"
        return None

    def prepare(self, table, path, workdir):
        n = table.n
        self.inputs = []
        for o, onset in enumerate(table.onsets()):
            # input i of the table is variable NAMES[i]: bit i of qmc's row number
            rows = bytearray(b"0" * (1 << n))
            for p in onset:
                r = 0
                for i in range(n):
                    if p >> (n - 1 - i) & 1:
                        r |= 1 << i
                rows[r] = ord("1")
            f = os.path.join(workdir, f"qmc_in_{o}")
            with open(f, "wb") as fh:
                fh.write(f"{n}\n".encode() + b"\n".join(bytes([c]) for c in rows) + b"\n")
            self.inputs.append(f)

    def parse(self, text, n):
        m = re.findall(r"result: (\S*)", text)
        if not m:
            return None
        expr = m[-1]
        if expr == "0":
            return []
        cubes = []
        for term in expr.split("+"):
            care = value = 0
            if term != "1":
                for lit in term.split("*"):
                    if not lit:
                        continue  # qmc sometimes prints a product as "*M": the check tells
                    neg = lit.startswith("/")
                    name = lit[1:] if neg else lit
                    if name not in self.NAMES[:n]:
                        return None
                    v = self.NAMES.index(name)
                    bit = 1 << (n - 1 - v)
                    care |= bit
                    if not neg:
                        value |= bit
            cubes.append((care, value))
        return cubes

    def run(self, ctx, table, path):
        wall = 0.0
        rss = 0
        cubes = []
        for f in self.inputs:
            left = ctx.timeout - wall
            if left <= 0:
                return Outcome(wall, rss, "timeout")
            m = measure(ctx.helper, [self.path, "-t"], left, ctx.cpu, ctx.work, stdin=f)
            wall += m.wall
            rss = max(rss, m.rss_kb)
            if m.timed_out or m.status != 0:
                return Outcome(wall, rss, failure_text(m))
            c = self.parse(m.out.decode("latin-1"), table.n)
            if c is None:
                return Outcome(wall, rss, "no result line")
            cubes.append(c)
        return Outcome(wall, rss, "ok", [len(c) for c in cubes], cubes,
                       note=f"{len(self.inputs)} processes" if len(self.inputs) > 1 else "")


# ---- one file --------------------------------------------------------------------------

class Result:
    """All runs of one program on one file."""

    def __init__(self, program):
        self.program = program
        self.runs = []
        self.skipped = None   # reason

    @property
    def first(self):
        return self.runs[0] if self.runs else None

    @property
    def outcome(self):
        if self.skipped:
            return "skipped"
        outs = {r.outcome for r in self.runs}
        if "timeout" in outs:
            return "timeout"
        return self.runs[0].outcome

    @property
    def median(self):
        walls = [r.wall for r in self.runs if r.outcome != "timeout"]
        return statistics.median(walls) if walls else None

    @property
    def rss_kb(self):
        return max((r.rss_kb for r in self.runs), default=None)

    @property
    def inner(self):
        xs = [r.inner for r in self.runs if r.inner is not None]
        return statistics.median(xs) if xs else None


def run_file(ctx, programs, table, path):
    """Runs every program on the file, interleaved, until each has its runs."""
    results = {p.label: Result(p) for p in programs}
    for p in programs:
        p.prepare(table, path, ctx.work)
    active = list(programs)
    while active:
        for p in list(active):
            res = results[p.label]
            try:
                o = p.run(ctx, table, path)
            except Exception as e:  # a broken run is an outcome, not the end of the benchmark
                o = Outcome(0.0, 0, f"error: {type(e).__name__}: {e}"[:60])
            res.runs.append(o)
            spent = sum(r.wall for r in res.runs)
            if (o.outcome == "timeout" or o.outcome.startswith("error")
                    or len(res.runs) >= ctx.runs
                    or spent + o.wall > ctx.budget):
                active.remove(p)
    return results


def check(table, results, checker_cache):
    """Checks every equation of the given results against the table."""
    n = table.n
    if n not in checker_cache:
        checker_cache.clear()
        checker_cache[n] = truthtable.Checker(n)
    chk = checker_cache[n]
    want = [chk.of_points(s) for s in table.onsets()]
    for res in results.values():
        o = res.first
        res.exact = None
        if o is None or o.cubes is None:
            continue
        res.exact = []
        for w, cubes in zip(want, o.cubes):
            res.exact.append(cubes is not None and chk.of_cubes(cubes) == w)
        # every run must print the same equations
        if res.program.kind == "jol":
            if len({r.digest for r in res.runs if r.outcome != "timeout"}) > 1:
                o.note = (o.note + " " if o.note else "") + "runs differ"


def compare(table, results, reference):
    """Notes on the products per output: who is above the smallest exact cover found."""
    notes = []
    best = []
    for k, name in enumerate(table.outputs):
        counts = [r.first.products[k] for r in results.values()
                  if r.first and r.first.products and getattr(r, "exact", None) and r.exact[k]
                  and r.first.products[k] is not None]
        best.append(min(counts) if counts else None)
    for label, res in results.items():
        o = res.first
        if o is None or res.skipped:
            continue
        if getattr(res, "exact", None) is not None and not all(res.exact):
            bad = [table.outputs[k] for k, ok in enumerate(res.exact) if not ok]
            notes.append(f"{label}: WRONG equation for {', '.join(bad)}")
        if o.products:
            above = [f"{table.outputs[k]} +{o.products[k] - best[k]}"
                     for k in range(len(table.outputs))
                     if best[k] is not None and o.products[k] is not None
                     and o.products[k] > best[k]]
            if above:
                why = " (it restarted: cube analysis)" if "restarted" in o.note else ""
                notes.append(f"{label} above the fewest found: {', '.join(above)}{why}")
        if res.program.kind == "jol" and reference and label != reference:
            ref = results.get(reference)
            if (ref and ref.program.args == res.program.args and ref.first and ref.first.digest
                    and o.digest and o.digest != ref.first.digest):
                notes.append(f"{label}: output differs from {reference}")
    return best, notes


# ---- the raw results, for drawing the tables and the plot again -------------------------

class Stored:
    """A program as the raw results name it."""

    def __init__(self, label, kind, args):
        self.label, self.kind, self.args = label, kind, args


def save_json(path, ctx, programs, rows, command, when):
    data = {
        "command": command, "date": when[0], "machine": when[1], "source": when[2],
        "timeout": ctx.timeout, "budget": ctx.budget, "runs": ctx.runs,
        "floor": getattr(ctx, "floor", None), "espresso": getattr(ctx, "espresso", {}),
        "programs": [{"label": p.label, "kind": p.kind, "args": getattr(p, "args", [])}
                     for p in programs],
        "files": [],
    }
    for row in rows:
        entry = {"file": row["file"], "path": row["path"], "family": row["family"],
                 "results": {}}
        for p in programs:
            res = row["results"][p.label]
            entry["results"][p.label] = {
                "skipped": res.skipped,
                "exact": getattr(res, "exact", None),
                "runs": [{"wall": r.wall, "rss_kb": r.rss_kb, "outcome": r.outcome,
                          "products": r.products, "digest": r.digest, "note": r.note,
                          "inner": r.inner} for r in res.runs],
            }
        data["files"].append(entry)
    files = data.pop("files")
    with open(path, "w") as f:  # one line per file
        text = json.dumps(data, indent=1)[:-2]
        f.write(text + ',\n "files": [\n')
        f.write(",\n".join(json.dumps(e, separators=(",", ":")) for e in files))
        f.write("\n ]\n}\n")


def load_json(path):
    with open(path) as f:
        data = json.load(f)
    programs = [Stored(p["label"], p["kind"], p["args"]) for p in data["programs"]]
    rows = []
    for entry in data["files"]:
        table = truthtable.read(entry["path"])
        results = {}
        for p in programs:
            raw = entry["results"][p.label]
            res = Result(p)
            res.skipped = raw["skipped"]
            res.exact = raw["exact"]
            res.runs = [Outcome(r["wall"], r["rss_kb"], r["outcome"], r["products"], None,
                                r["digest"], r["note"], r["inner"]) for r in raw["runs"]]
            results[p.label] = res
        rows.append({"file": entry["file"], "path": entry["path"], "family": entry["family"],
                     "table": table, "results": results})
    return data, programs, rows


# ---- reporting -------------------------------------------------------------------------

def fmt_time(seconds):
    if seconds is None:
        return "–"
    if seconds < 1:
        return f"{seconds * 1000:.1f} ms" if seconds < 0.1 else f"{seconds * 1000:.0f} ms"
    return f"{seconds:.2f} s" if seconds < 10 else f"{seconds:.1f} s"


def fmt_mem(kb):
    return "–" if kb is None else f"{kb / 1024:.1f}"


def cell_time(res, timeout):
    if res.skipped:
        return "skipped"
    oc = res.outcome
    if oc == "timeout":
        return f"> {timeout:g} s"
    t = fmt_time(res.median)
    runs = len(res.runs)
    t = f"{t} ({runs})" if runs != 1 else f"{t} (1)"
    return t if oc == "ok" else f"{oc}, {t}"


def cell_products(res, best):
    if res.skipped or not res.first or not res.first.products:
        return "–" if res.skipped or res.outcome == "timeout" else res.outcome
    parts = []
    for k, c in enumerate(res.first.products):
        s = "?" if c is None else str(c)
        if c is not None and best[k] is not None and c > best[k]:
            s = f"**{s}**"
        if getattr(res, "exact", None) and not res.exact[k]:
            s += "!"
        parts.append(s)
    return " ".join(parts)


def machine_note():
    cpu = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    mem = ""
    try:
        with open("/proc/meminfo") as f:
            kb = int(f.readline().split()[1])
            mem = f", {kb / 1024 / 1024:.0f} GiB"
    except (OSError, ValueError, IndexError):
        pass
    return f"{cpu}, {os.cpu_count()} cores{mem}, {platform.system()} {platform.release()}"


def git_note():
    try:
        head = subprocess.run(["git", "-C", REPO, "rev-parse", "--short", "HEAD"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              check=True).stdout.decode().strip()
        dirty = subprocess.run(["git", "-C", REPO, "status", "--porcelain", "--untracked-files=no"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.strip()
        return head + (" with local changes" if dirty else "")
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def write_markdown(path, ctx, programs, rows, command, when):
    labels = [p.label for p in programs]
    jols = [p.label for p in programs if p.kind == "jol"]
    out = []
    out.append(f"Measured {when[0]} on {when[1]}; source {when[2]}. Command:\n")
    out.append(f"    {command}\n")
    out.append(f"Wall time end to end (process start to exit), median of the runs (their number "
               f"in brackets; slow files get fewer, within {ctx.budget:g} s per program and "
               f"file), one process at a time; timeout {ctx.timeout:g} s per run. "
               f"Peak memory is the max RSS in MB. \"skipped\": the peer timed out on a "
               f"smaller file of the same series. sympy's time includes starting Python and "
               f"importing sympy; \"SOPform alone\" is the time of its calls (median). "
               f"qmc is run once per output (`qmc -t`), its time is the sum.\n")
    floor = getattr(ctx, "floor", None)
    esp = getattr(ctx, "espresso", {}) or {}
    if floor is not None:
        out.append(f"Process floor: an empty statically linked C program takes {fmt_time(floor)} "
                   f"here, measured the same way (median of 31 runs); \"above floor\" is a "
                   f"program's time less that.\n")
    if esp:
        out.append("espresso: the time of `espresso -Dso -S1` on the file as the folder's "
                   "`minima.csv` gives it (`esp_s`: measured on a machine of this kind, several "
                   "files at once; a guide, not a side-by-side figure), and jol's time as a "
                   "multiple of it.\n")
    head = ["file", "in", "out"]
    for p in programs:
        head += [f"{p.label} time", f"{p.label} MB"]
        if p.kind == "jol" and p is programs[0] and floor is not None:
            head.append(f"{p.label} above floor")
        if p.kind == "sympy":
            head.append("SOPform alone")
    if esp:
        head += ["espresso", f"{programs[0].label} / espresso"]
    ratio_pairs = []
    if len(jols) >= 2:
        ratio_pairs = [(jols[0], other) for other in jols[1:]]
    for fast, slow in ratio_pairs:
        head.append(f"{slow} / {fast} (speed-up)")
    out.append("| " + " | ".join(head) + " |")
    out.append("|" + "|".join(["---"] + ["--:"] * (len(head) - 1)) + "|")
    for row in rows:
        cells = [row["file"].removesuffix(".tt"), str(row["table"].n), str(len(row["table"].outputs))]
        for label in labels:
            res = row["results"][label]
            cells += [cell_time(res, ctx.timeout), "–" if res.skipped else fmt_mem(res.rss_kb)]
            if res.program.kind == "jol" and label == labels[0] and floor is not None:
                cells.append(fmt_time(max(res.median - floor, 0.0)) if res.outcome == "ok" and res.median else "–")
            if res.program.kind == "sympy":
                cells.append(fmt_time(res.inner))
        if esp:
            e = esp.get(row["file"])
            first = row["results"][labels[0]]
            cells.append(fmt_time(e) if e else "–")
            cells.append(f"{first.median / e:.2f}" if e and first.outcome == "ok" and first.median else "–")
        for fast, slow in ratio_pairs:
            a, b = row["results"][fast], row["results"][slow]
            if a.outcome == "ok" and b.outcome == "ok" and a.median and b.median:
                cells.append(f"{b.median / a.median:.2f}")
            else:
                cells.append("–")
        out.append("| " + " | ".join(cells) + " |")
    out.append("")
    if esp:
        ratios = sorted((row["results"][labels[0]].median / esp[row["file"]], row["file"]) for row in rows
                        if row["file"] in esp and row["results"][labels[0]].outcome == "ok"
                        and row["results"][labels[0]].median)
        if ratios:
            worst = ratios[-1]
            out.append(f"{labels[0]} against espresso on the {len(ratios)} files it finished: median "
                       f"{statistics.median([r for r, _ in ratios]):.2f}, worst {worst[0]:.2f} "
                       f"({worst[1].removesuffix('.tt')}).")
            out.append("")
    if floor is not None:
        above = [max(row["results"][labels[0]].median - floor, 0.0) for row in rows
                 if row["results"][labels[0]].outcome == "ok" and row["results"][labels[0]].median]
        if above:
            out.append(f"{labels[0]} above the floor, median over the files it finished: "
                       f"{fmt_time(statistics.median(above))}.")
            out.append("")
    ref = next((p for p in programs if p.label == "jol_reference"), None)
    for p in programs:
        if p.kind != "jol" or ref is None or p is ref or p.args != ref.args:
            continue
        same = differ = 0
        for row in rows:
            a, b = row["results"][p.label].first, row["results"][ref.label].first
            if a and b and a.digest and b.digest:
                if a.digest == b.digest:
                    same += 1
                else:
                    differ += 1
        out.append(f"{p.label}'s standard output and exit status were byte for byte those of "
                   f"{ref.label} on {same} of the {same + differ} files that both finished"
                   + (f" (**{differ} differ**)." if differ else "."))
        out.append("")
    out.append("Products per output (in the order of the table's outputs). **Bold**: more than "
               "the fewest that any program found with an exact equation; `!`: the equation is "
               "not the table's function. Every equation is checked against the table.\n")
    head = ["file", "fewest found"] + labels + ["notes"]
    out.append("| " + " | ".join(head) + " |")
    out.append("|" + "|".join(["---"] * len(head)) + "|")
    for row in rows:
        best = row["best"]
        # a count that only qmc reached is no minimum: qmc's covers are not minimal
        by_exact = [p for p in programs if p.kind != "qmc"
                    and row["results"][p.label].first
                    and row["results"][p.label].first.products
                    and getattr(row["results"][p.label], "exact", None)]
        fewest = " ".join("?" if b is None else str(b) for b in best)
        if not by_exact and any(b is not None for b in best):
            fewest += " (qmc only)"
        cells = [row["file"].removesuffix(".tt"), fewest]
        for label in labels:
            cells.append(cell_products(row["results"][label], best))
        notes = list(row["notes"])
        for label in labels:
            o = row["results"][label].first
            if o and "runs differ" in o.note:
                notes.append(f"{label}: its runs printed different text")
        cells.append("; ".join(notes) if notes else "")
        out.append("| " + " | ".join(cells) + " |")
    out.append("")
    with open(path, "w") as f:
        f.write("\n".join(out))


def write_csv(path, programs, rows, timeout):
    with open(path, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["file", "family", "n_in", "n_out", "program", "outcome", "runs",
                    "median_s", "min_s", "max_rss_kb", "inner_s", "products", "exact", "note"])
        for row in rows:
            t = row["table"]
            for p in programs:
                res = row["results"][p.label]
                o = res.first
                walls = [r.wall for r in res.runs if r.outcome != "timeout"]
                w.writerow([
                    row["file"], row["family"], t.n, len(t.outputs), p.label, res.outcome,
                    len(res.runs),
                    f"{res.median:.6f}" if res.median is not None else "",
                    f"{min(walls):.6f}" if walls else "",
                    res.rss_kb if res.rss_kb is not None else "",
                    f"{res.inner:.6f}" if res.inner is not None else "",
                    " ".join("?" if c is None else str(c) for c in o.products)
                    if o and o.products else "",
                    "" if getattr(res, "exact", None) is None
                    else " ".join("1" if e else "0" for e in res.exact),
                    o.note if o else (res.skipped or ""),
                ])


def plot_series(programs, rows, timeout):
    """(label, [(inputs, seconds, file, state)]) for every line of the plot; state is
    "ok", "timeout" or "failed" (a crash, an exit status other than 0)."""
    series = []
    for p in programs:
        points = []
        inner = []
        for row in rows:
            res = row["results"][p.label]
            n = row["table"].n
            if res.skipped:
                continue
            if res.outcome == "timeout":
                points.append((n, timeout, row["file"], "timeout"))
            elif res.median is not None:
                state = "ok" if res.outcome == "ok" else "failed"
                points.append((n, res.median, row["file"], state))
                if res.inner is not None:
                    inner.append((n, res.inner, row["file"], state))
        series.append((p.label, points))
        if inner:
            series.append((f"{p.label} (SOPform calls alone)", inner))
    return series


def write_plot(out_dir, programs, rows, timeout, gnuplot):
    dat = os.path.join(out_dir, "time_vs_inputs.dat")
    gp = os.path.join(out_dir, "time_vs_inputs.gp")
    png = os.path.join(out_dir, "time_vs_inputs.png")
    series = plot_series(programs, rows, timeout)
    k = len(series)
    with open(dat, "w") as f:
        f.write(f"# time against inputs; timeout {timeout:g} s. For every series 4 blocks\n"
                "# (gnuplot index 4i ... 4i+3): the files it finished, the files it timed out\n"
                "# on (at the timeout), the median per input count of the files it finished,\n"
                "# the files on which it failed (crash or exit status not 0).\n"
                "# Columns: x (inputs shifted a little per series), inputs, seconds, file.\n")
        for i, (label, points) in enumerate(series):
            shift = (i - (k - 1) / 2) * 0.1
            per_n = {}
            for n, t, _, state in points:
                if state == "ok":
                    per_n.setdefault(n, []).append(t)
            medians = [(n, statistics.median(per_n[n]), "median") for n in sorted(per_n)]

            def block(what, lines):
                f.write(f"# {label}: {what}\n")
                for n, t, name in lines:
                    f.write(f"{n + shift:.3f} {n} {t:.6f} {name}\n")
                if not lines:
                    f.write("NaN NaN NaN none\n")
                f.write("\n\n")
            for state, what in (("ok", "finished"), ("timeout", "timed out")):
                block(what, [(n, t, name) for n, t, name, st in points if st == state])
            block("median per input count", medians)
            block("failed", [(n, t, name) for n, t, name, st in points if st == "failed"])
    plots = []
    name = os.path.basename(dat)
    for i, (label, _) in enumerate(series):
        lt = i + 1
        dash = " dt 2" if "alone" in label else ""
        plots.append(f"'{name}' index {4 * i + 2} using 1:3 with linespoints lt {lt} pt 7 ps 0.6 "
                     f"lw 1.5{dash} title '{label}' noenhanced")
        plots.append(f"'{name}' index {4 * i} using 1:3 with points lt {lt} pt 7 ps 0.6 notitle")
        plots.append(f"'{name}' index {4 * i + 1} using 1:3 with points lt {lt} pt 6 ps 1.5 notitle")
        plots.append(f"'{name}' index {4 * i + 3} using 1:3 with points lt {lt} pt 2 ps 1.2 notitle")
    ns = [row["table"].n for row in rows] or [0]
    plot_list = ", \\\n     ".join(plots)
    with open(gp, "w") as f:
        f.write(f"""# gnuplot script: cd to this folder and run `gnuplot {os.path.basename(gp)}`
set terminal pngcairo size 1250,700 font ",11"
set output '{os.path.basename(png)}'
set logscale y
set format y "10^{{%L}}"
set xlabel "inputs"
set ylabel "wall time per run, seconds (median)"
set title "dots: every file; lines: median of the files finished per input count; o: timed out at {timeout:g} s; x: crashed or failed"
set xrange [{min(ns) - 0.5}:{max(ns) + 0.5}]
set xtics 1
set grid ytics mytics xtics
set key outside right top
set linetype 1 lc rgb "#1f77b4"
set linetype 2 lc rgb "#d62728"
set linetype 3 lc rgb "#2ca02c"
set linetype 4 lc rgb "#9467bd"
set linetype 5 lc rgb "#ff7f0e"
set linetype 6 lc rgb "#8c564b"
set linetype 7 lc rgb "#e377c2"
set linetype 8 lc rgb "#17becf"
set arrow from graph 0, first {timeout:g} to graph 1, first {timeout:g} nohead dt 2 lc rgb "gray"
plot {plot_list}
""")
    if gnuplot and shutil.which(gnuplot):
        subprocess.run([gnuplot, os.path.basename(gp)], cwd=out_dir, check=True)
    else:
        print(f"run_bench: {gnuplot} not found, no PNG (apt-get install gnuplot-nox)", file=sys.stderr)


def update_readme(readme, md, png_rel):
    begin, end = "<!-- bench:begin -->", "<!-- bench:end -->"
    with open(readme) as f:
        text = f.read()
    if begin not in text or end not in text:
        sys.exit(f"run_bench: {readme} has no {begin} ... {end} section")
    a = text.index(begin) + len(begin)
    b = text.index(end)
    body = f"\n\n![time against inputs]({png_rel})\n\n{md}\n"
    with open(readme, "w") as f:
        f.write(text[:a] + body + text[b:])


# ---- main ------------------------------------------------------------------------------

def family_of(name):
    m = re.match(r"(.*?)_n\d+\.tt$", name)
    if m:
        return m.group(1)
    return name.split("_")[0]


def list_files(folder, pattern):
    files = sorted(glob.glob(os.path.join(folder, "*.tt")))
    index = os.path.join(folder, "index.csv")
    order = {}
    families = {}
    if os.path.exists(index):
        with open(index) as f:
            for i, r in enumerate(csv.DictReader(f)):
                order[r.get("file")] = i
                if r.get("family"):
                    families[r["file"]] = r["family"]
    files.sort(key=lambda p: (order.get(os.path.basename(p), len(order)), p))
    if pattern:
        rx = re.compile(pattern)
        files = [p for p in files if rx.search(os.path.basename(p))]
    return [(p, families.get(os.path.basename(p)) or family_of(os.path.basename(p))) for p in files]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--dir", default=DEFAULT_TABLES,
                    help="folder of *.tt files (default: bench/tables, generated by bench/gen_bench.py "
                         "when it is missing)")
    ap.add_argument("--only", metavar="REGEX", help="only the files whose name matches")
    ap.add_argument("--jol", default=os.path.join(REPO, "build", "jol"),
                    help="the jol binary (default build/jol)")
    ap.add_argument("--ref", default=os.path.join(REPO, "build", "jol_reference"),
                    help="the reference binary (default build/jol_reference)")
    ap.add_argument("--bin", action="append", default=[], metavar="'LABEL=PATH [OPTIONS]'",
                    help="a further jol binary (or the same one with other options, e.g. "
                         "'jol-c=build/jol -c') to run side by side; repeatable")
    ap.add_argument("--no-jol", action="store_true", help="leave out --jol")
    ap.add_argument("--no-ref", action="store_true", help="leave out --ref")
    ap.add_argument("--no-sympy", action="store_true", help="leave out sympy's SOPform")
    ap.add_argument("--no-qmc", action="store_true", help="leave out qmc")
    ap.add_argument("--jol-args", default="", help="options given to every jol binary, e.g. '-c'")
    ap.add_argument("--python", default="/usr/bin/python3" if os.path.exists("/usr/bin/python3")
                    else sys.executable,
                    help="interpreter for sympy (default Debian's /usr/bin/python3)")
    ap.add_argument("--qmc", default="qmc", help="the qmc program")
    ap.add_argument("--gnuplot", default="gnuplot", help="the gnuplot program")
    ap.add_argument("--runs", type=int, default=5, help="runs per program and file (default 5)")
    ap.add_argument("--budget", type=float, default=10.0,
                    help="no further run once a program's runs on a file would pass this many "
                         "seconds (default 10)")
    ap.add_argument("--timeout", type=float, default=60.0, help="seconds per run (default 60)")
    ap.add_argument("--no-skip", action="store_true",
                    help="also run a peer on the larger files of a series it timed out on")
    ap.add_argument("--cpu", type=int, default=-1,
                    help="pin the measured processes to this processor (default: not pinned)")
    ap.add_argument("--out", default=HERE, help="folder for the results (default: bench/)")
    ap.add_argument("--espresso-times", metavar="CSV",
                    help="espresso's times per file (columns file, esp_status, esp_s), shown beside "
                         "jol's (default: minima.csv in --dir, when there)")
    ap.add_argument("--no-floor", action="store_true",
                    help="do not measure the process floor (an empty static C program)")
    ap.add_argument("--resume", action="store_true",
                    help="keep what results.json in --out holds (made by the same programs) and "
                         "run only what it lacks or skipped")
    ap.add_argument("--replot", action="store_true",
                    help="run nothing: draw results.md, results.csv and the plot again from "
                         "results.json in --out")
    ap.add_argument("--update-readme", nargs="?", const=os.path.join(REPO, "README.md"),
                    metavar="README", help="put results.md and the plot into the README's "
                    "<!-- bench:begin --> ... <!-- bench:end --> section")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    if args.replot:
        data, programs, rows = load_json(os.path.join(args.out, "results.json"))
        reference = next((p.label for p in programs if p.label == "jol_reference"), None)
        for row in rows:
            row["best"], row["notes"] = compare(row["table"], row["results"], reference)

        class Saved:
            pass
        ctx = Saved()
        ctx.timeout, ctx.budget, ctx.runs = data["timeout"], data["budget"], data["runs"]
        ctx.floor, ctx.espresso = data.get("floor"), data.get("espresso", {})
        report(args, ctx, programs, rows, data["command"],
               (data["date"], data["machine"], data["source"]))
        return

    programs = []
    jol_args = args.jol_args.split()
    if not args.no_jol:
        programs.append(Jol("jol", args.jol, jol_args))
    if not args.no_ref:
        programs.append(Jol("jol_reference", args.ref, jol_args))
    for given in args.bin:
        label, _, rest = given.partition("=")
        words = rest.split()
        if not label or not words:
            sys.exit(f"run_bench: --bin wants LABEL=PATH [OPTIONS], not {given}")
        programs.append(Jol(label, words[0], jol_args + words[1:]))
    if not args.no_sympy:
        programs.append(Sympy("sympy", args.python))
    if not args.no_qmc:
        programs.append(Qmc("qmc", args.qmc))
    for p in programs:
        why = p.available()
        if why:
            sys.exit(f"run_bench: {p.label}: {why}")
    if not programs:
        sys.exit("run_bench: no program to run")
    reference = "jol_reference" if not args.no_ref else None

    if os.path.abspath(args.dir) == DEFAULT_TABLES and not glob.glob(os.path.join(DEFAULT_TABLES, "*.tt")):
        # The seeded generator writes the same tables every time.
        subprocess.run([sys.executable, os.path.join(HERE, "gen_bench.py"), "--out", DEFAULT_TABLES], check=True)
    files = list_files(args.dir, args.only)
    if not files:
        sys.exit(f"run_bench: no *.tt files in {args.dir}")
    os.makedirs(args.out, exist_ok=True)

    class Ctx:
        pass
    ctx = Ctx()
    ctx.timeout, ctx.runs, ctx.budget, ctx.cpu = args.timeout, max(1, args.runs), args.budget, args.cpu
    cache = os.path.join(tempfile.gettempdir(), f"jol-bench-{os.getuid()}")
    ctx.helper = build_helper(cache)
    ctx.floor_exe = None if args.no_floor else build_floor(cache)
    ctx.espresso = read_espresso_times(args.espresso_times or os.path.join(args.dir, "minima.csv"))

    timed_out_at = {}   # (label, family) -> inputs of the file it timed out on
    rows = []
    checker_cache = {}
    json_path = os.path.join(args.out, "results.json")
    command = ("python3 bench/run_bench.py " + " ".join(shlex.quote(a) for a in sys.argv[1:])).strip()
    # the source as the run starts (the work tree may move on while it runs)
    when = (datetime.date.today().isoformat(), machine_note(), git_note())
    kept = {}
    if args.resume and os.path.exists(json_path):
        old, old_programs, old_rows = load_json(json_path)
        if [p.label for p in old_programs] == [p.label for p in programs]:
            kept = {row["file"]: row for row in old_rows}
            command = old["command"]
            when = (old["date"], old["machine"], old["source"])
        else:
            print("run_bench: results.json was made by other programs; not resumed", file=sys.stderr)
    with tempfile.TemporaryDirectory(prefix="jol-bench-") as work:
        ctx.work = work
        ctx.floor = measure_floor(ctx)
        if ctx.floor is not None:
            print(f"process floor (an empty static C program): {fmt_time(ctx.floor)}", flush=True)
        for path, family in files:
            name = os.path.basename(path)
            table = truthtable.read(path)
            todo = []
            results = {}
            if name in kept:  # measured results stay, with the programs of this run
                for p in programs:
                    old_res = kept[name]["results"][p.label]
                    if not old_res.skipped:
                        old_res.program = p
                        results[p.label] = old_res
            for p in programs:
                if p.label in results:
                    continue
                limit = timed_out_at.get((p.label, family))
                # jol is always run: its time need not grow with the inputs
                if (limit is not None and table.n > limit and p.kind != "jol"
                        and not args.no_skip):
                    r = Result(p)
                    r.skipped = f"timed out at {limit} inputs"
                    results[p.label] = r
                else:
                    todo.append(p)
            fresh = run_file(ctx, todo, table, os.path.abspath(path))
            check(table, fresh, checker_cache)
            results.update(fresh)
            results = {p.label: results[p.label] for p in programs}
            series = re.search(r"_n\d+\.tt$", name) is not None
            for label, res in results.items():
                if series and res.outcome == "timeout":
                    key = (label, family)
                    timed_out_at[key] = min(timed_out_at.get(key, table.n), table.n)
            best, notes = compare(table, results, reference)
            row = {"file": name, "path": os.path.abspath(path), "family": family,
                   "table": table, "results": results,
                   "best": best, "notes": notes}
            rows.append(row)
            parts = []
            for label, res in results.items():
                prods = res.first.products if res.first and res.first.products else None
                ptxt = ",".join("?" if c is None else str(c) for c in prods) if prods else ""
                parts.append(f"{label} {cell_time(res, ctx.timeout)} {fmt_mem(res.rss_kb)} MB"
                             + (f" [{ptxt}]" if ptxt else ""))
            print(f"{name:24} n={table.n:2}  " + " | ".join(parts), flush=True)
            for note in notes:
                print(f"{'':24} ! {note}", flush=True)
            for p in programs:  # the runs' equations are not needed any more
                for r in results[p.label].runs:
                    r.cubes = None
            save_json(json_path, ctx, programs, rows, command, when)

    report(args, ctx, programs, rows, command, when)


def report(args, ctx, programs, rows, command, when):
    md_path = os.path.join(args.out, "results.md")
    write_markdown(md_path, ctx, programs, rows, command, when)
    write_csv(os.path.join(args.out, "results.csv"), programs, rows, ctx.timeout)
    write_plot(args.out, programs, rows, ctx.timeout, args.gnuplot)
    print(f"wrote {md_path}, results.csv, time_vs_inputs.dat/.gp/.png in {args.out}")
    if args.update_readme:
        with open(md_path) as f:
            md = f.read()
        png = os.path.relpath(os.path.join(args.out, "time_vs_inputs.png"),
                              os.path.dirname(os.path.abspath(args.update_readme)))
        update_readme(args.update_readme, md, png)
        print(f"updated {args.update_readme}")


if __name__ == "__main__":
    main()
