#!/usr/bin/env bash
# Builds the benchmarks in Release in their own build tree, runs every one and
# prints one table of the pairs: each engine benchmark names its baseline in
# its label ("vs <name>[, goal <ratio>x]", Benchmarks/BenchmarkPair.h), and the
# ratio is engine time over baseline time measured in the same process.
#   BENCH_DIR (build-bench)  build tree
#   BENCH_FILTER (.)         regex of benchmark binaries to run (bench_<name>)
#   BENCH_REPS (3)           repetitions; the table shows the medians
#   JOBS (4)                 build jobs
# Numbers are noisy on a shared machine: compare the two sides of one row and
# repeat runs, never figures from different runs.
set -euo pipefail
cd "$(dirname "$0")/.."

BENCH_DIR=${BENCH_DIR:-build-bench}
BENCH_FILTER=${BENCH_FILTER:-.}
BENCH_REPS=${BENCH_REPS:-3}
JOBS=${JOBS:-4}

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BENCH_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEVLO_BUILD_TESTS=OFF \
  -DTEVLO_BUILD_BENCHMARKS=ON "${launcher[@]}" >/dev/null
mapfile -t targets < <(ninja -C "$BENCH_DIR" -t targets all | sed -n 's/^\(Benchmarks\/\)\{0,1\}\(bench_[A-Za-z0-9_]*\): .*/\2/p' | sort -u | grep -E "$BENCH_FILTER" || true)
if [ "${#targets[@]}" -eq 0 ]; then
  echo "no benchmark matches '$BENCH_FILTER'" >&2
  exit 1
fi
cmake --build "$BENCH_DIR" -j "$JOBS" --target "${targets[@]}"

results="$BENCH_DIR/bench-results"
rm -rf "$results"
mkdir -p "$results"
for target in "${targets[@]}"; do
  exe="$BENCH_DIR/Benchmarks/$target"
  echo "-- $target" >&2
  "$exe" --benchmark_repetitions="$BENCH_REPS" --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out_format=json --benchmark_out="$results/$target.json" >/dev/null
done

python3 - "$results" <<'PY'
import json, os, re, sys

folder = sys.argv[1]
rows = []
for name in sorted(os.listdir(folder)):
    with open(os.path.join(folder, name)) as f:
        data = json.load(f)
    medians = {}
    for b in data.get("benchmarks", []):
        if b.get("aggregate_name", "median") != "median":
            continue
        medians[b["run_name"]] = b
    for run, b in medians.items():
        label = b.get("label", "")
        m = re.search(r"vs (\S+?)(?:,|$)", label)
        if not m:
            continue
        base = medians.get(m.group(1))
        if base is None:
            # A baseline named without arguments: the run of the same
            # arguments (and timing) first, else its first run.
            suffix = run[len(run.split("/")[0]):]
            base = medians.get(m.group(1) + suffix)
        if base is None:
            base = next((v for k, v in medians.items() if k.startswith(m.group(1) + "/")), None)
        goal = re.search(r"goal ([0-9.]+)x", label)
        rows.append((name[:-5], run, b, m.group(1), base, float(goal.group(1)) if goal else None))

# Benchmarks of one thread compare processor time, which other work on a
# shared machine disturbs less; those that time several threads say so in
# their name (UseRealTime, UseManualTime) and compare wall time.
def ns(b):
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
    wall = "/real_time" in b["run_name"] or "/manual_time" in b["run_name"]
    return b["real_time" if wall else "cpu_time"] * scale

def text(t):
    for unit, size in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if t >= size:
            return "%.3g %s" % (t / size, unit)
    return "%.3g ns" % t

def per_item(b):
    # Over the same time as the row's own column (processor or wall time).
    ips = b.get("items_per_second")
    return text(1e9 / ips) if ips else ""

skip = {"real_time", "cpu_time", "iterations", "repetitions", "repetition_index", "threads",
        "items_per_second", "bytes_per_second", "family_index", "per_family_instance_index"}
header = ("binary", "hot path", "engine", "baseline", "ratio", "goal", "engine/item", "counters")
table = [header]
for binary, run, b, base_name, base, goal in rows:
    counters = ", ".join("%s=%.3g" % (k, v) for k, v in b.items()
                         if isinstance(v, (int, float)) and not isinstance(v, bool) and k not in skip)
    if base is None:
        table.append((binary, run, text(ns(b)), base_name + " missing", "", "", per_item(b), counters))
        continue
    ratio = ns(b) / ns(base)
    verdict = ""
    if goal is not None:
        verdict = ("<= %.3gx " % goal) + ("ok" if ratio <= goal else "MISSED")
    table.append((binary, run, text(ns(b)), text(ns(base)), "%.2fx" % ratio, verdict, per_item(b), counters))
widths = [max(len(r[i]) for r in table) for i in range(len(header))]
for i, r in enumerate(table):
    print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
    if i == 0:
        print("  ".join("-" * w for w in widths))
PY
