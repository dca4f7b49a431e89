#!/usr/bin/env python3
"""Benchmark the exact mode (jol FILE -e) on the real designs.

    python3 bench/exact_bench.py [options]

For every *.tt file of the folders (default ../shared/realworld beside the repository) it
runs `jol FILE -e` several times, one process at a time, and records the median wall time
of the whole process and its peak memory (max RSS). Every equation is checked against the
table's function, and its number of products against the folder's minima.csv (the exact
minimum of each output, and espresso's time `esp_s`); the time is shown as a ratio to
`esp_s`. A run that does not end within --timeout is run once more with -t<--budget>: the
best cover found and its gap (the "not proven minimal" comment lines) are reported.

It writes into --out (default bench/exact): results.md (the table, as it goes into the
README between <!-- exact-bench:begin --> and <!-- exact-bench:end --> with --readme),
results.csv, and ratio.dat / ratio.gp / ratio.png (jol's time against espresso's, drawn
with gnuplot when it is installed).
"""
import argparse
import csv
import glob
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import truthtable  # noqa: E402
from run_bench import build_helper, measure, parse_jol_equations  # noqa: E402

GAP = re.compile(rb'^" (\S+): not proven minimal: (\d+) products, at least (\d+)$', re.M)


def read_minima(folder):
    """minima.csv of a folder: file -> (per-output minima or None, esp_s or None, esp_status)."""
    path = os.path.join(folder, "minima.csv")
    table = {}
    if not os.path.exists(path):
        return table
    with open(path) as f:
        for row in csv.DictReader(f):
            minima = [int(x) for x in row["per_output_min"].split(";")] if row["per_output_min"] else None
            esp = float(row["esp_s"]) if row["esp_s"] else None
            table[row["file"]] = (minima, esp, row["esp_status"])
    return table


def fmt_time(s):
    if s is None:
        return "–"
    if s >= 1:
        return f"{s:.2f} s"
    if s >= 0.01:
        return f"{s * 1e3:.0f} ms"
    return f"{s * 1e3:.1f} ms"


def run_file(helper, jol, path, runs, timeout, budget, work, threads):
    """Median wall time, peak RSS (KB) and the output of `jol path -e` (or -e -t<budget>)."""
    base = [jol, os.path.abspath(path), "-e"] + ([f"-j{threads}"] if threads else [])
    first = measure(helper, base, timeout, -1, work)
    if first.timed_out:
        cmd = base + [f"-t{budget:g}"]
        m = measure(helper, cmd, budget * 3 + 60, -1, work)
        return {"cmd": cmd, "walls": [m.wall], "rss": m.rss_kb, "m": m, "budgeted": True}
    walls, rss, differ = [first.wall], first.rss_kb, False
    for _ in range(runs - 1):
        m = measure(helper, base, timeout, -1, work)
        walls.append(m.wall)
        rss = max(rss, m.rss_kb)
        differ |= m.out != first.out
    return {"cmd": base, "walls": walls, "rss": rss, "m": first, "budgeted": False, "differ": differ}


