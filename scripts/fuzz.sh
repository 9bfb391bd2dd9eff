#!/usr/bin/env bash
# Runs every libFuzzer target briefly (`make fuzz` builds them first with the
# `fuzz` preset). FUZZ_SECONDS sets the time per target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"
for target in safedata_fuzz png_fuzz version_reply_fuzz plist_fuzz store_schema_fuzz; do
  bin="build-fuzz/fuzz/$target"
  if [ ! -x "$bin" ]; then
    echo "zubzubs: $bin is missing; build it with: cmake --preset fuzz && cmake --build --preset fuzz" >&2
    exit 1
  fi
  corpus="build-fuzz/corpus/$target"
  mkdir -p "$corpus"
  echo "zubzubs: fuzzing $target for ${seconds}s (corpus in $corpus)"
  "$bin" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="build-fuzz/" "$corpus" "fuzz/seeds/$target"
done
