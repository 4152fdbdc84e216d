#!/usr/bin/env python3
"""Comparison side of scripts/bench: other programs run on the files the benchmark programs
generated, in the same run, and the closing table of Tolvane's first-run figures beside theirs.

  compare.py csv FILE                       time Python's csv module reading FILE (one process)
  compare.py run --data DIR --build DIR --summary FILE
                                            run every comparison there is, append its figures
  compare.py table --summary FILE [--load-before TEXT] [--load-after TEXT]
                                            print the table

Figures travel through the summary file, one tab-separated record a line (see BenchHarness.h).
"""

import argparse
import csv
import json
import os
import resource
import shutil
import subprocess
import sys
import time

SIZE = 100000  # the size the table compares at

# The table: a line per figure a user meets, with what the figure must reach.
#   key: Tolvane's case; rate: items/s it must reach at SIZE (or the line's size); times: ratio
#   to the first comparison it must reach; peak_mb / peak_file: memory bounds; seconds: time
#   bound.
#   The vCard lines have no comparison: no other vCard program is run here, so they are held
#   against the design's absolute bars alone.
LINES = [
    {"title": "vCard read, mixed file with photos", "key": "vcard-read", "rate": 150e3,
     "mbps": 80, "peak_file": 4},
    {"title": "vCard read, address-book file (3.0)", "key": "vcard-read-30", "rate": 150e3,
     "mbps": 80, "peak_file": 4},
    {"title": "vCard write to a file, cards read (3.0)", "key": "vcard-write-file-30",
     "rate": 175e3},
    {"title": "vCard write to a file, cards read (2.1)", "key": "vcard-write-file-21",
     "rate": 175e3},
    {"title": "vCard file into the grid (photos)", "key": "vcard-open"},
    {"title": "CSV read, 100k x 20 (reading step)", "key": "csv-read-20", "rate": 10e6,
     "times": 3},
    {"title": "CSV open into the grid, 100k x 20", "key": "csv-open-20"},
    {"title": ".xlsx read, 100k x 20 (workbook layer)", "key": "xlsx-read-20", "rate": 2e6,
     "peak_mb": 150},
    {"title": ".xlsx into the grid, 100k x 30", "key": "xlsx-open-30", "seconds": 1.0,
     "peak_mb": 500},
    {"title": ".xlsx write, 100k x 20", "key": "xlsx-write-20", "rate": 260e3, "times": 1,
     "times_of": "libxlsxwriter constant_memory"},
    {"title": "workbook to one vCard file, 100k rows", "key": "workbook-to-vcard",
     "seconds": 2.0},
    {"title": "Outlook export, 5,000 rows, empty store", "key": "outlook-export-5k",
     "size": 5000, "seconds": 1.0},
    {"title": "Outlook export, 100k rows, empty store", "key": "outlook-export"},
    {"title": "Outlook export, 6 rows, 300k-contact store", "key": "outlook-large-store",
     "size": 300000},
]


def csv_read(path):
    """Reads the file row by row as a streaming program does, counting the cells; prints the
    figures."""
    start = time.perf_counter()
    cells = 0
    with open(path, newline="", encoding="utf-8") as source:
        for row in csv.reader(source):
            cells += len(row)
    seconds = time.perf_counter() - start
    peak_kb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(json.dumps({"seconds": seconds, "cells": cells, "peak_kb": peak_kb}))


def timed(command):
    """Runs a command to its end; its wall time and peak resident KB, or None when it failed."""
    start = time.perf_counter()
    with subprocess.Popen(command, stdout=subprocess.DEVNULL) as process:
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
    seconds = time.perf_counter() - start
    if process.returncode != 0:
        return None
    return seconds, usage.ru_maxrss


def record(summary, key, name, rate, peak_mb, note):
    with open(summary, "a", encoding="utf-8") as out:
        out.write(f"compare\t{key}\t{SIZE}\t{name}\t{rate:.6g}\t{peak_mb:.1f}\t{note}\n")
    shown = f"{rate:,.0f}/s" if rate > 0 else "-"
    print(f"  {name:<34} {key:<22} {shown:>16}  peak {peak_mb:6.0f} MB  {note}")


