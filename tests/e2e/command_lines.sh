#!/usr/bin/env bash
# Every program answers --help and --version on standard output with status
# 0, and refuses a bad argument (even beside --help or --version, or an option
# given twice) with one line on standard error and status 2, before it looks
# for a window or a terminal.
#
#   command_lines.sh PROGRAM...
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
# Our own node of the kernel's always-full device (char 1:7), where we may make one.
mknod "$work/full" c 1 7 2>/dev/null || echo "no device node of our own here: the full-device cases are skipped"

for program in "$@"; do
  name=$(basename "$program")
  status=0
  "$program" --help >"$work/out" 2>"$work/err" || status=$?
  ((status == 0)) || fail "$name --help: status $status"
  grep -q "^usage: $name" "$work/out" || fail "$name --help: no usage line: $(head -n1 "$work/out")"
  grep -q -- --version "$work/out" || fail "$name --help does not mention --version"
  [[ ! -s "$work/err" ]] || fail "$name --help wrote to standard error: $(cat "$work/err")"

  status=0
  "$program" --version >"$work/out" 2>"$work/err" || status=$?
  ((status == 0)) || fail "$name --version: status $status"
  [[ "$(cat "$work/out")" =~ ^$name\ [0-9]+(\.[0-9]+)+$ ]] || fail "$name --version: '$(cat "$work/out")'"
  [[ ! -s "$work/err" ]] || fail "$name --version wrote to standard error"

  # A small stack (ulimit -s 500) takes the program's start: nothing large
  # sits on it.
  for asked in --help --version; do
    status=0
    (ulimit -s 500 && exec "$program" "$asked") >"$work/out" 2>"$work/err" || status=$?
    ((status == 0)) || fail "$name $asked with a 500 kB stack: status $status"
    [[ -s "$work/out" ]] || fail "$name $asked with a 500 kB stack wrote nothing"
  done

  # Help or version onto a full device: one line why, status 1.
  if [[ -c "$work/full" ]]; then
    for asked in --help --version; do
      status=0
      "$program" "$asked" >"$work/full" 2>"$work/err" || status=$?
      ((status == 1)) || fail "$name $asked onto a full device: status $status, not 1"
      [[ $(wc -l <"$work/err") == 1 ]] || fail "$name $asked onto a full device: '$(cat "$work/err")'"
      grep -qF "No space left on device" "$work/err" ||
        fail "$name $asked onto a full device does not say why: $(cat "$work/err")"
    done
  fi

  for bad in --bogus extra; do
    status=0
    # No terminal and a desktop that is not there: a program that looked for
    # either before reading its arguments would say so, with status 1.
    DISPLAY=:nowhere "$program" "$bad" </dev/null >"$work/out" 2>"$work/err" || status=$?
    ((status == 2)) || fail "$name $bad: status $status, not 2"
    [[ $(wc -l <"$work/err") == 1 ]] || fail "$name $bad: not one line: $(cat "$work/err")"
    grep -qF -- "'$bad'" "$work/err" || fail "$name $bad: the line does not name it: $(cat "$work/err")"
    [[ ! -s "$work/out" ]] || fail "$name $bad wrote to standard output"
  done
  # One rule for every program: each argument is read before --help or
  # --version is answered, options that cannot go together are refused
  # there too, and an option that is not repeatable is refused the second
  # time, as it would silently undo the first.
  repeated="" together=""
  case $name in
    ornament) repeated="--terminal --terminal" together="--terminal --scale 2 --help" ;;
    ornament-record) repeated="--aspect --aspect" together="--from 20s --help" ;;
    ornament-term) repeated="--graphics sixel --graphics kitty" ;;
  esac
  for line in "--version extra" "--help --bogus" "$repeated" "$together"; do
    [[ -n $line ]] || continue
    read -ra args <<<"$line"
    status=0
    DISPLAY=:nowhere "$program" "${args[@]}" </dev/null >"$work/out" 2>"$work/err" || status=$?
    ((status == 2)) || fail "$name $line: status $status, not 2"
    [[ $(wc -l <"$work/err") == 1 ]] || fail "$name $line: not one line: $(cat "$work/err")"
    [[ ! -s "$work/out" ]] || fail "$name $line wrote to standard output"
  done
  if [[ $name == ornament-term ]]; then
    status=0
    "$program" --graphics png </dev/null >"$work/out" 2>"$work/err" || status=$?
    ((status == 2)) || fail "$name --graphics png: status $status, not 2"
    grep -qF -- "'png'" "$work/err" || fail "$name --graphics png: the line does not name it"
  fi
  # The screensavers' options: a window id, a cycle in range, and none of
  # the window's own options beside them (--window-id beside --root is
  # XScreenSaver's preview, and wins).
  if [[ $name == ornament ]]; then
    for line in "--cycle 5" "--window-id zz" "--window-id 0" \
      "--root --scale 2" "--window-id 0x1 --fullscreen" "--root --terminal" "--root --cycle 0" \
      "--root --cycle 86401" "--root --root" "--screensaver --root" "--screensaver --window-id 0x1" \
      "--screensaver --fullscreen" "--screensaver --scale 2" "--screensaver --terminal" \
      "--screensaver --screensaver" "--screensaver --cycle 0"; do
      read -ra args <<<"$line"
      status=0
      DISPLAY=:nowhere "$program" "${args[@]}" </dev/null >"$work/out" 2>"$work/err" || status=$?
      ((status == 2)) || fail "$name $line: status $status, not 2"
      [[ $(wc -l <"$work/err") == 1 ]] || fail "$name $line: not one line: $(cat "$work/err")"
    done
  fi
  echo "ok: $name"
done
echo PASS
