# Sourced by the measuring scripts: the recorder as it was at an earlier
# commit, exported from git and built once into build/yardstick-COMMIT/.
#
#   yardstick=$(built_yardstick COMMIT TARGET...)   the recorder's path
built_yardstick() {
  local commit=$1 dir=build/yardstick-$1
  shift
  if [[ ! -x "$dir/build/apps/ornament-record" ]]; then
    rm -rf "$dir"
    mkdir -p "$dir/src"
    git archive "$commit" | tar -x -C "$dir/src"
    cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$dir/build" --target "$@" -j"$(nproc)" >/dev/null
  fi
  echo "$dir/build/apps/ornament-record"
}
