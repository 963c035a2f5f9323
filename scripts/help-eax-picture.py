#!/usr/bin/python3
"""Draws the help's EAX example (parents, an AB-cycle, the intermediate, the child); needs python3-matplotlib.

Usage: scripts/help-eax-picture.py [OUT.png]
"""
import sys

import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
P = {1: (0, 0), 2: (1, 0), 3: (2, 0), 4: (3, 0), 5: (3, 1), 6: (2, 1), 7: (1, 1.5), 8: (0, 1)}
def ring(t): return [(t[i], t[(i + 1) % len(t)]) for i in range(len(t))]
A = ring([1, 2, 3, 4, 5, 6, 8, 7])
B = ring([1, 2, 3, 4, 6, 7, 8, 5])
cycleA = [(1, 7), (6, 5)]
cycleB = [(7, 6), (5, 1)]
inter = [(1, 2), (2, 3), (3, 4), (4, 5), (5, 1), (6, 7), (7, 8), (8, 6)]
child = ring([1, 2, 3, 4, 5, 6, 7, 8])
fig, axes = plt.subplots(1, 4, figsize=(8.8, 2.3), dpi=100)
def draw(ax, title, layers):
    for edges, style in layers:
        for a, b in edges:
            ax.plot([P[a][0], P[b][0]], [P[a][1], P[b][1]], **style)
    for c, (x, y) in P.items():
        ax.plot(x, y, "o", color="white", markeredgecolor="black", markersize=15, zorder=3)
        ax.text(x, y, str(c), ha="center", va="center", fontsize=9, zorder=4)
    ax.set_title(title, fontsize=9)
    ax.set_xlim(-0.5, 3.5); ax.set_ylim(-0.4, 1.9); ax.set_aspect("equal"); ax.axis("off")
blue = dict(color="#1f5fbf", lw=2.5)
red = dict(color="#d04020", lw=2, ls="--")
draw(axes[0], "A (solid) and B (dashed)", [(A, blue), (B, red)])
draw(axes[1], "AB-cycle 1-7-6-5-1", [(cycleA, blue), (cycleB, red)])
draw(axes[2], "intermediate: two subtours", [(inter, dict(color="#555555", lw=2))])
draw(axes[3], "child after the merge: 8.236", [(child, dict(color="#208040", lw=2.5))])
fig.tight_layout()
fig.savefig(sys.argv[1] if len(sys.argv) > 1 else "help/images/eax-example.png")
