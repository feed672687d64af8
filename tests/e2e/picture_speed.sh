# shellcheck shell=bash
# Shared by the first-press tests of the window and the terminal (sourced, not
# run): how fast a playing picture changes, judged from snapshots. Each test
# names the command that prints one snapshot of its picture; the sourcing
# script defines `fail`.

# changes_within SECONDS SNAPSHOT...: how often the picture changed, taken as
# often as SNAPSHOT allows for SECONDS. A busy machine can only miss changes.
changes_within() {
  local seconds=$1 until last="" now changes=0
  shift
  until=$(($(date +%s%3N) + seconds * 1000))
  while (($(date +%s%3N) < until)); do
    now=$("$@" | md5sum)
    [[ -n $last && $now != "$last" ]] && changes=$((changes + 1))
    last=$now
    sleep 0.02
  done
  echo "$changes"
}

# slows_to NAME MOST SNAPSHOT...: the picture comes to change at most MOST
# times in 4 s, within 40 s. Each arrow doubles a page's time: three make it
# 8/30 s, four 16/30 s. The arrows are read one a cycle, later on a busy
# machine, so windows of 4 s are judged until one holds; had an arrow been
# lost, twice as many changes would show in every one.
slows_to() {
  local name=$1 most=$2 changes attempt
  shift 2
  for ((attempt = 1; attempt <= 10; attempt++)); do
    changes=$(changes_within 4 "$@")
    if ((changes <= most)); then
      echo "ok: $name: $changes changes of the picture in 4 s (at most $most)"
      return
    fi
  done
  fail "$name: $changes changes of the picture in 4 s, not at most $most"
}
