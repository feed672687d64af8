#!/usr/bin/env bash
# Measures the CPU that the whole drawing (16,911 frames, 40.26 s of the
# program's time) costs in WebAssembly, beside the same drawing in the native
# build: the recorder of each runs it on its virtual clock, writing nothing.
# The wasm figure is node's CPU for the drawing less node's CPU for a run that
# stops at once (start-up and compiling the module). Best of RUNS runs.
#
#   bench/measure_wasm_drawing_cpu.sh [RUNS]   (default 5; build/ and build-web/ built)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
native=build/apps/ornament-record
wasm=build-web/apps/ornament-record.js
for program in "$native" "$wasm"; do
  [[ -f "$program" ]] || { echo "no $program: build it first (scripts/build, scripts/web-build)" >&2; exit 1; }
done

# cpu_seconds COMMAND...: the best user + system time of the command, in seconds.
cpu_seconds() {
  python3 - "$runs" "$@" <<'PY'
import resource, subprocess, sys
runs, command = int(sys.argv[1]), sys.argv[2:]
best = None
for _ in range(runs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    best = cpu if best is None else min(best, cpu)
print(f"{best:.3f}")
PY
}

drawing=40.27s
native_cpu=$(cpu_seconds "$native" --until "$drawing")
wasm_cpu=$(cpu_seconds node "$wasm" --until "$drawing")
node_start=$(cpu_seconds node "$wasm" --until 0s)
python3 - "$native_cpu" "$wasm_cpu" "$node_start" <<'PY'
import sys
native, wasm, start = map(float, sys.argv[1:])
print(f"the whole drawing, CPU seconds (best of runs):")
print(f"  native            {native:.3f} s")
print(f"  wasm under node   {wasm - start:.3f} s  ({wasm:.3f} s less {start:.3f} s of node's start-up)")
print(f"  wasm / native     {(wasm - start) / native:.1f} x")
PY
