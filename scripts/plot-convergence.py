#!/usr/bin/python3
"""Draws convergence curves from tessera-run --trace or --convergence files into a PNG.

Usage: scripts/plot-convergence.py OUT.png LABEL=FILE.csv [LABEL=FILE.csv ...] [--optimum L]

From --trace files each curve is the mean over the trials of the best length of each traced
generation, with a band from the best to the worst trial at that generation. From --convergence
files (all of them) each trial is a step curve of its gap to the optimum against seconds, on
logarithmic axes.
"""
import argparse
import csv
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def read_trace(path):
    """Returns {generation: [best length of each trial]} from one trace file."""
    by_generation = defaultdict(list)
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            by_generation[int(row["generation"])].append(float(row["best length (generation)"]))
    return by_generation


def read_convergence(path):
    """Returns {trial: ([seconds], [gap %])} from one --convergence file."""
    trials = defaultdict(lambda: ([], []))
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            if row["gap (%)"] == "":
                sys.exit(f"{path}: no gap: run tessera-run with --optimum or an optimal tour file")
            seconds, gaps = trials[int(row["trial"])]
            seconds.append(max(float(row["seconds"]), 1e-3))
            # A run at the optimum is drawn at the bottom of the logarithmic axis.
            gaps.append(max(float(row["gap (%)"]), 1e-4))
    return trials


def plot_convergence(ax, curves):
    for index, curve in enumerate(curves):
        label, _, path = curve.partition("=")
        colour = f"C{index}"
        for k, (_, (seconds, gaps)) in enumerate(sorted(read_convergence(path).items())):
            ax.step(seconds, gaps, where="post", color=colour, alpha=0.7, label=label if k == 0 else None)
    ax.set_xscale("log")
    ax.set_yscale("log")
    ax.set_xlabel("seconds")
    ax.set_ylabel("gap to the optimum (%; 1e-4 = optimum)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("curves", nargs="+", metavar="LABEL=TRACE.csv")
    parser.add_argument("--optimum", type=float, help="known optimal length, drawn as a line")
    parser.add_argument("--title", default="Convergence")
    args = parser.parse_args()

    fig, ax = plt.subplots(figsize=(8, 5), dpi=100)
    first = args.curves[0].partition("=")[2]
    with open(first, newline="") as f:
        convergence = "seconds" in next(csv.reader(f), [])
    if convergence:
        plot_convergence(ax, args.curves)
        ax.set_title(args.title)
        ax.grid(True, which="both", alpha=0.3)
        ax.legend()
        fig.tight_layout()
        fig.savefig(args.out)
        return
    for curve in args.curves:
        label, sep, path = curve.partition("=")
        if not sep:
            sys.exit(f"expected LABEL=TRACE.csv, got {curve!r}")
        trace = read_trace(path)
        generations = sorted(trace)
        means = [sum(trace[g]) / len(trace[g]) for g in generations]
        lows = [min(trace[g]) for g in generations]
        highs = [max(trace[g]) for g in generations]
        trials = len(trace[generations[0]]) if generations else 0
        ax.plot(generations, means, label=f"{label} (mean of {trials} trials)")
        ax.fill_between(generations, lows, highs, alpha=0.15)
    if args.optimum:
        ax.axhline(args.optimum, color="black", linestyle="--", linewidth=1, label=f"optimum {args.optimum:g}")
    ax.set_xlabel("generation")
    ax.set_ylabel("best length of the generation")
    ax.set_title(args.title)
    ax.grid(True, alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(args.out)


if __name__ == "__main__":
    main()
