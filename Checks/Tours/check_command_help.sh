#!/usr/bin/env bash
# check_command_help.sh <databuilder> <player> <work folder>
# A newcomer's first commands: -h and --help print each tool's usage with
# status 0 and write nothing; an unknown option gives the usage and status 2
# and writes nothing either.
set -uo pipefail
databuilder=$1
player=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
failures=0
check() { # <want status> <text the output must hold> <command...>
  local want=$1 text=$2 status=0 output
  shift 2
  output=$("$@" 2>&1) || status=$?
  if [ "$status" -ne "$want" ]; then
    echo "FAIL $(basename "$1") ${*:2}: status $status, expected $want"
    printf '%s\n' "$output" | head -5
    failures=$((failures + 1))
  elif ! printf '%s\n' "$output" | grep -qF -- "$text"; then
    echo "FAIL $(basename "$1") ${*:2}: the output does not say \"$text\""
    printf '%s\n' "$output" | head -5
    failures=$((failures + 1))
  elif [ -n "$(ls -A .)" ]; then
    echo "FAIL $(basename "$1") ${*:2}: it wrote $(ls -A . | tr '\n' ' ')"
    failures=$((failures + 1))
    rm -rf ./* ./.[!.]* 2>/dev/null
  else
    echo "ok   $(basename "$1") ${*:2}"
  fi
}
check 0 "-webTour <base URL>" "$databuilder" --help
check 0 "usage: databuilder" "$databuilder" -h
check 2 "unknown option '-nosuchoption'" "$databuilder" -nosuchoption Data
check 2 "usage: databuilder" "$databuilder" -nosuchoption Data
check 2 "no folder given" "$databuilder" -apiTour
check 2 "-targetIOSGraphics takes -1 to 4" "$databuilder" -targetIOSGraphics 9 Data
check 0 "-bundle <folder>" "$player" --help
check 0 "usage: player" "$player" -h
check 0 "the screen's size: the headless screen, or the window" "$player" -h
check 0 "usage: player" "$player" -frames 3 --help
test "$failures" -eq 0
