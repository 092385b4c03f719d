# Shared by the player checks on the default data and its tours: source it
# with the check's arguments (<databuilder> <player> <work folder>), call
# run_tour, then one check per sequence of lines, then finish.

databuilder=$1
player=$2
work=$3
status=0
output=

# run_tour <databuilder flag> <frames>: writes the default data with the
# tour (none for an empty flag) into a fresh work folder and runs the player
# headless on it.
run_tour() {
  rm -rf "$work"
  mkdir -p "$work"
  "$databuilder" ${1:+"$1"} "$work/Data"
  output=$("$player" -bundle "$work" -batchmode -frames "$2" 2>&1)
}

# check <prefix> <expected lines> [sorted]: the player's lines that start
# with "<prefix>: ", the prefix taken off, in their order (or sorted), must
# be the expected lines.
check() {
  local prefix=$1
  local want=$2
  local got
  got=$(printf '%s\n' "$output" | grep -o "^$prefix: .*" | sed "s/^$prefix: //" || true)
  if [ "${3:-}" = sorted ]; then
    got=$(printf '%s\n' "$got" | sort)
  fi
  if [ "$got" != "$want" ]; then
    echo "--- $prefix lines:"
    printf '%s\n' "$got"
    echo "--- expected:"
    printf '%s\n' "$want"
    status=1
  fi
}

# finish [lines of output to show]: on a failure, the end of the player's
# output; exits with the checks' status.
finish() {
  if [ $status -ne 0 ]; then
    echo "=== player output"
    printf '%s\n' "$output" | tail -"${1:-60}"
  fi
  exit $status
}
