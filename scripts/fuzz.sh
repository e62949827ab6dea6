#!/usr/bin/env bash
# Runs every fuzz target of a build configured with -DKORVAN_FUZZ=ON (clang) for a fixed number of
# inputs, starting from its seeds and with a fixed random seed, so that a run tries the same inputs
# every time:
#   bash scripts/fuzz.sh BUILD_DIR [RUNS]
# The test command runs a few thousand inputs per target: every target builds, links and survives
# its seeds. A longer search takes a larger RUNS, or libFuzzer's own options on one target.
# Seeds: the samples for the script targets, fuzz/seeds for the MQO reader, the outside files the
# reader tests keep (tests/data/outside), and the whole outside corpora (PNG, BMP, GIF, OBJ) when
# they lie beside the checkout. What a run finds new stays in a
# temporary folder; a failing input is left in BUILD_DIR/fuzz (crash-*, leak-*, timeout-*, oom-*).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
runs=${2:-3000}
corpora=../shared/corpora
found=$(mktemp -d)
trap 'rm -rf "$found"' EXIT

fuzz() {  # fuzz TARGET [OPTION...] [SEED_FOLDER...]; seed folders that are missing are left out
  local target=$1
  shift
  local args=()
  for a in "$@"; do
    if [[ $a == -* ]] || [ -d "$a" ]; then args+=("$a"); fi
  done
  mkdir -p "$found/$target"
  echo "--- $target: $runs inputs"
  "$build/fuzz/$target" -runs="$runs" -seed=1 -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/" "$found/$target" "${args[@]}" 2>"$found/$target.log" ||
    { tail -n 60 "$found/$target.log"; return 1; }
  grep -E '^stat::number_of_executed_units' "$found/$target.log" || true
}

fuzz settings_fuzz
fuzz vbs_fuzz -dict=fuzz/vbs.dict Samples
fuzz scene_roundtrip_fuzz -dict=fuzz/vbs.dict Samples
fuzz scene_run_fuzz -dict=fuzz/vbs.dict Samples
fuzz scene_edit_fuzz
outside=tests/data/outside
fuzz image_readers_fuzz "$outside/pngsuite" "$outside/bmpsuite" "$outside/giflib" "$corpora/img"
fuzz obj_reader_fuzz "$outside/tinyobjloader" "$corpora/obj"
fuzz mqo_reader_fuzz fuzz/seeds/mqo
fuzz model_postprocess_fuzz
