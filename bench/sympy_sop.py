"""Peer: minimise every output of a truth table with sympy's SOPform (python3-sympy).

    python3 sympy_sop.py TABLE.tt

Prints one JSON object: per output (in order) its name and products as cell strings ('01-' per input, first
input first) and the seconds spent in SOPform alone (import and reading not counted).
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import truthtable  # noqa: E402


def cubes_of(expr, symbols):
    from sympy import And, Not, Or
    from sympy.logic.boolalg import BooleanFalse, BooleanTrue

    index = {s: i for i, s in enumerate(symbols)}
    n = len(symbols)

    def product(term):
        cells = ["-"] * n
        lits = term.args if isinstance(term, And) else (term,)
        for lit in lits:
            if isinstance(lit, Not):
                cells[index[lit.args[0]]] = "0"
            else:
                cells[index[lit]] = "1"
        return "".join(cells)

    if isinstance(expr, BooleanFalse) or expr is False:
        return []
    if isinstance(expr, BooleanTrue) or expr is True:
        return ["-" * n]
    terms = expr.args if isinstance(expr, Or) else (expr,)
    return [product(t) for t in terms]


def main():
    table = truthtable.read(sys.argv[1])
    from sympy import symbols as make_symbols
    from sympy.logic.boolalg import SOPform

    syms = list(make_symbols(f"v0:{table.n}")) if table.n else []
    result = []
    spent = 0.0
    for name, onset in zip(table.outputs, table.onsets()):
        minterms = sorted(onset)
        t0 = time.perf_counter()
        expr = SOPform(syms, minterms)
        spent += time.perf_counter() - t0
        result.append([name, cubes_of(expr, syms)])
    json.dump({"outputs": result, "seconds": spent}, sys.stdout)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
