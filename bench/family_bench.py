#!/usr/bin/env python3
"""jol -e and espresso side by side on the seeded design families of gen_families.py.

    python3 bench/family_bench.py --espresso PATH [options]

For every *.tt file of --dir (default bench/families, written by gen_families.py when
missing) it writes the table as a PLA (input x and c cells as '-', an output 1 where its
cell is 1, H or h, else 0: the function jol minimises), then runs, one process at a time
and alternately, `jol FILE -e` and `espresso -Dso -S1 FILE.pla` (the exact single-output
minimiser), several times each. Per file it records the median wall time and CPU time of
the whole process and the peak memory (max RSS) of each, checks every jol equation against
the table's function, and compares jol's products per output with espresso's (jol's must
be no more where espresso finished). A jol run past --timeout is run once more with
-t<--budget>, and its gap lines are reported; an espresso run past --esp-timeout counts as
not finished.

It writes --out (default bench/family): results.md (the table and the summary: the median
and highest time ratio over the files where espresso takes 10 ms or more) and results.csv.
"""
import argparse
import csv
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import truthtable  # noqa: E402
from exact_bench import GAP, fmt_time  # noqa: E402
from run_bench import build_helper, measure, parse_jol_equations  # noqa: E402


def write_pla(table, path):
    with open(path, "w") as f:
        f.write(f".i {table.n}\n.o {len(table.outputs)}\n.p {len(table.rows)}\n")
        for cells, outs in table.rows:
            f.write((cells + "-" * table.n)[:table.n] + " " + (outs + "0" * len(table.outputs))[:len(table.outputs)] + "\n")
        f.write(".e\n")


def espresso_counts(text, n_out):
    """Products per output of espresso's PLA output."""
    counts = [0] * n_out
    for line in text.decode("latin-1").splitlines():
        line = line.strip()
        if not line or line[0] == ".":
            continue
        parts = line.split()
        if len(parts) != 2:
            continue
        for o, c in enumerate(parts[1][:n_out]):
            if c in "14":
                counts[o] += 1
    return counts


def fmt_ratio(x):
    return "–" if x is None else f"{x:.2f}"


def run_pair(helper, jol_cmd, esp_cmd, args, work):
    """Alternate runs of both; a program that timed out is not run again."""
    jol_runs, esp_runs = [], []
    jol_done = esp_done = False
    spent = 0.0
    for i in range(args.runs):
        if not jol_done:
            m = measure(helper, jol_cmd, args.timeout, -1, work)
            jol_runs.append(m)
            jol_done = m.timed_out
            spent = max(spent, m.wall)
        if not esp_done:
            m = measure(helper, esp_cmd, args.esp_timeout, -1, work)
            esp_runs.append(m)
            esp_done = m.timed_out
            spent = max(spent, m.wall)
        if spent * (i + 2) > args.spend:
            break
    return jol_runs, esp_runs


def summary(runs):
    ok = [m for m in runs if not m.timed_out]
    if not ok:
        return None, None, max(m.rss_kb for m in runs)
    return (statistics.median(m.wall for m in ok), statistics.median(m.cpu for m in ok if m.cpu is not None),
            max(m.rss_kb for m in runs))


