#!/usr/bin/env bash
# A fuzzing campaign: every target named, side by side, each with as many worker processes as
# given, for the same time; then a line per target with the inputs it ran and what it found.
#
#   fuzz/campaign.sh BUILD-DIR OUT-DIR SECONDS TARGET:SEEDS:WORKERS...
#
# BUILD-DIR is a -DVELMORA_FUZZ=ON build with fuzz_targets and fuzz_seeds built; OUT-DIR gets
# the seeds, a corpus and a log per target, and any crash input.
set -euo pipefail
build=$1 out=$2 seconds=$3
shift 3
mkdir -p "$out"
out=$(cd "$out" && pwd)
[ -d "$out/seeds" ] || "$build/fuzz/fuzz_seeds" "$out/seeds" >/dev/null
# The car set targets work in scratch folders; memory-backed ones spare the disk. The targets
# leave them behind when they end, so they get a folder of their own, removed at the end.
if scratch=$(mktemp -d /dev/shm/velmora-fuzz.XXXXXX 2>/dev/null); then
  export TMPDIR=$scratch
  trap 'rm -rf "$scratch"' EXIT
fi
pids=()
for entry in "$@"; do
  IFS=: read -r target seeds workers <<<"$entry"
  mkdir -p "$out/corpus-$target"
  "$build/fuzz/${target}_fuzz" -fork="$workers" -max_total_time="$seconds" -close_fd_mask=3 \
    -rss_limit_mb=4096 -artifact_prefix="$out/$target-" "$out/corpus-$target" \
    "$out/seeds/$seeds" >"$out/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
printf '%-14s %8s %12s %10s %s\n' target workers inputs per-second found
for entry in "$@"; do
  IFS=: read -r target seeds workers <<<"$entry"
  # Fork mode's status lines count every input of every worker.
  runs=$(grep -oE '^#[0-9]+' "$out/$target.log" | tail -1 | tr -d '#' || true)
  crashes=$(find "$out" -maxdepth 1 -name "$target-*" | wc -l)
  printf '%-14s %8s %12s %10s %s\n' "$target" "$workers" "${runs:-0}" \
    "$(( ${runs:-0} / seconds ))" "$crashes crash inputs"
done
exit $status