def analyse(table, result, minima):
    """Products per output, exactness, and comparison with the minima."""
    m = result["m"]
    notes = ["runs differ"] if result.get("differ") else []
    if m.status != 0:
        notes.append(f"status {m.status}")
    cubes = parse_jol_equations(m.out, table)
    chk = truthtable.Checker(table.n)
    want = [chk.of_points(s) for s in table.onsets()]
    counts, exact = [], True
    for o, (w, cs) in enumerate(zip(want, cubes)):
        if cs is None or chk.of_cubes(cs) != w:
            exact = False
            notes.append(f"{table.outputs[o]} WRONG")
        counts.append(len(cs) if cs is not None else -1)
    gaps = {name.decode(): (int(k), int(lb)) for name, k, lb in GAP.findall(m.out)}
    above = []
    if minima is not None:
        if len(minima) != len(counts):
            notes.append("output count differs from minima.csv")
        for o, (got, want_min) in enumerate(zip(counts, minima)):
            if got != want_min:
                above.append(f"{table.outputs[o]} {got} (min {want_min})")
    if above:
        notes.append("not the minimum: " + ", ".join(above))
    for name, (k, lb) in gaps.items():
        o = table.outputs.index(name) if name in table.outputs else -1
        known = f", min {minima[o]}" if minima is not None and 0 <= o < len(minima) else ""
        if minima is not None and 0 <= o < len(minima) and not (lb <= minima[o] <= k):
            notes.append(f"{name}: gap {k}/{lb} does not hold the minimum {minima[o]}")
        notes.append(f"{name}: {k} products, at least {lb}{known}")
    return counts, exact, gaps, notes


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--jol", default=os.path.join(REPO, "build", "jol"))
    ap.add_argument("--dir", action="append", help="folder of *.tt files (repeatable; default ../shared/realworld)")
    ap.add_argument("--runs", type=int, default=5, help="runs per file (median; default 5)")
    ap.add_argument("--timeout", type=float, default=120, help="seconds before a run counts as too long (default 120)")
    ap.add_argument("--budget", type=float, default=60, help="-t for the runs that were too long (default 60)")
    ap.add_argument("--threads", type=int, default=0, help="-j for every run (default: the program's own)")
    ap.add_argument("--only", default="", help="comma-separated file names to run (default: all)")
    ap.add_argument("--out", default=os.path.join(HERE, "exact"))
    ap.add_argument("--readme", action="store_true", help="put the table into README.md")
    ap.add_argument("--gnuplot", default="gnuplot")
    args = ap.parse_args()
    dirs = args.dir or [os.path.join(os.path.dirname(REPO), "shared", "realworld")]
    os.makedirs(args.out, exist_ok=True)
    helper = build_helper(os.path.join(tempfile.gettempdir(), "jol_bench_cache"))
    only = set(x for x in args.only.split(",") if x)

    rows = []
    with tempfile.TemporaryDirectory() as work:
        for folder in dirs:
            minima = read_minima(folder)
            for path in sorted(glob.glob(os.path.join(folder, "*.tt"))):
                name = os.path.basename(path)
                if only and name not in only:
                    continue
                table = truthtable.read(path)
                mins, esp, esp_status = minima.get(name, (None, None, ""))
                result = run_file(helper, args.jol, path, args.runs, args.timeout, args.budget, work, args.threads)
                counts, exact, gaps, notes = analyse(table, result, mins)
                wall = statistics.median(result["walls"])
                row = {"file": name, "n": table.n, "outputs": len(table.outputs), "wall": wall,
                       "rss_mb": result["rss"] / 1024, "esp": esp, "esp_status": esp_status,
                       "ratio": wall / esp if esp else None, "exact": exact,
                       "minimum": mins is not None and counts == mins, "known": mins is not None,
                       "budgeted": result["budgeted"], "gaps": gaps, "notes": notes,
                       "products": sum(c for c in counts if c > 0), "runs": len(result["walls"])}
                rows.append(row)
                ratio = f"{row['ratio']:.2f}" if row["ratio"] is not None else "–"
                print(f"{name:22} {fmt_time(wall):>9} x{ratio:>6} {row['rss_mb']:6.1f} MB "
                      f"{'exact' if exact else 'WRONG'} {'min' if row['minimum'] else ''} {'; '.join(notes)}",
                      flush=True)
    write_results(args, rows)


def summary(rows):
    slow = [r for r in rows if r["esp"] is not None and r["esp"] >= 0.01 and not r["budgeted"]]
    ratios = [r["ratio"] for r in slow]
    lines = []
    if ratios:
        lines.append(f"- Files where espresso takes 10 ms or more: {len(ratios)}; median ratio "
                     f"{statistics.median(ratios):.2f}, highest {max(ratios):.2f} "
                     f"({max(slow, key=lambda r: r['ratio'])['file']}).")
    all_ratios = [r["ratio"] for r in rows if r["ratio"] is not None and not r["budgeted"]]
    if all_ratios:
        lines.append(f"- All files with an espresso time: median ratio {statistics.median(all_ratios):.2f}.")
    known = [r for r in rows if r["known"]]
    lines.append(f"- Every equation equal to the table's function: {sum(r['exact'] for r in rows)} of {len(rows)} files.")
    lines.append(f"- Every output at the listed minimum: {sum(r['minimum'] for r in known)} of {len(known)} files "
                 "with known minima.")
    if rows:
        big = max(rows, key=lambda r: r["rss_mb"])
        lines.append(f"- Peak memory: at most {big['rss_mb']:.1f} MB ({big['file']}).")
    for r in rows:
        if r["budgeted"] or r["gaps"]:
            gaps = ", ".join(f"{k}: {v[0]} ≥ {v[1]}" for k, v in sorted(r["gaps"].items()))
            lines.append(f"- {r['file']}: " + (f"with -t, {fmt_time(r['wall'])}; gaps {gaps}" if gaps
                                               else f"proven minimal in {fmt_time(r['wall'])}"))
    return lines


