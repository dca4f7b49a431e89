#!/usr/bin/env python3
"""Generate benchmark truth tables (ABEL test-vector shape), seeded.

  gen_bench.py [--out DIR] [--seed S] [--max-n N]

Writes three families into DIR (default: tables/ beside this script; bench/run_bench.py
makes them there when they are missing):
  pal_*.tt    PAL-scale structured functions, 4-10 inputs, 1-8 outputs, all
              2^n rows listed (outputs 0/1)
  grow_dDD_nNN.tt   random single-output functions, n = 4..max-n inputs, ON
              density DD % (10/30/50), all 2^n rows listed
  dc_nNN.tt   two outputs given as random cubes with input don't-cares (x):
              ON cubes (output 1, other output x) and OFF cubes disjoint from
              that output's ON-set (output 0, other output x)
and an index.csv (file, family, n_in, n_out, n_rows, note).
"""
import argparse
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))


def write_tt(path, module, inputs, outputs, rows, spaced=True):
    sep = ", " if spaced else ","
    with open(path, "w") as f:
        f.write("module %s\n" % module)
        f.write("test_vectors\n")
        f.write("([%s] -> [%s])\n" % (sep.join(inputs), sep.join(outputs)))
        for ci, co in rows:
            f.write("[%s] -> [%s];\n" % (sep.join(ci), sep.join(co)))
        f.write("end\n")


def bits(x, n):
    """n bits of x, most significant first."""
    return [(x >> (n - 1 - i)) & 1 for i in range(n)]


def full_table(n_in, n_out, fn):
    """fn(point) -> list of n_out ints; point is the integer of the inputs."""
    rows = []
    for p in range(1 << n_in):
        outs = fn(p)
        assert len(outs) == n_out
        rows.append(([str(b) for b in bits(p, n_in)], [str(int(o)) for o in outs]))
    return rows


# ---- structured PAL-scale functions ---------------------------------------

def f_adder(w, cin):
    n = 2 * w + (1 if cin else 0)

    def fn(p):
        a = p >> (w + (1 if cin else 0))
        b = (p >> (1 if cin else 0)) & ((1 << w) - 1)
        c = p & 1 if cin else 0
        s = a + b + c
        return bits(s, w + 1)
    ins = ["a%d" % i for i in range(w)] + ["b%d" % i for i in range(w)] + (["ci"] if cin else [])
    outs = ["co"] + ["s%d" % i for i in range(w)]
    return n, ins, outs, fn


def f_comparator(w):
    def fn(p):
        a, b = p >> w, p & ((1 << w) - 1)
        return [a < b, a == b, a > b]
    ins = ["a%d" % i for i in range(w)] + ["b%d" % i for i in range(w)]
    return 2 * w, ins, ["lt", "eq", "gt"], fn


def f_decoder(w, enable):
    n = w + (1 if enable else 0)

    def fn(p):
        en = (p >> w) & 1 if enable else 1
        sel = p & ((1 << w) - 1)
        return [int(en and sel == k) for k in range(1 << w)]
    ins = (["en"] if enable else []) + ["s%d" % i for i in range(w)]
    return n, ins, ["y%d" % k for k in range(1 << w)], fn


SEG = {  # segments a..g for hex digits 0-F
    0: "abcdef", 1: "bc", 2: "abdeg", 3: "abcdg", 4: "bcfg", 5: "acdfg",
    6: "acdefg", 7: "abc", 8: "abcdefg", 9: "abcdfg", 10: "abcefg",
    11: "cdefg", 12: "adef", 13: "bcdeg", 14: "adefg", 15: "aefg"}


def f_7seg(blank_input):
    n = 4 + (1 if blank_input else 0)

    def fn(p):
        bl = (p >> 4) & 1 if blank_input else 0
        d = p & 15
        return [int((not bl) and s in SEG[d]) for s in "abcdefg"]
    ins = (["bl"] if blank_input else []) + ["d3", "d2", "d1", "d0"]
    return n, ins, ["sa", "sb", "sc", "sd", "se", "sf", "sg"], fn


