#!/usr/bin/env bash
# tools/mutate.sh <count> [jobs]
# Runs mutated copies of every file of the default Data folder and of the
# dice game's Data folder (both written by the data builder) through the
# release player in batch mode, one mutated file per run, <count> copies of
# each file, <jobs> runs at a time (default 2). A run that ends by a signal
# or does not end in time is a finding: its mutated file is kept under
# $MUTATE_WORK/findings with the command that reproduces it. A clean exit,
# including the player's status 1 for a start-up the damage stops, passes.
# Ends with one line per data set and the totals; fails when anything was
# found.
#
# BUILD_DIR (default build) holds the player and data builder;
# MUTATE_WORK (default $BUILD_DIR/mutate) the data, the workers' copies and
# the findings; MUTATE_SEED (default 1) makes the mutations repeatable;
# MUTATE_TIMEOUT (default 60 s) is the time after which a run is a hang.
# Frames: 3 for the default data, 240 for the game.
set -uo pipefail
cd "$(dirname "$0")/.."

count=${1:?usage: tools/mutate.sh <count> [jobs]}
jobs=${2:-2}
case "$count$jobs" in *[!0-9]*) echo "tools/mutate.sh: count and jobs are whole numbers" >&2; exit 2 ;; esac
BUILD_DIR=${BUILD_DIR:-build}
work=${MUTATE_WORK:-"$BUILD_DIR/mutate"}
seed=${MUTATE_SEED:-1}
limit=${MUTATE_TIMEOUT:-60}
databuilder="$BUILD_DIR/Tools/DataBuilder/databuilder"
player="$BUILD_DIR/Classes/player"
for tool in "$databuilder" "$player"; do
  [ -x "$tool" ] || { echo "tools/mutate.sh: $tool is not built" >&2; exit 2; }
done

rm -rf "$work/data" "$work/workers"
mkdir -p "$work/data" "$work/workers" "$work/findings"
"$databuilder" "$work/data/default/Data" >/dev/null || exit 1
"$databuilder" -game "$work/data/game/Data" >/dev/null || exit 1

# mutate <source> <target> <number>: the number picks the kind and, with the
# seed, where and what: truncation, flipped bytes, a 32-bit field set to an
# extreme, or inserted bytes.
mutate() {
  python3 - "$1" "$2" "$3" "$seed" <<'PY'
import random, struct, sys
source, target, number, seed = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
data = bytearray(open(source, 'rb').read())
rng = random.Random(seed * 1000003 + number * 7919 + sum(map(ord, source)))
kind = number % 4
if not data:
    data = bytearray(rng.randbytes(rng.randint(1, 64)))
elif kind == 0:
    del data[rng.randrange(len(data)):]
elif kind == 1:
    for _ in range(rng.randint(1, 8)):
        data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
elif kind == 2:
    for _ in range(rng.randint(1, 3)):
        at = rng.randrange(max(1, len(data) - 3)) & ~3
        value = rng.choice([0, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x7FFFFFFE, 0x10000000])
        data[at:at + 4] = struct.pack('<I', value)[:len(data[at:at + 4])]
else:
    at = rng.randrange(len(data) + 1)
    data[at:at] = rng.randbytes(rng.choice([1, 3, 4, 16, 255]))
open(target, 'wb').write(bytes(data))
PY
}

# run_one <worker> <set> <file> <number>: one mutated copy in the worker's
# own copy of the set; prints "ok", "signal N" or "hang".
run_one() {
  local worker=$1 set=$2 file=$3 number=$4
  local bundle="$work/workers/$worker/$set" frames=3 code
  [ "$set" = game ] && frames=240
  mutate "$work/data/$set/Data/$file" "$bundle/Data/$file" "$number"
  rm -rf "$work/workers/$worker/home"
  timeout -k 5 "$limit" "$player" -bundle "$bundle" -batchmode -nosound -frames "$frames" \
    -data-home "$work/workers/$worker/home" >"$work/workers/$worker/log" 2>&1
  code=$?
  if [ $code -eq 124 ] || [ $code -eq 137 ]; then
    echo hang
  elif [ $code -gt 128 ]; then
    echo "signal $((code - 128))"
  else
    echo ok
  fi
  if [ $code -eq 124 ] || [ $code -eq 137 ] || [ $code -gt 128 ]; then
    local name="$set-${file//\//_}-$number"
    cp "$bundle/Data/$file" "$work/findings/$name"
    cp "$work/workers/$worker/log" "$work/findings/$name.log"
    echo "MUTATE_SEED=$seed: tools/mutate.sh reproduces it as $set/$file copy $number (exit $code)" >"$work/findings/$name.txt"
  fi
  cp "$work/data/$set/Data/$file" "$bundle/Data/$file"
}

# worker <index>: every run whose position modulo the job count is its own.
worker() {
  local index=$1 position=0 set file number result
  for set in default game; do
    mkdir -p "$work/workers/$index"
    cp -r "$work/data/$set" "$work/workers/$index/$set"
  done
  while read -r set file; do
    for ((number = 1; number <= count; ++number)); do
      if [ $((position % jobs)) -eq "$index" ]; then
        result=$(run_one "$index" "$set" "$file" "$number")
        echo "$set $file $number $result" >>"$work/workers/$index.results"
      fi
      position=$((position + 1))
    done
  done <"$work/files"
}

: >"$work/files"
for set in default game; do
  (cd "$work/data/$set/Data" && find . -type f | sed 's|^\./||' | sort) | sed "s|^|$set |" >>"$work/files"
done
rm -f "$work"/workers/*.results
start=$(date +%s)
for ((index = 0; index < jobs; ++index)); do
  worker "$index" &
done
wait
seconds=$(( $(date +%s) - start ))

cat "$work"/workers/*.results >"$work/results"
found=0
for set in default game; do
  files=$(grep -c "^$set " "$work/files")
  runs=$(grep -c "^$set " "$work/results")
  signals=$(grep "^$set " "$work/results" | grep -c " signal ")
  hangs=$(grep "^$set " "$work/results" | grep -c " hang$")
  echo "$set: $files files, $count copies each, $runs runs: $signals signals, $hangs hangs"
  found=$((found + signals + hangs))
done
grep -E " (signal [0-9]+|hang)$" "$work/results" || true
echo "$(wc -l <"$work/results") runs in ${seconds} s at $jobs at a time; findings in $work/findings"
[ "$found" -eq 0 ]