def write_results(args, rows):
    md = ["| file | in | out | jol -e | espresso (esp_s) | ratio | peak MB | products | minimum | notes |",
          "|---|--:|--:|--:|--:|--:|--:|--:|---|---|"]
    for r in rows:
        esp = fmt_time(r["esp"]) if r["esp"] is not None else (r["esp_status"] or "–")
        ratio = f"{r['ratio']:.2f}" if r["ratio"] is not None else "–"
        wall = fmt_time(r["wall"]) + (" (-t)" if r["budgeted"] else f" ({r['runs']})")
        mins = "yes" if r["minimum"] else ("–" if not r["known"] else "**no**")
        notes = "; ".join(r["notes"]) if r["notes"] else ""
        md.append(f"| {r['file'][:-3]} | {r['n']} | {r['outputs']} | {wall} | {esp} | {ratio} | "
                  f"{r['rss_mb']:.1f} | {r['products']} | {mins} | {notes} |")
    text = "\n".join(summary(rows)) + "\n\n" + "\n".join(md) + "\n"
    with open(os.path.join(args.out, "results.md"), "w") as f:
        f.write(text)
    with open(os.path.join(args.out, "results.csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["file", "inputs", "outputs", "jol_s", "esp_s", "ratio", "peak_mb", "exact", "minimum", "notes"])
        for r in rows:
            w.writerow([r["file"], r["n"], r["outputs"], f"{r['wall']:.6f}", r["esp"] or "", 
                        f"{r['ratio']:.4f}" if r["ratio"] else "", f"{r['rss_mb']:.1f}", int(r["exact"]),
                        int(r["minimum"]), "; ".join(r["notes"])])
    write_plot(args, rows)
    if args.readme:
        readme = os.path.join(REPO, "README.md")
        begin, end = "<!-- exact-bench:begin -->", "<!-- exact-bench:end -->"
        with open(readme) as f:
            body = f.read()
        if begin in body and end in body:
            a, b = body.index(begin) + len(begin), body.index(end)
            rel = os.path.relpath(os.path.join(args.out, "ratio.png"), REPO)
            body = body[:a] + f"\n\n![jol -e against espresso]({rel})\n\n" + text + "\n" + body[b:]
            with open(readme, "w") as f:
                f.write(body)
        else:
            print(f"exact_bench: README.md has no {begin} ... {end} section", file=sys.stderr)
    print("\n".join(summary(rows)))


def write_plot(args, rows):
    dat = os.path.join(args.out, "ratio.dat")
    with open(dat, "w") as f:
        f.write("# espresso seconds (esp_s; 1800 when it did not finish in 30 minutes), jol -e seconds,"
                " label (files where espresso takes 10 ms or more)\n")
        f.write("# block 0: espresso finished; block 1: espresso did not finish\n")
        for r in rows:
            if r["esp"] is not None:
                label = r["file"][:-3] if r["esp"] >= 0.01 else ""
                f.write(f"{r['esp']:.6f} {r['wall']:.6f} \"{label}\"\n")
        f.write("\n\n")
        late = [r for r in rows if r["esp"] is None and r["esp_status"] == "timeout"]
        for r in late:
            f.write(f"1800 {r['wall']:.6f} \"{r['file'][:-3]}\"\n")
        if not late:
            f.write("NaN NaN \"\"\n")
    gp = os.path.join(args.out, "ratio.gp")
    with open(gp, "w") as f:
        f.write("""# gnuplot script: cd to this folder and run `gnuplot ratio.gp`
set terminal pngcairo size 900,700 font ",11" noenhanced
set output 'ratio.png'
set logscale xy
set xlabel "espresso -Dso -S1, seconds (esp_s of minima.csv)"
set ylabel "jol FILE -e, seconds (whole process, median)"
set title "jol -e against espresso on the real designs: below the lines is faster"
set grid
set key top left
set xrange [0.001:5000]
set yrange [0.001:100]
plot x title "same time" dt 2 lc rgb "gray", 0.5*x title "half the time" dt 3 lc rgb "gray", \\
     'ratio.dat' index 0 using 1:2 with points pt 7 ps 0.8 lc rgb "#1f77b4" title "a real design", \\
     'ratio.dat' index 0 using 1:2:3 with labels font ",8" offset 0,0.7 notitle, \\
     'ratio.dat' index 1 using 1:2 with points pt 9 ps 1.2 lc rgb "#d62728" title "espresso: not done in 30 min", \\
     'ratio.dat' index 1 using 1:2:3 with labels font ",8" offset 0,0.7 notitle
""")
    if shutil.which(args.gnuplot):
        subprocess.run([args.gnuplot, "ratio.gp"], cwd=args.out, check=True)
    else:
        print("exact_bench: gnuplot not found, no PNG (apt-get install gnuplot-nox)", file=sys.stderr)


if __name__ == "__main__":
    main()
