#!/usr/bin/env bash
# The soak: the player bot plays for hours of virtual time in the sanitizer
# build (AddressSanitizer + UndefinedBehaviorSanitizer), several seeds at
# once. Every SOAK_EVERY minutes it notes the engine's object counts (from
# `dump state`) and the process's resident memory; at the end it prints them
# per seed with the sanitizer findings, and fails when there are any or a
# game did not live to the end. `make soak` builds the binary first.
#
#   SOAK_MINUTES  virtual minutes per seed (default 600: ten hours)
#   SOAK_EVERY    minutes between samples (default 60)
#   SOAK_SEEDS    the seeds, played in parallel (default "1 2 3 4")
#   SOAK_BIN      the game binary (default build-asan/zubzubs)
#   SOAK_DIR      where logs and reports go (default build-asan/soak)
set -uo pipefail
cd "$(dirname "$0")/.."
minutes="${SOAK_MINUTES:-600}"
every="${SOAK_EVERY:-60}"
seeds="${SOAK_SEEDS:-1 2 3 4}"
bin="${SOAK_BIN:-build-asan/zubzubs}"
out="${SOAK_DIR:-build-asan/soak}"

if [ ! -x "$bin" ]; then
  echo "zubzubs soak: $bin is missing; build it with: make soak (or cmake --preset asan && cmake --build --preset asan)" >&2
  exit 2
fi
if ! [[ "$minutes" =~ ^[0-9]+$ && "$every" =~ ^[0-9]+$ && "$every" -gt 0 && "$every" -le 60 ]]; then
  echo "zubzubs soak: SOAK_MINUTES must be a whole number and SOAK_EVERY one from 1 to 60" >&2
  exit 2
fi
rm -rf "$out"
mkdir -p "$out"
samples=$(( (minutes + every - 1) / every ))

# A JSON number field of a one-line answer: field NAME LINE
field() { sed -nE "s/.*\"$1\":(-?[0-9]+).*/\1/p" <<<"$2" | head -n 1; }
text_field() { sed -nE "s/.*\"$1\":\"([^\"]*)\".*/\1/p" <<<"$2" | head -n 1; }

# Plays one seed; writes its samples to $out/seed-N.tsv and its fate to $out/seed-N.end.
soak_one() {
  local seed="$1" table="$out/seed-$1.tsv" data="$out/data-$1"
  mkdir -p "$data"
  # stdbuf preloads its own library ahead of the sanitizer runtime; that is harmless here.
  export ASAN_OPTIONS="detect_leaks=1:log_path=$out/sanitizer-$seed:quarantine_size_mb=64:verify_asan_link_order=0"
  export UBSAN_OPTIONS="print_stacktrace=1:log_path=$out/sanitizer-$seed"
  # Answers must reach us line by line: a pipe would otherwise hold them back.
  coproc stdbuf -oL "$bin" --autoplay --minutes 0 --data-dir "$data" --script /dev/stdin 2>"$out/game-$seed.log"
  local pid=$COPROC_PID in=${COPROC[1]} from=${COPROC[0]} line
  ask() {
    echo "$1" >&"$in" || return 1
    IFS= read -r -t 3600 line <&"$from" || return 1
  }
  printf 'minute\tscreen\trss_kb\tobjects\ttimers\ttweens\tticks\tevents\tlifecycle\tkeys\tcaptures\n' >"$table"
  if ! ask "seed $seed" || ! ask "start"; then
    echo "died at start" >"$out/seed-$seed.end"
    return
  fi
  local done=0 step
  while [ "$done" -lt "$minutes" ]; do
    step=$(( minutes - done < every ? minutes - done : every ))
    if ! ask "wait $(( step * 60000 ))"; then
      echo "died after minute $done" >"$out/seed-$seed.end"
      return
    fi
    done=$(( done + step ))
    # The headless records of logs and sounds grow until read: read them, as a test would.
    if ! ask "dump log" || ! ask "dump audio"; then
      echo "died after minute $done" >"$out/seed-$seed.end"
      return
    fi
    local rss
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
    ask "dump state" || { echo "died after minute $done" >"$out/seed-$seed.end"; return; }
    printf '%s\t%s\t%s' "$done" "$(text_field screen "$line")" "${rss:-?}" >>"$table"
    for f in objects timers tweens ticks events lifecycle keys captures; do
      printf '\t%s' "$(field "$f" "$line")" >>"$table"
    done
    printf '\n' >>"$table"
  done
  ask "quit"
  exec {in}>&-
  wait "$pid" 2>/dev/null
  echo "lived to minute $minutes (exit $?)" >"$out/seed-$seed.end"
}

echo "zubzubs soak: $minutes virtual minutes per seed, seeds: $seeds; reports in $out"
for seed in $seeds; do
  soak_one "$seed" &
done
wait

status=0
for seed in $seeds; do
  echo
  echo "== seed $seed: $(cat "$out/seed-$seed.end" 2>/dev/null || echo 'no result')"
  column -t -s $'\t' "$out/seed-$seed.tsv" 2>/dev/null || cat "$out/seed-$seed.tsv"
  grep -q "^lived to minute $minutes" "$out/seed-$seed.end" 2>/dev/null || status=1
  rows=$(( $(wc -l <"$out/seed-$seed.tsv") - 1 ))
  [ "$rows" -eq "$samples" ] || status=1
  # Counts that only ever grow from the first sample to the last are worth a look.
  awk -F'\t' 'NR == 2 { for (i = 4; i <= NF; i++) first[i] = $i }
              NR > 1 { for (i = 4; i <= NF; i++) last[i] = $i; n = NR }
              END { if (n > 2) for (i = 4; i <= NF; i++) if (last[i] > 2 * first[i] + 100)
                      printf "   growing: column %d from %s to %s\n", i, first[i], last[i] }' "$out/seed-$seed.tsv"
done

findings=$(cat "$out"/sanitizer-* 2>/dev/null | grep -cE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:")
echo
echo "zubzubs soak: sanitizer findings: $findings"
if [ "$findings" -gt 0 ]; then
  echo "zubzubs soak: see $out/sanitizer-*" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "zubzubs soak: every seed lived to the end, no findings"
exit "$status"
