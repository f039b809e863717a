#!/usr/bin/env python3
# Checks a captured terminal screen against what a fresh drawing of velmora's line
# gives at the screen's width. The rows come on standard input (trailing blanks may
# be dropped); prints what differs and exits 1, or exits 0 when the screen holds.
#
#   reflow_check.py line WIDTH X,Y INDEX [--whole] [--weak|--last] [--before FILE] LINE...
#     The logical lines LINE... (the last one holds the cursor, at INDEX within it)
#     stand once, wrapped at WIDTH, as the last rows that are not blank. Above them:
#     the lines of FILE wrapped at WIDTH; all of them from the first row with --whole
#     (the rows are the terminal's history and screen), else their last rows, after
#     blank rows only when all of them are shown. With --weak, any rows may stand
#     between those and the block, and the block may stand more than once (its last
#     rows count). With --last, only the block as the last rows is checked.
#   reflow_check.py tall WIDTH X,Y INDEX LINE
#     The screen is a window on LINE wrapped at WIDTH, its rows consecutive and in
#     place for the cursor at INDEX, blank only below the line's last row.
import sys


def wrap(lines, width):
    rows = []
    for line in lines:
        rows += [line[i:i + width] for i in range(0, len(line), width)] or [""]
    return rows


def show(rows):
    return "\n".join(f"{n:3} |{row}" for n, row in enumerate(rows))


def fail(message, rows, cursor):
    print(f"{message} (cursor {cursor[0]},{cursor[1]})")
    print(show(rows))
    sys.exit(1)


def at(index, width, first_row):
    return (index % width, first_row + index // width)


def check_line(rows, width, cursor, index, block, before, whole, weak, last):
    block_rows = wrap(block, width)
    before_rows = wrap(before, width)
    used = len(rows)
    while used and not rows[used - 1]:
        used -= 1
    start = used - len(block_rows)
    if start < 0 or rows[start:used] != block_rows:
        fail("the line is not the last rows drawn, as a fresh drawing at this width gives", rows, cursor)
    others = [r for r in range(start + 1 - len(block_rows)) if rows[r:r + len(block_rows)] == block_rows]
    if others and not weak and not last:
        fail(f"the line stands more than once (also from row {others[0]})", rows, cursor)
    if last:
        pass
    elif weak:
        if whole:
            shown = len(before_rows) <= start and rows[:len(before_rows)] == before_rows
        else:
            blank = 0
            while blank < start and not rows[blank]:
                blank += 1
            # The earlier output's last rows (all of them after blank rows) at the top.
            shown = not before_rows or any(
                rows[blank:blank + n] == before_rows[-n:] and (blank == 0 or n == len(before_rows))
                for n in range(1, min(len(before_rows), start - blank) + 1))
        if not shown:
            fail("the earlier output is not intact at the top", rows, cursor)
    else:
        above = rows[:start]
        if whole:
            shown = above == before_rows
        else:
            blank = 0
            while blank < len(above) and not above[blank]:
                blank += 1
            rest = above[blank:]
            shown = rest == before_rows[len(before_rows) - len(rest):] and (blank == 0 or rest == before_rows)
        if not shown:
            fail("the rows above the line are not the earlier output, wrapped at this width", rows, cursor)
    expected = at(index, width, start + len(wrap(block[:-1], width)) if len(block) > 1 else start)
    if cursor != expected:
        fail(f"the cursor is not on the cell of its index {index} ({expected[0]},{expected[1]})", rows, cursor)


def check_tall(rows, width, cursor, index, line):
    line_rows = wrap([line], width)
    first = index // width - cursor[1]
    if cursor[0] != index % width or first < 0:
        fail(f"the cursor is not on the cell of its index {index}", rows, cursor)
    for n, row in enumerate(rows):
        want = line_rows[first + n] if first + n < len(line_rows) else ""
        if row != want:
            fail(f"row {n} is not row {first + n} of the line drawn afresh", rows, cursor)


def main():
    args = sys.argv[1:]
    kind, width, cursor, index = args[0], int(args[1]), tuple(map(int, args[2].split(","))), int(args[3])
    args = args[4:]
    whole = "--whole" in args
    weak = "--weak" in args
    last = "--last" in args
    args = [a for a in args if a not in ("--whole", "--weak", "--last")]
    before = []
    if args[:1] == ["--before"]:
        with open(args[1], encoding="utf-8") as f:
            before = f.read().splitlines()
        args = args[2:]
    rows = [row.rstrip(" ") for row in sys.stdin.read().split("\n")]
    if rows and rows[-1] == "":
        rows.pop()
    if kind == "line":
        check_line(rows, width, cursor, index, args, before, whole, weak, last)
    else:
        check_tall(rows, width, cursor, index, args[0])


main()
