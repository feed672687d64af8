# What every end-to-end test shares (sourced, not run; by window_helpers.sh
# and terminal_lib.sh): a work folder removed at exit after whatever the test
# asked to stop first, one dialect for steps, passes and failures, and
# waiting for a condition instead of sleeping.
#
# The sourcing script runs with `set -euo pipefail`.

work=$(mktemp -d)
stop_at_exit=() # commands run at exit, the last asked for first
at_exit() { stop_at_exit+=("$*"); }
cleanup() {
  local i
  for ((i = ${#stop_at_exit[@]} - 1; i >= 0; i--)); do eval "${stop_at_exit[i]}" || true; done
  # A process that ended with the test may still be closing its files there.
  local try
  for ((try = 0; try < 50; try++)); do rm -rf "$work" 2>/dev/null && return; sleep 0.1; done
  rm -rf "$work"
}
trap cleanup EXIT

step() { echo "-- $*"; }
pass() { echo "ok: $*"; }
# A test may define failure_details to show what it kept (a program's
# standard error, say) beside the one line.
fail() {
  echo "FAIL: $*" >&2
  if declare -F failure_details >/dev/null; then failure_details >&2; fi
  exit 1
}

# eventually SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds,
# and shows what it said last; fails, showing that, once SECONDS have passed.
# The deadlines are generous: on a busy machine a screenshot alone can take a
# good part of a second.
eventually() {
  local limit=$1 deadline said="$work/last-try.$BASHPID"
  shift
  deadline=$((SECONDS + limit))
  until "$@" >"$said" 2>&1; do
    ((SECONDS < deadline)) || { cat "$said" >&2; return 1; }
    sleep 0.1
  done
  cat "$said"
}

# A process that has ended but was not yet waited for still answers kill -0.
alive() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [[ "$state" != Z* ]]
}