def run(args):
    data, build, summary = args.data, args.build, args.summary
    print(f"== comparison programs on the same generated files ({SIZE:,} rows or cards)")

    def path(name):
        return os.path.join(data, name)

    csv_file = path(f"rows-{SIZE}x20.csv")
    if os.path.exists(csv_file):
        out = subprocess.run([sys.executable, __file__, "csv", csv_file], check=False,
                             capture_output=True, text=True)
        if out.returncode == 0:
            figures = json.loads(out.stdout)
            record(summary, "csv-read-20", "Python csv module", figures["cells"] / figures["seconds"],
                   figures["peak_kb"] / 1024, f"{sys.executable}, a streaming csv.reader loop")
        else:
            print(f"  Python csv module: failed: {out.stderr.strip()}")
    else:
        print(f"  Python csv module: skipped, {csv_file} was not generated (run bench_import)")

    xlsx2csv = shutil.which("xlsx2csv")
    for key, columns in (("xlsx-read-20", 20), ("xlsx-open-30", 30)):
        book = path(f"rows-{SIZE}x{columns}.xlsx")
        if not xlsx2csv:
            print(f"  xlsx2csv ({key}): skipped, not installed (apt-get install xlsx2csv)")
        elif not os.path.exists(book):
            print(f"  xlsx2csv ({key}): skipped, {book} was not generated")
        else:
            result = timed([xlsx2csv, book, os.devnull])
            if result:
                seconds, peak_kb = result
                record(summary, key, "xlsx2csv", SIZE * columns / seconds, peak_kb / 1024,
                       "the whole process, CSV to /dev/null")
            else:
                print(f"  xlsx2csv ({key}): failed")

    writer = os.path.join(build, "bench", "compare_xlsxwriter")
    if os.access(writer, os.X_OK):
        target = path("compare-xlsxwriter.xlsx")
        for mode in ("default", "constant_memory"):
            out = subprocess.run([writer, mode, str(SIZE), "20", target], check=False,
                                 capture_output=True, text=True)
            if out.returncode == 0:
                seconds, cells, peak_kb = out.stdout.split()
                record(summary, "xlsx-write-20", f"libxlsxwriter {mode}",
                       int(cells) / float(seconds), int(peak_kb) / 1024, "same cells")
            else:
                print(f"  libxlsxwriter {mode}: failed: {out.stderr.strip()}")
            if os.path.exists(target):
                os.remove(target)
    else:
        print(f"  libxlsxwriter: skipped, {writer} was not built")


def read_summary(path):
    figures, linear, comparisons, failed, hugepages = {}, {}, {}, set(), {}
    if not os.path.exists(path):
        return figures, linear, comparisons, failed, hugepages
    with open(path, encoding="utf-8") as source:
        for line in source:
            f = line.rstrip("\n").split("\t")
            if f[0] == "figure":
                figures[(f[1], int(f[2]))] = {"first": float(f[3]), "best": float(f[4]),
                                              "seconds": float(f[5]), "peak_mb": float(f[7]),
                                              "peak_file": float(f[8]),
                                              "mbps": float(f[9]) if len(f) > 9 else 0.0}
            elif f[0] == "linear":
                linear[f[1]] = float(f[4])
            elif f[0] == "compare":
                comparisons.setdefault(f[1], []).append(
                    {"name": f[3], "rate": float(f[4]), "note": f[6]})
            elif f[0] == "failed":
                failed.add(f[1])
            elif f[0] == "hugepages":
                hugepages[(f[1], int(f[2]))] = {
                    "shipped": float(f[3]), "asked": float(f[4]), "left": float(f[5]),
                    "policy": f[6], "pairs": int(f[7]), "ratio": float(f[8]),
                    "lowest": float(f[9]), "highest": float(f[10])}
    return figures, linear, comparisons, failed, hugepages


def quantity(value):
    if value >= 1e6:
        return f"{value / 1e6:.2f} M"
    if value >= 1e3:
        return f"{value / 1e3:.1f}k"
    return f"{value:.0f}"


