"""Reading a truth table the way jol reads it, and checking equations against it.

The function of an output is its on-set: every input point covered by a vector whose cell
for that output is 1 (0 L l = 0, 1 H h = 1 on both sides; an input cell x or c stands for
both values and is expanded). Every other point is 0: jol has no output don't-cares, an
output cell x or c counts as 0.

A product (cube) is kept as a pair (care, value) of input bitmasks; input i (0 = the first
name of the table) is bit n-1-i, so that a point's number reads the inputs left to right.
"""

KEYWORD = "test_vectors"
ZERO = "0Ll"
ONE = "1Hh"
EITHER = "xc"
NAME_LEN = 19


class TruthTable:
    def __init__(self, inputs, outputs, rows):
        self.inputs = inputs      # names, as jol keeps them
        self.outputs = outputs
        self.rows = rows          # [(input cells, output cells)], cells in '01-'
        self.n = len(inputs)
        self._onsets = None

    def onsets(self):
        """Per output, the set of input points (ints) at which it is 1."""
        if self._onsets is None:
            n = self.n
            sets = [set() for _ in self.outputs]
            for cells, outs in self.rows:
                ones = [o for o, c in enumerate(outs[:len(self.outputs)]) if c == "1"]
                if not ones:
                    continue
                points = expand(cells, n)
                for o in ones:
                    sets[o].update(points)
            self._onsets = sets
        return self._onsets


def expand(cells, n):
    """Every point of a row's input cells; missing cells count as either value."""
    cells = (cells + "-" * n)[:n]
    base = 0
    free = []
    for i, c in enumerate(cells):
        bit = 1 << (n - 1 - i)
        if c == "1":
            base |= bit
        elif c == "-":
            free.append(bit)
    points = [base]
    for bit in free:
        points = points + [p | bit for p in points]
    return points


def _keep_name(raw):
    return "".join(ch for ch in raw if 0x21 <= ord(ch) <= 0x7F)[:NAME_LEN]


def _names(text):
    return [_keep_name(part) for part in text.split(",") if _keep_name(part)]


def _cells(text, output):
    out = []
    for ch in text:
        if ch in ZERO:
            out.append("0")
        elif ch in ONE:
            out.append("1")
        elif ch in EITHER:
            out.append("0" if output else "-")
    return "".join(out)


def read(path):
    """Parse a truth-table file (bytes as Latin-1, so that any byte reads)."""
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    # The header opens at the first '(' after the letters of the keyword have occurred in order.
    k = 0
    pos = 0
    while pos < len(text) and k < len(KEYWORD):
        if text[pos] == KEYWORD[k]:
            k += 1
        pos += 1
    if k < len(KEYWORD):
        raise ValueError(f"{path}: no test_vectors header")
    pos = text.index("(", pos)
    lists = []
    for _ in range(2):
        a = text.index("[", pos)
        b = text.index("]", a)
        lists.append(_names(text[a + 1:b]))
        pos = b + 1
    inputs, outputs = lists
    rows = []
    while True:
        a = text.find("[", pos)
        if a < 0:
            break
        b = text.find("]", a)
        if b < 0:
            break
        c = text.find("[", b)
        if c < 0:
            break
        d = text.find(";", c)
        if d < 0:
            d = len(text)
        rows.append((_cells(text[a + 1:b], False), _cells(text[c + 1:d], True)))
        pos = d + 1
    return TruthTable(inputs, outputs, rows)


# ---- checking equations --------------------------------------------------------------

class Checker:
    """Bitset of all 2^n points, one bit per point, for quick equality of covers."""

    def __init__(self, n):
        self.n = n
        size = 1 << n
        self.full = (1 << size) - 1
        self.var = []
        for i in range(n):
            bit = 1 << (n - 1 - i)
            s = 0
            # points with that input at 1: runs of `bit` ones every 2*bit points
            run = ((1 << bit) - 1) << bit
            period = 2 * bit
            block = 0
            for start in range(0, size, period):
                block |= run << start
            s = block
            self.var.append(s)

    def of_points(self, points):
        s = 0
        for p in points:
            s |= 1 << p
        return s

    def of_cubes(self, cubes):
        total = 0
        for care, value in cubes:
            s = self.full
            for i in range(self.n):
                bit = 1 << (self.n - 1 - i)
                if care & bit:
                    s &= self.var[i] if value & bit else (self.full ^ self.var[i])
            total |= s
        return total


def cube_from_string(s):
    """'01-' cell string (first input first) to (care, value)."""
    n = len(s)
    care = value = 0
    for i, c in enumerate(s):
        bit = 1 << (n - 1 - i)
        if c in "01":
            care |= bit
            if c == "1":
                value |= bit
    return care, value