def read_kept(path):
    """The rows of an earlier results.csv, by file, with their numbers read back."""
    def num(x, kind):
        return None if x in ("", "None") else kind(x)
    kept = {}
    with open(path) as f:
        for r in csv.DictReader(f):
            for k in ("in", "out", "jol_kb", "jol_runs", "esp_kb", "esp_runs", "products", "esp_products"):
                r[k] = num(r[k], int)
            for k in ("jol_s", "jol_cpu_s", "esp_s", "esp_cpu_s", "ratio"):
                r[k] = num(r[k], float)
            r["exact"], r["proven"] = r["exact"] == "True", r["proven"] == "True"
            kept[r["file"]] = r
    return kept


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--jol", default=os.path.join(REPO, "build", "jol"))
    ap.add_argument("--espresso", default="espresso", help="the espresso program (default: on PATH)")
    ap.add_argument("--dir", default=os.path.join(HERE, "families"))
    ap.add_argument("--only", default="", help="comma-separated name prefixes")
    ap.add_argument("--runs", type=int, default=5, help="runs per program and file (default 5)")
    ap.add_argument("--spend", type=float, default=20, help="fewer runs once a file would take longer (s, default 20)")
    ap.add_argument("--timeout", type=float, default=120, help="seconds of a jol run (default 120)")
    ap.add_argument("--budget", type=float, default=60, help="-t of the jol run after a timeout (default 60)")
    ap.add_argument("--esp-timeout", type=float, default=300, help="seconds of an espresso run (default 300)")
    ap.add_argument("--jol-args", default="", help="more options for jol, e.g. -j1")
    ap.add_argument("--out", default=os.path.join(HERE, "family"))
    ap.add_argument("--keep", default="", help="a results.csv of an earlier run: its rows stand for the files not run now")
    args = ap.parse_args()

    if not os.path.isdir(args.dir):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_families.py"), "--out", args.dir], check=True)
    names = []
    index = os.path.join(args.dir, "index.csv")
    if os.path.exists(index):
        with open(index) as f:
            names = [r["file"] for r in csv.DictReader(f)]
    else:
        names = sorted(x for x in os.listdir(args.dir) if x.endswith(".tt"))
    only = [x for x in args.only.split(",") if x]
    order = [x[:-3] for x in names]
    names = [x for x in names if not only or any(x.startswith(p) for p in only)]
    kept = read_kept(args.keep) if args.keep else {}

    work = tempfile.mkdtemp(prefix="family_bench.")
    helper = build_helper(work)
    rows = []
    for name in names:
        path = os.path.join(args.dir, name)
        table = truthtable.read(path)
        pla = os.path.join(work, name[:-3] + ".pla")
        write_pla(table, pla)
        jol_cmd = [args.jol, os.path.abspath(path), "-e"] + args.jol_args.split()
        esp_cmd = [args.espresso, "-Dso", "-S1", pla]
        jol_runs, esp_runs = run_pair(helper, jol_cmd, esp_cmd, args, work)
        notes = []
        jol_out = jol_runs[0]
        if jol_out.timed_out:
            m = measure(helper, jol_cmd + [f"-t{args.budget:g}"], args.budget * 3 + 60, -1, work)
            jol_out = m
            notes.append(f"-t{args.budget:g}: {fmt_time(m.wall)}")
        if any(m.out != jol_out.out for m in jol_runs if not m.timed_out):
            notes.append("runs differ")
        cubes = parse_jol_equations(jol_out.out, table)
        chk = truthtable.Checker(table.n)
        counts, exact = [], True
        for o, (points, cs) in enumerate(zip(table.onsets(), cubes)):
            if cs is None or chk.of_cubes(cs) != chk.of_points(points):
                exact = False
                notes.append(f"{table.outputs[o]} WRONG")
            counts.append(len(cs) if cs is not None else -1)
        gaps = GAP.findall(jol_out.out)
        for g_name, k, lb in gaps:
            notes.append(f"{g_name.decode()}: {int(k)}, at least {int(lb)}")
        esp_ok = [m for m in esp_runs if not m.timed_out]
        esp_counts = espresso_counts(esp_ok[0].out, len(table.outputs)) if esp_ok else None
        above = []
        if esp_counts:
            above = [f"{table.outputs[o]} {a} > {b}" for o, (a, b) in enumerate(zip(counts, esp_counts)) if a > b]
            if above:
                notes.append("above espresso: " + ", ".join(above))
        jw, jc, jrss = summary(jol_runs)
        ew, ec, erss = summary(esp_runs)
        ratio = jw / ew if jw is not None and ew else None
        rows.append({"file": name[:-3], "in": table.n, "out": len(table.outputs), "jol_s": jw, "jol_cpu_s": jc,
                     "jol_kb": jrss, "jol_runs": len(jol_runs), "esp_s": ew, "esp_cpu_s": ec, "esp_kb": erss,
                     "esp_runs": len(esp_runs), "ratio": ratio, "products": sum(counts),
                     "esp_products": sum(esp_counts) if esp_counts else None, "exact": exact,
                     "proven": not gaps and jw is not None, "notes": "; ".join(notes)})
        r = rows[-1]
        print(f"{r['file']}: jol {fmt_time(jw)} (cpu {fmt_time(jc)}, {jrss / 1024:.1f} MB), espresso "
              f"{fmt_time(ew) if ew is not None else 'not finished'}, ratio "
              f"{fmt_ratio(ratio)} {r['notes']}", flush=True)

    if kept:
        fresh = {r["file"]: r for r in rows}
        rows = [fresh.get(f) or kept[f] for f in order if f in fresh or f in kept]
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "results.csv"), "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=list(rows[0].keys()) if rows else ["file"])
        w.writeheader()
        w.writerows(rows)
    big = [r["ratio"] for r in rows if r["ratio"] is not None and r["esp_s"] >= 0.01]
    every = [r["ratio"] for r in rows if r["ratio"] is not None]
    lines = [f"- Files: {len(rows)}; jol finished and proved {sum(r['proven'] for r in rows)}; "
             f"espresso finished {sum(r['esp_s'] is not None for r in rows)}."]
    if big:
        worst = max((r for r in rows if r["ratio"] is not None and r["esp_s"] >= 0.01), key=lambda r: r["ratio"])
        lines.append(f"- Files where espresso takes 10 ms or more: {len(big)}; median ratio "
                     f"{statistics.median(big):.2f}, highest {max(big):.2f} ({worst['file']}).")
    if every:
        lines.append(f"- All files both finished: median ratio {statistics.median(every):.2f}, highest {max(every):.2f}.")
    lines.append(f"- Every equation equal to the table's function: {sum(r['exact'] for r in rows)} of {len(rows)}.")
    lines.append(f"- Peak memory of jol: at most {max((r['jol_kb'] for r in rows), default=0) / 1024:.1f} MB.")
    lines += ["", "| file | in | out | jol -e | jol CPU | jol MB | espresso | espresso MB | ratio | products | espresso's | notes |",
              "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|---|"]
    for r in rows:
        lines.append(f"| {r['file']} | {r['in']} | {r['out']} | {fmt_time(r['jol_s'])} ({r['jol_runs']}) | "
                     f"{fmt_time(r['jol_cpu_s'])} | {r['jol_kb'] / 1024:.1f} | "
                     f"{fmt_time(r['esp_s']) if r['esp_s'] is not None else 'not finished'} ({r['esp_runs']}) | "
                     f"{r['esp_kb'] / 1024:.1f} | {fmt_ratio(r['ratio'])} | "
                     f"{r['products']} | {'–' if r['esp_products'] is None else r['esp_products']} | {r['notes']} |")
    with open(os.path.join(args.out, "results.md"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