def table(args):
    figures, linear, comparisons, failed, hugepages = read_summary(args.summary)
    print()
    print(f"== Tolvane's first run (fresh process) at {SIZE:,} beside the comparisons, same files, "
          "same run")
    header = f"{'line':<42} {'Tolvane first run':>24} {'comparison':<40} {'ratio':>7}  targets"
    print(header)
    print("-" * len(header))
    for line in LINES:
        key = line["key"]
        figure = figures.get((key, line.get("size", SIZE)))
        if not figure:
            state = "FAILED" if key in failed else "not run"
            print(f"{line['title']:<42} {state:>24}")
            continue
        rate = figure["first"]
        shown = f"{quantity(rate)}/s {figure['seconds']:.2f} s"
        others = comparisons.get(key) or [{"name": "-", "rate": 0, "note": ""}]
        checks = []
        if "rate" in line:
            checks.append((f">= {quantity(line['rate'])}/s", rate >= line["rate"]))
        if "mbps" in line:
            checks.append((f">= {line['mbps']} MB/s ({figure['mbps']:.0f})",
                           figure["mbps"] >= line["mbps"]))
        if "seconds" in line:
            checks.append((f"<= {line['seconds']:g} s", figure["seconds"] <= line["seconds"]))
        if "peak_mb" in line:
            checks.append((f"peak {figure['peak_mb']:.0f} <= {line['peak_mb']} MB",
                           figure["peak_mb"] <= line["peak_mb"]))
        if "peak_file" in line:
            checks.append((f"peak {figure['peak_file']:.1f} <= {line['peak_file']}x file",
                           figure["peak_file"] <= line["peak_file"]))
        if key in linear:
            checks.append((f"linear {linear[key]:.2f}", 0.8 <= linear[key] <= 1.2))
        for index, other in enumerate(others):
            ratio = rate / other["rate"] if other["rate"] > 0 else None
            ratio_text = f"{ratio:.2f}x" if ratio else "-"
            row_checks = list(checks) if index == 0 else []
            wanted = line.get("times_of")
            if "times" in line and ratio and (wanted == other["name"] or (not wanted and index == 0)):
                row_checks.append((f">= {line['times']}x", ratio >= line["times"]))
            verdicts = ", ".join(f"{text} {'met' if ok else 'NOT met'}" for text, ok in row_checks)
            comparison = f"{other['name']} {quantity(other['rate'])}/s" if other["rate"] else "-"
            title = line["title"] if index == 0 else ""
            first = shown if index == 0 else ""
            print(f"{title:<42} {first:>24} {comparison:<40} {ratio_text:>7}  {verdicts}")
    print()
    print("Every figure is a first run in a fresh process (of a first run under 2 s, the median of")
    print("three such processes); each comparison ran once, on the same file, in")
    print("this run. The vCard lines have no comparison program and are held against the design's")
    print(f"bars. Linear: first-run rate at {SIZE:,} over the rate at the smallest size (each in its own")
    print("process); within 0.8-1.2.")
    if hugepages:
        print()
        print("== huge pages: as shipped (the program measures which to take) and asked for "
              "(TOLVANE_HUGE_PAGES=on) in turns, fresh processes alternating pair by pair; left to "
              "the system (=off) in fresh processes after them; first runs, this run")
        print(f"{'case':<22} {'size':>7} {'as shipped':>12} {'asked':>12} {'system':>12} "
              f"{'shipped/asked pair by pair':>30} {'/system':>8}  policy")
        for (key, size), h in sorted(hugepages.items()):
            paired = (f"{h['ratio']:.2f}x ({h['lowest']:.2f}-{h['highest']:.2f}, "
                      f"{h['pairs']} pairs)")
            left = f"{h['shipped'] / h['left']:>7.2f}x" if h["left"] > 0 else f"{'-':>8}"
            print(f"{key:<22} {size:>7} {quantity(h['shipped']) + '/s':>12} "
                  f"{quantity(h['asked']) + '/s':>12} {quantity(h['left']) + '/s':>12} "
                  f"{paired:>30} {left}  {h['policy']}")
    print(f"Machine: {os.cpu_count()} cores.")
    if args.load_before:
        print(f"Load before: {args.load_before.strip()}")
    if args.load_after:
        print(f"Load after:  {args.load_after.strip()}")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    one = commands.add_parser("csv")
    one.add_argument("file")
    every = commands.add_parser("run")
    every.add_argument("--data", required=True)
    every.add_argument("--build", required=True)
    every.add_argument("--summary", required=True)
    closing = commands.add_parser("table")
    closing.add_argument("--summary", required=True)
    closing.add_argument("--load-before", default="")
    closing.add_argument("--load-after", default="")
    args = parser.parse_args()
    if args.command == "csv":
        csv_read(args.file)
    elif args.command == "run":
        run(args)
    else:
        table(args)


if __name__ == "__main__":
    main()
