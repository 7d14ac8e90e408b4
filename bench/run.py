#!/usr/bin/env python3
"""Runs the benchmark programs of a build and prints the budget table.

    bench/run.py BUILD_DIR [--only bench_mission bench_render ...] [--table-only]

Every bench/*/bench_* program of the build runs once (its console table and its "ratio"
lines are shown as they come), writing JSON to BUILD_DIR/bench-results/. Then every row
file in bench/budget/ (in name order) is read and checked against those results; rows may
also measure with a command of their own (memory, start-up). See bench/README.md for the
row format. The exit status is 0 even when a row misses: the table says so.
"""

import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)


def run_benchmarks(build, only, results):
    os.makedirs(results, exist_ok=True)
    programs = sorted(glob.glob(os.path.join(build, "bench", "*", "bench_*")))
    programs = [p for p in programs if os.access(p, os.X_OK) and not p.endswith(".json")]
    for program in programs:
        name = os.path.basename(program)
        if only and name not in only:
            continue
        out = os.path.join(results, name + ".json")
        print(f"\n=== {name}", flush=True)
        status = subprocess.call(
            [program, f"--benchmark_out={out}", "--benchmark_out_format=json"], cwd=build
        )
        if status != 0:
            print(f"bench/run.py: {name} exited with status {status}", file=sys.stderr)


def load_results(results):
    cases = {}
    for path in glob.glob(os.path.join(results, "*.json")):
        name = os.path.splitext(os.path.basename(path))[0]
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError):
            continue
        for b in data.get("benchmarks", []):
            if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
                continue
            cases[(name, case_name(b["name"]))] = b
    return cases


def case_name(name):
    """A case's name without the run options the library appends to it."""
    return re.sub(r"/(iterations:\d+|manual_time|real_time|min_time:[\d.]+)", "", name)


UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


