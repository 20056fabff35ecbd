#!/usr/bin/env python3
"""Summarises bench/server_load.sh's runs ("ENGINE|ROUTE|REQUESTS/S|P50|P99" lines, or
"ENGINE|WHAT||VALUE|" for figures that are not rates): a Markdown table of each route's median
over the rounds with the lowest and highest, then the ratios of runs taken side by side.

    server_load_table.py RUNS_FILE"""
import statistics
import sys
from collections import defaultdict


def main():
    rates = defaultdict(list)  # (engine, route) -> [(rps, p50, p99)] in the order run
    values = defaultdict(list)  # (engine, what) -> [value]
    order = []
    for line in open(sys.argv[1]):
        engine, route, rps, p50, p99 = (line.rstrip("\n").split("|") + [""] * 5)[:5]
        key = (engine, route)
        if key not in rates and key not in values:
            order.append(key)
        if rps:
            rates[key].append((float(rps), p50, p99))
        else:
            values[key].append(p50)

    print("| engine | route | requests/s, median | lowest–highest | p50 | p99 | runs |")
    print("|---|---|---:|---:|---:|---:|---:|")
    for key in order:
        if key in rates:
            runs = sorted(rates[key])
            rps, p50, p99 = runs[(len(runs) - 1) // 2]
            print(f"| {key[0]} | {key[1]} | {statistics.median(r[0] for r in runs):.0f} | "
                  f"{runs[0][0]:.0f}–{runs[-1][0]:.0f} | {p50} | {p99} | {len(runs)} |")
        else:
            shown = values[key]
            try:
                shown = [f"{statistics.median(float(v) for v in shown) * 1000:.1f} ms"]
            except ValueError:
                pass
            print(f"| {key[0]} | {key[1]} | | | {', '.join(shown)} | | |")

    def paired(a, b):
        """a/b of the runs taken side by side: median (lowest–highest)."""
        ratios = [x[0] / y[0] for x, y in zip(rates.get(a, []), rates.get(b, []))]
        if not ratios:
            return "n/a"
        return f"{statistics.median(ratios):.2f} ({min(ratios):.2f}–{max(ratios):.2f})"

    print()
    print("Ratios of runs taken side by side, median (lowest–highest):")
    for store in ("sqlite", "postgresql"):
        old, new = f"{store} old", f"{store} new"
        routes = ["/health", "/me/library", "POST /save", "GET /save", "/auth/login"]
        print(f"- {store}, new/old requests/s: " +
              ", ".join(f"{r} {paired((new, r), (old, r))}" for r in routes))
        for engine in (old, new):
            print(f"- {engine}: bare/health {paired((f'bare {store}', '/health'), (engine, '/health'))}, "
                  f"library floor/library {paired((engine, 'library floor'), (engine, '/me/library'))}, "
                  f"login/raw argon2id processes "
                  f"{paired((engine, '/auth/login'), (f'raw {store}', hash_route(rates)))}")


def hash_route(rates):
    return next((route for engine, route in rates if engine.startswith("raw ")), "")


if __name__ == "__main__":
    main()
