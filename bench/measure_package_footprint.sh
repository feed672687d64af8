#!/usr/bin/env bash
# Measures what installing the Debian packages brings to a minimal Debian:
# the packages of priority required and the essential ones, with their
# dependencies, as a fresh minbase system has them. apt-get --simulate
# works out the installation against that set (a dpkg status of its own,
# made from apt's lists) for ornament alone and with ornament-video, without
# and with Recommends; their installed sizes are summed from apt's lists.
# The yardstick is both packages together: the one package of before the
# split depended on what both do now.
#
#   bench/measure_package_footprint.sh [DEB-DIR]   (default: cpack into a scratch folder)
#
# build/ must be built; apt-get update must have been run.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
debs=$(realpath -m "${1:-$work/deb}")
if [[ -z ${1:-} ]]; then
  (cd "$work" && cpack -G DEB --config "$OLDPWD/build/CPackConfig.cmake" -B "$debs") >/dev/null
fi

# The minimal system: required and essential packages with their dependencies.
base=$(apt-cache dumpavail | awk 'BEGIN {RS = ""} /\nPriority: required/ || /\nEssential: yes/ {
  match($0, /Package: [^\n]+/); print substr($0, RSTART + 9, RLENGTH - 9)}' | sort -u)
: >"$work/empty"
# shellcheck disable=SC2086
apt-get -s -o Dir::State::status="$work/empty" -o APT::Install-Recommends=false install $base |
  awk '$1 == "Inst" {print $2, substr($3, 2)}' >"$work/base"
# shellcheck disable=SC2046
apt-cache show $(awk '{print $1 "=" $2}' "$work/base") |
  awk 'BEGIN {RS = ""; ORS = "\n\n"} {match($0, /Package: [^\n]+/); name = substr($0, RSTART, RLENGTH)}
       !seen[name]++ {sub(/\n/, "\nStatus: install ok installed\n"); print}' >"$work/status"
echo "minimal system: $(wc -l <"$work/base") packages"

# size_of PACKAGE...: their installed size in kB, from apt's lists.
size_of() {
  (($#)) || { echo 0; return; }
  apt-cache show --no-all-versions "$@" | awk '/^Installed-Size:/ {sum += $2} END {print sum + 0}'
}
main=("$debs"/ornament_*.deb)
video=("$debs"/ornament-video_*.deb)
for set in main both; do
  files=("${main[0]}")
  [[ $set == both ]] && files+=("${video[0]}")
  for recommends in false true; do
    apt-get -s -o Dir::State::status="$work/status" -o APT::Install-Recommends=$recommends \
      install "${files[@]}" >"$work/simulated"
    mapfile -t brought < <(awk '$1 == "Inst" && $2 !~ /^ornament(-video)?$/ {print $2}' "$work/simulated")
    own=0
    for file in "${files[@]}"; do own=$((own + $(dpkg-deb -f "$file" Installed-Size))); done
    printf '%-30s recommends %-5s: %3d packages, %4d MB beside its own %d kB\n' \
      "$(basename -a "${files[@]}" | paste -sd+)" "$recommends" "${#brought[@]}" \
      $(($(size_of "${brought[@]}") / 1024)) "$own"
  done
done
