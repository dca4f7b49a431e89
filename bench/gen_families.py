#!/usr/bin/env python3
"""Generate families of tables shaped like the public two-level benchmark designs, seeded.

  gen_families.py [--out DIR] [--seed S] [--only PREFIX,...] [--large]

The exact mode is measured on real designs of up to 16 inputs; these families stand in for
the kinds of design among them that are not in ../shared/realworld, so that
bench/exact_bench.py can run `jol -e` and espresso side by side on them:

  sym*     symmetric functions (1 where the number of 1 inputs is in a range), 8-12 inputs
  rd*      the bits of the number of 1 inputs (rd53, rd73, rd84 and larger)
  add*, mul*, cmp*   adders, multipliers and comparators of 8-16 inputs
  rom*     ROM-like tables: every point listed, dense random outputs of 8-10 inputs
  ctl*     control logic: a few hundred random cubes of 14-16 inputs with many x cells,
           each giving a random few of many outputs
  dec*, prio*        decoders and priority encoders
  xa*      16-input functions built from a few XOR and AND gates (t481-like)
  xc*, add8c, cmp8c, prio16c, mul6c   such functions listed as cubes (their Shannon
           expansion, merged), the way real designs list them, instead of every point
  rnd*     (--large only) fully listed random functions of 14-16 inputs, dense and sparse

Writes DIR/*.tt (default bench/families, not kept in the repository) and DIR/index.csv.
"""
import argparse
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from gen_bench import bits, f_adder, f_comparator, f_decoder, f_multiplier, f_priority, write_tt  # noqa: E402


def full_rows(n, n_out, fn):
    rows = []
    for p in range(1 << n):
        outs = fn(p)
        rows.append(([str(b) for b in bits(p, n)], [str(int(o)) for o in outs]))
    return rows


def merge_cubes(cubes):
    """Disjoint cubes ('01x' strings) merged while two of them differ in one input only."""
    cubes = set(cubes)
    changed = True
    while changed:
        changed = False
        for i in range(len(next(iter(cubes), ""))):
            halves = {}
            for c in cubes:
                if c[i] != "x":
                    halves.setdefault(c[:i] + c[i + 1:], []).append(c)
            for key, pair in halves.items():
                if len(pair) == 2:
                    cubes.difference_update(pair)
                    cubes.add(key[:i] + "x" + key[i:])
                    changed = True
    return sorted(cubes)


def cube_rows(n, n_out, fn):
    """The same function as rows of cubes, as a real PLA lists it: per output, the cubes of
    its Shannon expansion (inputs in order, a constant half ends a branch), merged while two
    differ in one input, each a row that is 1 on that output and x on the others."""
    values = [fn(p) for p in range(1 << n)]
    rows = []
    for o in range(n_out):
        f = bytes(int(v[o]) for v in values)
        found = []

        def expand(lo, size, cells):
            ones = f.count(1, lo, lo + size)
            if ones == 0:
                return
            if ones == size:
                found.append(cells + "x" * (n - len(cells)))
                return
            half = size // 2
            expand(lo, half, cells + "0")
            expand(lo + half, half, cells + "1")
        expand(0, 1 << n, "")
        outs = ["x"] * n_out
        outs[o] = "1"
        rows += [(list(c), outs) for c in merge_cubes(found)]
    return rows


def symmetric(n, weight_sets):
    def fn(p):
        c = bin(p).count("1")
        return [c in w for w in weight_sets]
    return n, ["i%d" % i for i in range(n)], ["y%d" % j for j in range(len(weight_sets))], fn


def popcount_bits(n):
    w = n.bit_length()

    def fn(p):
        return bits(bin(p).count("1"), w)
    return n, ["i%d" % i for i in range(n)], ["s%d" % j for j in range(w)], fn


def rom(rng, n, n_out, density):
    table = [[int(rng.random() < density) for _ in range(n_out)] for _ in range(1 << n)]
    return n, ["a%d" % i for i in range(n)], ["d%d" % j for j in range(n_out)], lambda p: table[p]


def xor_and(rng, n, n_out, gates):
    """Outputs that are XORs of a few ANDs of a few literals, ANDed with a few literals."""
    forms = []
    for _ in range(n_out):
        terms = []
        for _ in range(gates):
            lits = rng.sample(range(n), rng.randint(1, 3))
            terms.append([(i, rng.randint(0, 1)) for i in lits])
        guard = [(i, rng.randint(0, 1)) for i in rng.sample(range(n), rng.randint(0, 2))]
        forms.append((terms, guard))

    def fn(p):
        b = bits(p, n)
        out = []
        for terms, guard in forms:
            v = 0
            for t in terms:
                v ^= int(all(b[i] == x for i, x in t))
            out.append(int(v and all(b[i] == x for i, x in guard)))
        return out
    return n, ["i%d" % i for i in range(n)], ["y%d" % j for j in range(n_out)], fn


def control_rows(rng, n, n_out, n_cubes, p_dash, p_out):
    """Random cubes with many x cells, each 1 on a random few outputs (0 elsewhere)."""
    rows = []
    for _ in range(n_cubes):
        c = ["x" if rng.random() < p_dash else str(rng.randint(0, 1)) for _ in range(n)]
        o = ["1" if rng.random() < p_out else "0" for _ in range(n_out)]
        if "1" not in o:
            o[rng.randrange(n_out)] = "1"
        rows.append((c, o))
    return ["i%d" % i for i in range(n)], ["o%d" % j for j in range(n_out)], rows