class Measures:
    def __init__(self, build, cases):
        self.build = build
        self.cases = cases
        self.commands = {}
        self.tmp = tempfile.mkdtemp(prefix="jw-bench-")

    def close(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def expand(self, word):
        return (
            word.replace("{build}", self.build).replace("{source}", SOURCE).replace("{tmp}", self.tmp)
        )

    def value(self, m):
        """The number a measure stands for, or None when it was not run."""
        if "constant" in m:
            return m["constant"]
        if "ratio" in m:
            slow, fast = (self.value(x) for x in m["ratio"])
            return slow / fast if slow is not None and fast else None
        if "difference" in m:
            a, b = (self.value(x) for x in m["difference"])
            return a - b if a is not None and b is not None else None
        if "command" in m:
            return self.command(m)
        b = self.cases.get((m["bench"], case_name(m["case"])))
        if b is None:
            return None
        field = m.get("field", "real_time")
        if field in ("real_time", "cpu_time"):
            # In the unit the measure asks for (default microseconds).
            seconds = b[field] * UNIT_SECONDS[b.get("time_unit", "ns")]
            return seconds / UNIT_SECONDS[m.get("time_unit", "us")]
        v = b.get(field)
        return None if v is None else v * m.get("scale", 1.0)

    def command(self, m):
        words = [self.expand(w) for w in m["command"]]
        env = {k: self.expand(v) for k, v in m.get("env", {}).items()}
        key = json.dumps([words, env], sort_keys=True)
        if key not in self.commands:
            self.commands[key] = self.run_command(words, env)
        got = self.commands[key]
        if got is None:
            return None
        read = m.get("read", "number")
        v = got.get(read)
        return None if v is None else v * m.get("scale", 1.0)

    def run_command(self, words, env=None):
        """Runs one measuring command: its peak resident memory, its wall time, the last
        number it printed and when it said its first frame was shown (each a reading a
        measure may take)."""
        start = time.monotonic()
        try:
            p = subprocess.Popen(words, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 text=True, errors="replace", env={**os.environ, **(env or {})})
        except OSError as e:
            print(f"bench/run.py: cannot run {words[0]}: {e}", file=sys.stderr)
            return None
        # Each line with the moment it came, counted from the launch.
        lines = []

        def read():
            for line in p.stdout:
                lines.append((time.monotonic() - start, line))

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        # Resident memory sampled while it runs: the last sample is what it holds at the
        # end of the run (unless the program says, below), the peak comes from the kernel.
        rss = None
        while True:
            pid, status, usage = os.wait4(p.pid, os.WNOHANG)
            if pid:
                break
            try:
                with open(f"/proc/{p.pid}/status") as f:
                    for line in f:
                        if line.startswith("VmRSS:"):
                            rss = int(line.split()[1]) / 1024.0
            except OSError:
                pass
            time.sleep(0.005)
        wall = time.monotonic() - start
        reader.join()
        out = "".join(line for _, line in lines)
        p.returncode = os.waitstatus_to_exitcode(status)
        if p.returncode != 0:
            print(f"bench/run.py: {' '.join(words)} exited with {p.returncode}:\n{out[-2000:]}",
                  file=sys.stderr)
            return None
        # The game logs its resident set just before it tears down; sampling alone can
        # land in the teardown of a short run and read low.
        reported = re.findall(r"resident memory at the end of the run: (\d+(?:\.\d+)?) MB", out)
        if reported:
            rss = float(reported[-1])
        numbers = re.findall(r"[-+]?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?", out)
        # The game says so once the first frame is on the screen (presented).
        shown = [t for t, line in lines if "first frame shown after" in line]
        return {
            "maxrss_mb": usage.ru_maxrss / 1024.0,
            "rss_mb": rss,
            "wall_s": wall,
            "number": float(numbers[-1]) if numbers else None,
            "first_frame_s": shown[0] if shown else None,
        }


def fmt(v):
    if v is None:
        return "not run"
    if abs(v) >= 100:
        return f"{v:,.0f}"
    if abs(v) >= 10:
        return f"{v:.1f}"
    return f"{v:.2f}"


def check_rows(measures):
    lines = []
    misses = 0
    for path in sorted(glob.glob(os.path.join(HERE, "budget", "*.json"))):
        with open(path) as f:
            row = json.load(f)
        first = True
        for check in row["checks"]:
            parts = [(p.get("label", ""), measures.value(p)) for p in check["figure"]]
            known = [v for _, v in parts if v is not None]
            limit_max, limit_min = check.get("max"), check.get("min")
            if not known:
                worst, verdict = None, "not run"
            else:
                worst = max(known) if limit_max is not None else min(known)
                ok = (limit_max is None or worst <= limit_max) and (
                    limit_min is None or worst >= limit_min)
                verdict = "ok" if ok else "MISS"
                if len(known) < len(parts):
                    verdict += " (partly run)"
                misses += not ok
            unit = check.get("unit", "")
            now = fmt(worst) + (" " + unit if unit and worst is not None else "")
            if len(parts) > 1:
                now += "  [" + ", ".join(f"{lbl} {fmt(v)}" for lbl, v in parts) + "]"
            beside = []
            for b in check.get("beside", []):
                v = measures.value(b)
                beside.append(f"{b.get('label', '')} {fmt(v)}{b.get('unit', '')}".strip())
            lines.append((
                row["what"] if first else "",
                row["today"] if first else "",
                check.get("label", ""),
                check["budget"],
                now,
                "; ".join(beside),
                verdict,
            ))
            first = False
    return lines, misses


def print_table(lines):
    head = ("what", "issue's figure", "check", "budget", "now", "same-run ratio / beside", "")
    print("\n| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))
    for line in lines:
        print("| " + " | ".join(line) + " |")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("build")
    ap.add_argument(
        "--only", nargs="*", action="extend", default=[], help="benchmark programs to run"
    )
    ap.add_argument("--table-only", action="store_true", help="reuse the last results")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    results = os.path.join(build, "bench-results")
    if not args.table_only:
        run_benchmarks(build, set(args.only), results)
    measures = Measures(build, load_results(results))
    try:
        lines, misses = check_rows(measures)
    finally:
        measures.close()
    print_table(lines)
    print(f"\n{misses} check(s) outside their budget" if misses else "\nevery check run is inside its budget")
    return 0


if __name__ == "__main__":
    sys.exit(main())
