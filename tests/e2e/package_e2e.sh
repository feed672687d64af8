#!/usr/bin/env bash
# The install target and the Debian package: `cmake --install` puts the three
# programs, the recorder's video module and their man pages under a prefix;
# `cpack -G DEB` builds two packages with their dependencies, ornament and
# ornament-video (the module alone, on FFmpeg), which are unpacked into a
# scratch root (dpkg -x) and run from there, and checked by lintian.
#
#   package_e2e.sh BUILD-DIR
set -euo pipefail
(($# == 1)) || { echo "usage: $0 BUILD-DIR" >&2; exit 2; }
build=$(realpath "$1")
# shellcheck source=e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
programs=(ornament ornament-term ornament-record)

# A man page that man can read and that says what --help says.
check_page() {
  local page=$1 program=$2
  [[ -s "$page" ]] || fail "no man page $page"
  MANWIDTH=100 man -l -P cat "$page" >"$work/page.txt" 2>"$work/page.err" ||
    fail "man -l $page: $(cat "$work/page.err")"
  grep -q "^NAME" "$work/page.txt" || fail "$page: no NAME section"
  grep -q "^DESCRIPTION" "$work/page.txt" || fail "$page: no DESCRIPTION section"
  # The synopsis, each of the program's forms on a line of its own, as
  # --help gives them.
  grep -q "^SYNOPSIS" "$work/page.txt" || fail "$page: no SYNOPSIS section"
  "$program_dir/$program" --help |
    awk -v name="$program" '/^$/ {exit} {sub(/^(usage:)? +/, "")} $1 == name {print $1, $2}' |
    while read -r name first; do
      sed -n '/^SYNOPSIS/,/^[A-Z]/p' "$work/page.txt" | tr -s ' ' | grep -qF -- " $name${first:+ $first}" ||
        fail "$page: the synopsis lacks '$name $first'"
    done
  ! grep -qi "^ *usage:" "$work/page.txt" || fail "$page: the usage is still in the text"
  grep -q -- "--version" "$work/page.txt" || fail "$page does not tell of --version"
  grep -q -- "$program [0-9]" "$work/page.txt" || fail "$page: no version in its footer"
}

# --- cmake --install -----------------------------------------------------------
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" ||
  fail "cmake --install: $(cat "$work/install.log")"
program_dir=$work/prefix/bin
for program in "${programs[@]}"; do
  [[ -x "$work/prefix/bin/$program" ]] || fail "install: no $work/prefix/bin/$program"
  check_page "$work/prefix/share/man/man1/$program.1.gz" "$program"
done
"$work/prefix/bin/ornament" --version | grep -q '^ornament [0-9]' || fail "the installed ornament --version"
pass "cmake --install: the three programs in bin, their man pages in share/man/man1"

# --- cpack -G DEB ----------------------------------------------------------------
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb") >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(tail -n 20 "$work/cpack.log")"
debs=("$work"/deb/ornament_*.deb)
[[ -f "${debs[0]}" ]] || fail "cpack wrote no ornament_*.deb: $(ls "$work/deb")"
deb=${debs[0]}
video_debs=("$work"/deb/ornament-video_*.deb)
[[ -f "${video_debs[0]}" ]] || fail "cpack wrote no ornament-video_*.deb: $(ls "$work/deb")"
video_deb=${video_debs[0]}
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libncursesw libpng libc6; do
  [[ $depends == *"$library"* ]] || fail "the package does not depend on $library: $depends"
done
# FFmpeg is the video package's alone; the main package only suggests it.
[[ $depends != *libav* ]] || fail "ornament depends on FFmpeg's libraries: $depends"
[[ $(dpkg-deb -f "$deb" Suggests) == *ornament-video* ]] ||
  fail "ornament does not suggest ornament-video: $(dpkg-deb -f "$deb" Suggests)"
video_depends=$(dpkg-deb -f "$video_deb" Depends)
version=$(dpkg-deb -f "$deb" Version)
for library in libavcodec libavformat libavutil libc6 "ornament (= $version)"; do
  [[ $video_depends == *"$library"* ]] || fail "ornament-video does not depend on $library: $video_depends"
done
[[ -z $(dpkg-deb -c "$deb" | grep "lib/ornament/") ]] || fail "ornament holds the video module"
pass "$(basename "$video_deb") depends on: $video_depends"
# Every library a program is linked with comes from a package it depends on.
ldconfig -p >"$work/libraries"
for program in "${programs[@]}"; do
  for needed in $(objdump -p "$work/prefix/bin/$program" | awk '$1 == "NEEDED" {print $2}'); do
    path=$(awk -v lib="$needed" '$1 == lib && !found {print $NF; found = 1}' "$work/libraries")
    [[ -n "$path" ]] || fail "$program needs $needed, which ldconfig does not know"
    # By the real file's name: with /usr merged a package may list it under /lib.
    real=$(realpath "$path")
    owner=$(dpkg -S "*/$(basename "$(dirname "$real")")/$(basename "$real")") ||
      fail "no package holds $path"
    owner=${owner%%:*}
    owner=${owner%%,*}  # several hold it: one is enough
    [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] ||
      fail "$program needs $needed from $owner, which the package does not depend on: $depends"
  done
done
pass "$(basename "$deb") depends on: $depends"

dpkg -x "$deb" "$work/root"
for program in "${programs[@]}"; do
  [[ -x "$work/root/usr/bin/$program" ]] || fail "the package holds no /usr/bin/$program"
  check_page "$work/root/usr/share/man/man1/$program.1.gz" "$program"
done
"$work/root/usr/bin/ornament-record" --help >"$work/help" || fail "ornament-record --help from the package"
grep -q "^usage: ornament-record" "$work/help" || fail "ornament-record --help: $(head -n1 "$work/help")"
"$work/root/usr/bin/ornament-record" --pages "$work/pages" || fail "ornament-record from the package"
[[ -s "$work/pages/page7.png" ]] || fail "ornament-record from the package wrote no pages"
# Without ornament-video, --video says in one line which package to install.
status=0
"$work/root/usr/bin/ornament-record" --until 0.5s --video "$work/none.mp4" 2>"$work/none.err" || status=$?
((status == 1)) && [[ $(wc -l <"$work/none.err") == 1 ]] &&
  grep -q "install the package ornament-video" "$work/none.err" ||
  fail "--video without ornament-video: status $status: $(cat "$work/none.err")"
[[ ! -e "$work/none.mp4" ]] || fail "--video without ornament-video wrote a file"
pass "--video without ornament-video: $(cat "$work/none.err")"
# The video encoder is a module of its own, found beside the program.
dpkg -x "$video_deb" "$work/root"
"$work/root/usr/bin/ornament-record" --until 0.5s --video "$work/half.mp4" ||
  fail "ornament-record --video from the package"
[[ -s "$work/half.mp4" ]] || fail "ornament-record --video from the package wrote no video"
"$work/prefix/bin/ornament-record" --until 0.5s --video "$work/installed.mp4" ||
  fail "ornament-record --video as installed"
# FFmpeg and the libraries it brings are the module's alone: loading them
# would cost every recording more than its run.
! objdump -p "$work/prefix/bin/ornament-record" | awk '$1 == "NEEDED"' | grep -q libav ||
  fail "ornament-record itself is linked with FFmpeg's libraries"
# Without its module the recorder refuses a video in one line before the run,
# and writes nothing.
mkdir "$work/alone"
cp "$work/prefix/bin/ornament-record" "$work/alone/"
status=0
"$work/alone/ornament-record" --trace "$work/alone/t" --video "$work/alone/v.mp4" \
  2>"$work/alone.err" || status=$?
((status == 1)) || fail "a recorder without its video module: status $status"
[[ $(wc -l <"$work/alone.err") == 1 ]] && grep -q "cannot load the video encoder" "$work/alone.err" ||
  fail "a recorder without its video module said: $(cat "$work/alone.err")"
[[ ! -e "$work/alone/t" && ! -e "$work/alone/v.mp4" ]] || fail "a recorder without its video module wrote files"
pass "a recorder without its video module says so in one line and writes nothing"
pass "from the unpacked package: ornament-record runs and writes a video, man -l reads every page"

# --- what a desktop lists ----------------------------------------------------------
share=$work/root/usr/share
entry=$share/applications/ornament.desktop
[[ -f $entry ]] || fail "the package holds no ornament.desktop"
out=$(desktop-file-validate "$entry" 2>&1) && [[ -z $out ]] || fail "desktop-file-validate: $out"
grep -qx "StartupWMClass=ornament" "$entry" || fail "ornament.desktop names no StartupWMClass=ornament"
metainfo=("$share"/metainfo/*.metainfo.xml)
[[ -f ${metainfo[0]} ]] || fail "the package holds no metainfo"
appstreamcli validate --no-net "${metainfo[0]}" >"$work/appstream" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream")"
grep -q "<launchable type=\"desktop-id\">ornament.desktop</launchable>" "${metainfo[0]}" ||
  fail "the metainfo does not launch ornament.desktop"
for size in 16 24 32 48 64 128 256 512; do
  icon=$share/icons/hicolor/${size}x${size}/apps/ornament.png
  [[ "$(file -b "$icon")" == "PNG image data, $size x $size,"* ]] ||
    fail "the ${size}px icon: $(file -b "$icon" 2>&1)"
done
# The icons show the ornament in its light red and light blue, on black:
# red and blue well lit on the whole, green (in both at a third) less so.
for size in 16 256; do
  read -r red green blue < <(convert "$share/icons/hicolor/${size}x${size}/apps/ornament.png" \
    -format '%[fx:int(100*mean.r)] %[fx:int(100*mean.g)] %[fx:int(100*mean.b)]\n' info:)
  ((red >= 10 && blue >= 10 && green < red && green < blue)) ||
    fail "the ${size}px icon's mean colour (%): red $red, green $green, blue $blue"
done
saver=$share/xscreensaver/config/ornament.xml
grep -q '<command arg="--root"/>' "$saver" || fail "the XScreenSaver entry does not run ornament --root"
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ $recommends == *libdecor-0-plugin-1-cairo* ]] || fail "the package does not recommend libdecor's plugin: $recommends"
[[ $(dpkg-deb -f "$deb" Section) == x11 ]] || fail "the package's section: $(dpkg-deb -f "$deb" Section)"
pass "the menu entry, metainfo, icons 16 to 512 px and the XScreenSaver entry validate"

# lintian, pedantic, on both: no error, warning or pedantic tag. Its info
# tags are shown: the sections that a plain strip leaves (.comment), and
# Debian's hardening flags (bindnow, fortify), which the build does not set.
lintian --pedantic --display-info --tag-display-limit 0 "$deb" "$video_deb" >"$work/lintian" 2>&1 || true
grep -v "running with root privileges" "$work/lintian" || true
! grep -q "^[EWP]:" "$work/lintian" || fail "lintian --pedantic: $(grep "^[EWP]:" "$work/lintian")"
pass "lintian --pedantic: no error, warning or pedantic tag on either package"
echo PASS