def families(rng, large):
    """(name, family, inputs, outputs, rows, note)"""
    out = []

    def full(name, family, function, note=""):
        n, ins, outs, fn = function
        out.append((name, family, ins, outs, full_rows(n, len(outs), fn), note))

    def cubes(name, family, function, note=""):
        n, ins, outs, fn = function
        out.append((name, family, ins, outs, cube_rows(n, len(outs), fn), note))

    full("sym8_35", "sym", symmetric(8, [range(3, 6)]), "weights 3..5")
    full("sym9_36", "sym", symmetric(9, [range(3, 7)]), "like 9sym")
    full("sym9_45", "sym", symmetric(9, [range(4, 6)]), "weights 4..5")
    full("sym10_36", "sym", symmetric(10, [range(3, 7)]), "like sym10")
    full("sym10_47", "sym", symmetric(10, [range(4, 8)]), "weights 4..7")
    full("sym10_multi", "sym", symmetric(10, [range(0, 3), range(3, 6), range(6, 11), {2, 5, 8}]),
         "four ranges")
    full("sym11_47", "sym", symmetric(11, [range(4, 8)]), "weights 4..7")
    full("sym11_36", "sym", symmetric(11, [range(3, 7)]), "weights 3..6")
    full("sym12_57", "sym", symmetric(12, [range(5, 8)]), "weights 5..7")
    full("sym12_3", "sym", symmetric(12, [range(3, 4)]), "weight 3")
    for n in (5, 7, 8, 10, 12):
        full("rd%d%d" % (n, n.bit_length()), "rd", popcount_bits(n), "popcount bits")
    full("add4", "arith", f_adder(4, False))
    full("add5c", "arith", f_adder(5, True))
    full("add6", "arith", f_adder(6, False))
    full("add7c", "arith", f_adder(7, True))
    full("add8", "arith", f_adder(8, False))
    full("mul4", "arith", f_multiplier(4), "like mlp4")
    full("mul5", "arith", f_multiplier(5))
    full("mul6", "arith", f_multiplier(6))
    full("mul7", "arith", f_multiplier(7))
    full("cmp6", "arith", f_comparator(6))
    full("cmp8", "arith", f_comparator(8))
    full("rom8x16d50", "rom", rom(rng, 8, 16, 0.5))
    full("rom9x21d40", "rom", rom(rng, 9, 21, 0.4), "like prom2")
    full("rom9x40d30", "rom", rom(rng, 9, 40, 0.3), "like prom1")
    full("rom10x10d50", "rom", rom(rng, 10, 10, 0.5), "like ex1010")
    full("rom10x10d25", "rom", rom(rng, 10, 10, 0.25))
    full("rom10x4d75", "rom", rom(rng, 10, 4, 0.75))
    full("dec4", "decode", f_decoder(4, False))
    full("dec4e", "decode", f_decoder(4, True))
    full("prio12", "decode", f_priority(12))
    full("prio16", "decode", f_priority(16))
    for k, (n, n_out, gates) in enumerate([(16, 1, 5), (16, 1, 8), (16, 4, 6), (14, 8, 4)]):
        full("xa%d_%d_%d" % (n, n_out, gates), "xorand", xor_and(rng, n, n_out, gates))
    # The same kinds of function listed as cubes, as the real designs list them.
    for n, n_out, gates in [(16, 1, 5), (16, 1, 8), (16, 4, 6), (16, 6, 10)]:
        cubes("xc%d_%d_%d" % (n, n_out, gates), "xorand", xor_and(rng, n, n_out, gates), "as cubes")
    cubes("add8c", "arith", f_adder(8, False), "as cubes")
    cubes("cmp8c", "arith", f_comparator(8), "as cubes")
    cubes("prio16c", "decode", f_priority(16), "as cubes")
    cubes("mul6c", "arith", f_multiplier(6), "as cubes")
    for n, n_out, cubes, p_dash, p_out in [(14, 20, 200, 0.6, 0.15), (15, 30, 300, 0.6, 0.1),
                                           (16, 40, 400, 0.65, 0.1), (16, 12, 250, 0.5, 0.25),
                                           (16, 8, 600, 0.7, 0.3), (14, 14, 150, 0.4, 0.3)]:
        ins, outs, rows = control_rows(rng, n, n_out, cubes, p_dash, p_out)
        out.append(("ctl%d_%d_%d" % (n, n_out, cubes), "control", ins, outs, rows,
                    "x cells %.0f %%" % (100 * p_dash)))
    if large:
        full("rnd14d50", "random", rom(rng, 14, 1, 0.5))
        full("rnd16d90", "random", rom(rng, 16, 1, 0.9))
        full("rnd16d10", "random", rom(rng, 16, 1, 0.1))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(HERE, "families"))
    ap.add_argument("--seed", type=int, default=2024)
    ap.add_argument("--only", default="", help="comma-separated name prefixes")
    ap.add_argument("--large", action="store_true", help="also the fully listed random 14-16 input functions")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rng = random.Random(args.seed)
    only = [x for x in args.only.split(",") if x]
    index = ["file,family,n_in,n_out,n_rows,note"]
    for name, family, ins, outs, rows, note in families(rng, args.large):
        if only and not any(name.startswith(p) for p in only):
            continue
        path = os.path.join(args.out, name + ".tt")
        write_tt(path, name, ins, outs, rows)
        index.append(f"{name}.tt,{family},{len(ins)},{len(outs)},{len(rows)},{note}")
    with open(os.path.join(args.out, "index.csv"), "w") as f:
        f.write("\n".join(index) + "\n")
    print(f"gen_families: {len(index) - 1} tables in {args.out}")


if __name__ == "__main__":
    main()