def f_mux(sel_w, ways):
    """`ways` independent 2^sel_w:1 muxes sharing the select lines."""
    dw = 1 << sel_w
    n = sel_w + dw * ways

    def fn(p):
        s = p >> (dw * ways)
        out = []
        for k in range(ways):
            data = (p >> (dw * (ways - 1 - k))) & ((1 << dw) - 1)
            out.append((data >> s) & 1)
        return out
    ins = ["s%d" % (sel_w - 1 - i) for i in range(sel_w)] + \
        ["d%d%d" % (k, dw - 1 - i) for k in range(ways) for i in range(dw)]
    return n, ins, ["y%d" % k for k in range(ways)], fn


def f_parity(n):
    def fn(p):
        return [bin(p).count("1") & 1]
    return n, ["i%d" % i for i in range(n)], ["odd"], fn


def f_priority(n):
    """n request lines, highest index wins: outputs binary code + valid."""
    w = max(1, (n - 1).bit_length())

    def fn(p):
        if p == 0:
            return [0] * w + [0]
        hi = p.bit_length() - 1
        return bits(hi, w) + [1]
    ins = ["r%d" % i for i in range(n - 1, -1, -1)]
    return n, ins, ["q%d" % i for i in range(w)] + ["v"], fn


def f_multiplier(w):
    def fn(p):
        a, b = p >> w, p & ((1 << w) - 1)
        return bits(a * b, 2 * w)
    ins = ["a%d" % i for i in range(w)] + ["b%d" % i for i in range(w)]
    return 2 * w, ins, ["p%d" % i for i in range(2 * w)], fn


def f_gray(n):
    def fn(p):
        return bits(p ^ (p >> 1), n)
    return n, ["b%d" % i for i in range(n)], ["g%d" % i for i in range(n)], fn


def f_threshold(n, k):
    def fn(p):
        c = bin(p).count("1")
        return [c >= k, c == k, c <= n - k]
    return n, ["i%d" % i for i in range(n)], ["ge", "eq", "le"], fn


def f_random(rng, n, n_out, density):
    table = [[int(rng.random() < density) for _ in range(n_out)] for _ in range(1 << n)]

    def fn(p):
        return table[p]
    return n, ["i%d" % i for i in range(n)], ["y%d" % j for j in range(n_out)], fn


def f_random_cubes(rng, n, n_out, n_cubes, p_dash):
    """Each output the union of a few random cubes (a 'sparse' PLA-like logic)."""
    cubes = []
    for _ in range(n_out):
        cs = []
        for _ in range(n_cubes):
            cs.append([None if rng.random() < p_dash else rng.randint(0, 1) for _ in range(n)])
        cubes.append(cs)

    def hit(c, b):
        return all(v is None or v == x for v, x in zip(c, b))

    def fn(p):
        b = bits(p, n)
        return [int(any(hit(c, b) for c in cs)) for cs in cubes]
    return n, ["i%d" % i for i in range(n)], ["y%d" % j for j in range(n_out)], fn


def pal_suite(rng):
    s = [
        ("adder2", f_adder(2, False)),
        ("adder3c", f_adder(3, True)),
        ("adder4", f_adder(4, False)),
        ("cmp3", f_comparator(3)),
        ("cmp4", f_comparator(4)),
        ("cmp5", f_comparator(5)),
        ("dec3e", f_decoder(3, True)),
        ("seg7", f_7seg(False)),
        ("seg7bl", f_7seg(True)),
        ("mux4", f_mux(2, 1)),
        ("mux4x2", f_mux(2, 2)),
        ("par5", f_parity(5)),
        ("par8", f_parity(8)),
        ("prio8", f_priority(8)),
        ("mul3", f_multiplier(3)),
        ("gray6", f_gray(6)),
        ("thr7", f_threshold(7, 4)),
        ("rnd6x4d30", f_random(rng, 6, 4, 0.30)),
        ("rnd8x4d10", f_random(rng, 8, 4, 0.10)),
        ("rnd10x2d05", f_random(rng, 10, 2, 0.05)),
        ("cubes8x6", f_random_cubes(rng, 8, 6, 5, 0.5)),
        ("cubes10x8", f_random_cubes(rng, 10, 8, 6, 0.6)),
    ]
    return s


