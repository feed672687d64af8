#!/usr/bin/env bash
# The recorder's whole headless run under valgrind's memcheck, writing its
# trace, pages, loop GIF and still: no invalid access, no use of
# uninitialised memory, no lost block.
#
#   record_memcheck.sh ORNAMENT_RECORD
set -euo pipefail
(($# == 1)) || { echo "usage: $0 ORNAMENT_RECORD" >&2; exit 2; }
record=$1
command -v valgrind >/dev/null || { echo "FAIL: valgrind is not installed" >&2; exit 1; }
# shellcheck source=e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# memcheck NAME ARGS...: one run of the recorder, writing into $work/NAME.
memcheck() {
  local name=$1 status=0
  shift
  # Still-reachable blocks are the libraries' own, made once at load (glib's
  # type system, pulled in with FFmpeg's): only lost blocks count as leaks.
  valgrind -q --error-exitcode=99 --leak-check=full \
    --errors-for-leak-kinds=definite,indirect,possible \
    --log-file="$work/$name.valgrind" "$record" "$@" \
    --trace "$work/$name.trace" --pages "$work/$name.pages" \
    --gif "$work/$name.gif" --still "$work/$name.png" || status=$?
  ((status != 99)) || fail "$name: memcheck reports: $(cat "$work/$name.valgrind")"
  ((status == 0)) || fail "$name: exit status $status"
  local output
  for output in "$name.trace" "$name.pages/page7.png" "$name.gif" "$name.png"; do
    [[ -s "$work/$output" ]] || fail "$name: $output missing"
  done
  echo "$name: no memcheck report"
}

# The whole drawing and one playback cycle, then one cut short by Enter with
# the speed changed and ended by Esc.
memcheck whole
memcheck keys --key '#100:enter' --key '#103:left' --key '#105:right' --key '#120:esc'
echo "PASS"
