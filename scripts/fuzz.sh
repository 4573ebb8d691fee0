#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them.
#
#   fuzz.sh [SECONDS]                      short run per target (default 20 s),
#                                          starting from the kept corpus
#   fuzz.sh --campaign MINUTES [TARGET...] long run per target (all by
#                                          default), merged into the kept corpus
#
# The kept corpus fuzz/corpus/<target>/ changes only in a campaign: a short
# run works on a copy in build/, so every run replays what was found before.
# A campaign merges (-merge=1) the old corpus and everything it found into a
# fresh minimal corpus that replaces the kept one, and prints the executions
# of the run and the coverage of the new corpus. Targets run one at a time.
set -euo pipefail
cd "$(dirname "$0")/.."

campaign=0
if [ "${1:-}" = "--campaign" ]; then
  campaign=1
  minutes="${2:?--campaign needs a number of minutes}"
  shift 2
  seconds=$((minutes * 60))
else
  seconds="${1:-20}"
  shift $(($# > 0 ? 1 : 0))
fi

./scripts/build.sh fuzz
out=build/fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for target in "$out"/fuzz/fuzz_*; do
    [ -x "$target" ] && targets+=("$(basename "$target")")
  done
fi

# libFuzzer's closing statistics of a log: executions, then "cov ft".
executions() { sed -n 's/^stat::number_of_executed_units: *//p' "$1" | tail -n 1; }
coverage() { grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' "$1" | tail -n 1 | sed -E 's/.*cov: ([0-9]+) ft: ([0-9]+).*/\1 \2/'; }

mkdir -p "$out/artifacts"
for name in "${targets[@]}"; do
  target="$out/fuzz/$name"
  [ -x "$target" ] || { echo "no fuzz target $name" >&2; exit 1; }
  kept="fuzz/corpus/$name"
  inputs=()
  [ -d "fuzz/seeds/$name" ] && inputs+=("fuzz/seeds/$name")
  options=(-rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/artifacts/$name-")
  [ -f "fuzz/dictionaries/$name.dict" ] && options+=(-dict="fuzz/dictionaries/$name.dict")
  log="$out/$name.log"

  if [ "$campaign" -eq 0 ]; then
    work="$out/corpus/$name"
    mkdir -p "$work"
    [ -d "$kept" ] && cp -r "$kept/." "$work/"
    echo "fuzzing $name for ${seconds}s"
    "$target" "${options[@]}" -max_total_time="$seconds" "$work" "${inputs[@]}" >"$log" 2>&1 \
      || { tail -n 40 "$log"; exit 1; }
    continue
  fi

  work="$out/campaign/$name"
  rm -rf "$work" "$kept.merged"
  mkdir -p "$work" "$kept" "$kept.merged"
  echo "campaign: $name for ${minutes} min"
  "$target" "${options[@]}" -max_total_time="$seconds" "$work" "$kept" "${inputs[@]}" >"$log" 2>&1 \
    || { tail -n 40 "$log"; exit 1; }
  "$target" -merge=1 "$kept.merged" "$kept" "$work" "${inputs[@]}" >"$out/$name.merge.log" 2>&1 \
    || { tail -n 40 "$out/$name.merge.log"; exit 1; }
  rm -rf "$kept"
  mv "$kept.merged" "$kept"
  "$target" -runs=0 "$kept" >"$out/$name.replay.log" 2>&1 || { tail -n 40 "$out/$name.replay.log"; exit 1; }
  read -r cov ft <<<"$(coverage "$out/$name.replay.log")"
  printf '%s: %s executions; kept corpus: cov %s ft %s, %s files, %s bytes\n' "$name" "$(executions "$log")" \
    "$cov" "$ft" "$(find "$kept" -type f | wc -l)" "$(find "$kept" -type f -printf '%s\n' | awk '{n += $1} END {print n + 0}')"
done