# ---- don't-care cube series ----------------------------------------------

def cube_mask(cells, n):
    """Set of points (as an int bitset) covered by a cube of 0/1/None cells."""
    m = 0
    fixed = [(i, v) for i, v in enumerate(cells) if v is not None]
    free = [i for i, v in enumerate(cells) if v is None]
    base = 0
    for i, v in fixed:
        base |= v << (n - 1 - i)
    for k in range(1 << len(free)):
        p = base
        for j, i in enumerate(free):
            if (k >> j) & 1:
                p |= 1 << (n - 1 - i)
        m |= 1 << p
    return m


def dc_series(rng, n):
    n_out = 2
    p_dash = 0.4 if n <= 8 else 0.5
    n_on = max(4, 2 * n)
    rows = []
    for j in range(n_out):
        on = 0
        min_fixed = max(2, n // 3)
        for _ in range(n_on):
            c = [None if rng.random() < p_dash else rng.randint(0, 1) for _ in range(n)]
            while sum(v is not None for v in c) < min_fixed:
                c[rng.randrange(n)] = rng.randint(0, 1)
            on |= cube_mask(c, n)
            co = ["x"] * n_out
            co[j] = "1"
            rows.append((["x" if v is None else str(v) for v in c], co))
        # OFF cubes disjoint from this output's ON-set
        tries, n_off = 0, 0
        while n_off < n_on and tries < 50 * n_on:
            tries += 1
            c = [None if rng.random() < p_dash * 0.7 else rng.randint(0, 1) for _ in range(n)]
            if cube_mask(c, n) & on:
                continue
            co = ["x"] * n_out
            co[j] = "0"
            rows.append((["x" if v is None else str(v) for v in c], co))
            n_off += 1
    rng.shuffle(rows)
    ins = ["i%d" % i for i in range(n)]
    return ins, ["y0", "y1"], rows


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(HERE, "tables"))
    ap.add_argument("--seed", type=int, default=20240501)
    ap.add_argument("--max-n", type=int, default=14)
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    rng = random.Random(a.seed)
    index = []

    for name, (n, ins, outs, fn) in pal_suite(rng):
        rows = full_table(n, len(outs), fn)
        fn_ = "pal_%s.tt" % name
        write_tt(os.path.join(a.out, fn_), name, ins, outs, rows)
        index.append((fn_, "pal", n, len(outs), len(rows), name))

    for d in (10, 30, 50):
        for n in range(4, a.max_n + 1):
            r = random.Random(a.seed * 1000 + d * 100 + n)
            table = [int(r.random() < d / 100.0) for _ in range(1 << n)]
            if not any(table):
                table[r.randrange(1 << n)] = 1
            rows = [([str(b) for b in bits(p, n)], [str(table[p])]) for p in range(1 << n)]
            fn_ = "grow_d%02d_n%02d.tt" % (d, n)
            write_tt(os.path.join(a.out, fn_), "grow", ["i%d" % i for i in range(n)],
                     ["y"], rows, spaced=False)
            index.append((fn_, "grow_d%02d" % d, n, 1, len(rows), "density %d%%" % d))

    for n in range(4, a.max_n + 1):
        r = random.Random(a.seed * 7 + n)
        ins, outs, rows = dc_series(r, n)
        fn_ = "dc_n%02d.tt" % n
        write_tt(os.path.join(a.out, fn_), "dcseries", ins, outs, rows)
        index.append((fn_, "dc", n, 2, len(rows), "input x cubes"))

    with open(os.path.join(a.out, "index.csv"), "w") as f:
        f.write("file,family,n_in,n_out,n_rows,note\n")
        for row in index:
            f.write(",".join(str(x) for x in row) + "\n")
    print("wrote %d files to %s" % (len(index), a.out))


if __name__ == "__main__":
    main()
