#!/usr/bin/env bash
# Another build of the recorder must write byte for byte the trace of the
# native recorder for the same key script: the one built to WebAssembly and
# run under node, the aarch64 one under qemu, one whose long double is a
# double (scripts/exactness). Their Extended is the software type, their
# sines the table of the native library's, so the traces agree by
# construction; this shows it.
#
# Usage: trace_matches_native.sh NATIVE_RECORDER WASM_RECORDER_JS
#        trace_matches_native.sh NATIVE_RECORDER COMMAND...   (e.g. qemu-aarch64 -L ... RECORDER)
set -euo pipefail
(($# >= 2)) || { echo "usage: $0 NATIVE_RECORDER (WASM_RECORDER_JS | COMMAND...)" >&2; exit 2; }
native=$(realpath "$1")
shift
if (($# == 1)) && [[ "$1" == *.js ]]; then
  other=(node "$(realpath "$1")")
else
  other=("$@")
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name | recorder arguments
scripts=(
  "full run|"
  "Enter at the first poll|--key #1:enter --until 3s"
  "Enter early, Esc in the first cycle|--key 1.5s:enter --key 1.6s:esc --until 10s"
  "keys ignored while drawing|--key 2s:esc --key 2.1s:left --key 2.2s:K --key 3s:right --until 5s"
  "speed keys in playback|--key 41s:right --key 41.5s:right --key 42s:right --key 42.5s:right --key 43s:right --key 44s:left --key 44.1s:left --until 50s"
  "letters K and M are no arrows|--key 41s:K --key 41.2s:M --key 41.4s:k --until 43s"
  "Enter twice ends playback|--key 41s:enter --key 41s:enter --until 60s"
  "type-ahead beyond the buffer|$(for i in $(seq 1 20); do printf -- '--key #300:left '; done)--until 42s"
  "long run, slow playback|--key 10s:enter $(for i in $(seq 1 12); do printf -- '--key 10.5s:left --key 10.5s:x '; done)--until 3600s"
  "pauses beyond 2^24 steps|--key #2:enter $(for i in $(seq 1 22); do printf -- '--key #%d:left ' $((2 * i + 3)); done)--until 200000s"
)

# And ORNAMENT_RANDOM_SCRIPTS random ones (default none): Enter, Esc, the
# arrows and a letter at random moments, from a seed that is printed and
# that ORNAMENT_TRACE_SEED replays.
random_scripts=${ORNAMENT_RANDOM_SCRIPTS:-0}
if ((random_scripts > 0)); then
  seed=${ORNAMENT_TRACE_SEED:-$RANDOM$RANDOM}
  echo "random key scripts from seed $seed (ORNAMENT_TRACE_SEED=$seed replays them)"
  while IFS= read -r line; do scripts+=("$line"); done < <(awk -v n="$random_scripts" -v seed="$seed" '
    BEGIN {
      srand(seed)
      split("enter esc left right K x", names, " ")
      for (i = 1; i <= n; i++) {
        line = "random " i "|"
        for (k = int(rand() * 8) + 1; k > 0; k--)
          line = line sprintf("--key %.2fs:%s ", rand() * 60, names[int(rand() * 6) + 1])
        print line sprintf("--until %ds", 30 + int(rand() * 50))
      }
    }')
fi

failures=0
for entry in "${scripts[@]}"; do
  name=${entry%%|*}
  read -ra args <<<"${entry#*|}"
  native_status=0 wasm_status=0
  "$native" "${args[@]}" --trace "$work/native.trace" || native_status=$?
  "${other[@]}" "${args[@]}" --trace "$work/wasm.trace" || wasm_status=$?
  if ((native_status != 0 || wasm_status != 0)); then
    echo "FAIL: $name: exit status native $native_status, other $wasm_status"
    ((++failures))
  elif ! cmp "$work/native.trace" "$work/wasm.trace"; then
    echo "FAIL: $name: the traces differ"
    ((++failures))
  else
    echo "ok: $name ($(wc -l <"$work/native.trace") lines)"
  fi
done
((failures == 0)) || { echo "$failures of ${#scripts[@]} key scripts differ"; exit 1; }
echo "PASS: ${#scripts[@]} key scripts, traces identical"
