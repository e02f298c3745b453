"""Workloads of the benchmarks: assembly sources and a flag table, made
deterministically (a fixed seed) so that runs on different days compare.

    import workloads
    workloads.big_mix("big.asm")                 # 999,999 lines, about 19 MB
    workloads.big_mix("bad.asm", bad_last=True)  # the same, last line broken
"""

import random

# One line per operand shape the encoder knows, with the blanks, tabs,
# comments and number forms that real sources have. Each takes a counter and
# a random source and returns the line without its line end.
_SHAPES = [
    # no operands
    lambda i, r: "HALT",
    lambda i, r: "MSINK  # wait",
    # symbol
    lambda i, r: f"MOVE node_{i % 10007}",
    lambda i, r: f"\tRELOAD\tcache_{i % 311}",
    # symbol, number: a number operand for LOAD, a symbol for the others
    lambda i, r: f"LOAD greeting_{i % 977} {r.randrange(1 << 24)}",
    lambda i, r: f"LOAD buffer_{i % 13} {4294967295 - i}  # largest",
    lambda i, r: f"MOVE target{i % 50} {i % 300}",
    lambda i, r: f"INCMP account {i % 10}",
    # number, flag byte
    lambda i, r: f"CROAK {8 + i % 90} 1",
    # symbol, number, flag byte
    lambda i, r: f"CATCH error_{i % 31} {8 + i % 200} {i % 2}",
    lambda i, r: f"CATCH locked_{i % 7} 0{8 + i % 56:o} 0377",
    # symbol, symbol: MOUT keeps the order, "*" goes last elsewhere
    lambda i, r: f"MOUT label_{i % 13} display_{i % 17}",
    lambda i, r: f"INCMP * next_{i % 7}",
    lambda i, r: f"INCMP back_screen *",
    lambda i, r: f"MAP value_{i % 101} field_{i % 23}",
    # symbol, number, symbol
    lambda i, r: f"INCMP sub{i % 17} {i % 9} sel",
    lambda i, r: f"MOUT display {i % 5} sel{i % 3}",
    # three symbols, and five operands
    lambda i, r: f"MOVE from_{i % 5} to_node desc",
    lambda i, r: f"MNEXT more 1 2 next page\r",
    lambda i, r: f"MPREV less 0377",
]

# Entries of the one large menu batch.
_MENU = [
    lambda i: f"DOWN sub_menu_{i % 97} {i % 100} to_sub_{i % 89}",
    lambda i: f"UP {i % 10} back",
    lambda i: f"NEXT {i % 20} more",
    lambda i: f"PREVIOUS {i % 30} less",
    lambda i: f"DOWN account_{i % 7} choice_{i % 5} shown_as",
]


def _mix_lines(lines, menu_lines, seed):
    r = random.Random(seed)
    menu_at = lines // 2
    for i in range(lines):
        if menu_at <= i < menu_at + menu_lines:
            yield _MENU[i % len(_MENU)](i)
        else:
            yield _SHAPES[r.randrange(len(_SHAPES))](i, r)


def big_mix(path, lines=999_999, menu_lines=None, bad_last=False, seed=1):
    """Every operand shape in random order, with one batch of menu entries
    (a tenth of the lines) in the middle. With `bad_last` the last line is a
    syntax error, found only once the whole text has been read."""
    if menu_lines is None:
        menu_lines = lines // 10
    with open(path, "w", newline="") as f:
        out = []
        for n, line in enumerate(_mix_lines(lines, menu_lines, seed), 1):
            if bad_last and n == lines:
                line = "MOVE a b 7"
            out.append(line)
            out.append("\n")
            if len(out) > 20000:
                f.write("".join(out))
                out.clear()
        f.write("".join(out))


def long_symbols(path, lines=100_000):
    """Lines whose symbols are the longest one length byte can count."""
    with open(path, "w") as f:
        for i in range(lines):
            sym = (f"s{i}_" + "x" * 255)[:255]
            f.write(f"MOVE {sym}\n" if i % 2 else f"MOUT {sym} {sym}\n")


def flag_workload(source_path, table_path, translated_path, lines=500_000, records=100_000,
                  seed=2):
    """A source of CATCH and CROAK lines that name their flags, other lines
    between them, and a table of `records` flag records (a heading first).
    `translated_path` gets the text the preprocessor should hand on, for
    timing the assembly alone."""
    r = random.Random(seed)
    names = [f"flag_{n}_{r.randrange(1 << 30):x}" for n in range(records)]
    with open(table_path, "w") as f:
        f.write("name,value,description\n")
        for n, name in enumerate(names):
            f.write(f"flag,{name},{8 + n},\"description of {name}, number {8 + n}\"\n")
    src, out = [], []
    for i in range(lines):
        k = i % 4
        n = r.randrange(records)
        if k == 0:
            src.append(f"CATCH screen_{i % 31} {names[n]} {i % 2}  # leave")
            out.append(f"CATCH screen_{i % 31} {8 + n} {i % 2}")
        elif k == 1:
            src.append(f"CROAK {names[n]} 1")
            out.append(f"CROAK {8 + n} 1")
        elif k == 2:
            src.append(f"LOAD buffer_{i % 13} {i % 70000}")
            out.append(f"LOAD buffer_{i % 13} {i % 70000}")
        else:
            src.append(f"MOVE node_{i % 1009}")
            out.append(f"MOVE node_{i % 1009}")
    with open(source_path, "w") as f:
        f.write("\n".join(src) + "\n")
    with open(translated_path, "w") as f:
        f.write("\n".join(out) + "\n")


def long_batch(path, entries=40000):
    """One menu batch of `entries` entries between two instructions, in the
    entry shapes of big's batch, each with a choice of its own: a checker
    that compares each choice with those before it costs the square of the
    batch."""
    shapes = [
        lambda i: f"DOWN sub_menu_{i % 97} {i} to_sub_{i % 89}",
        lambda i: f"UP {i} back",
        lambda i: f"NEXT {i} more",
        lambda i: f"PREVIOUS {i} less",
        lambda i: f"DOWN account_{i % 7} choice_{i} shown_as",
    ]
    with open(path, "w") as out:
        out.write("LOAD menu 32\n")
        for i in range(entries):
            out.write(shapes[i % len(shapes)](i) + "\n")
        out.write("HALT\n")
