#!/usr/bin/env bash
# Installs the Debian packages of the named lists in scripts/packages/
# (default: run), and nothing that is already there. Safe to run again.
#   scripts/setup.sh run test
set -euo pipefail
cd "$(dirname "$0")/.."

lists=("$@")
((${#lists[@]})) || lists=(run)

packages=()
for list in "${lists[@]}"; do
  file="scripts/packages/$list"
  [[ -f "$file" ]] || { echo "setup: no package list '$list'" >&2; exit 2; }
  read -ra words <<<"$(sed 's/#.*//' "$file" | tr '\n' ' ')"
  packages+=("${words[@]}")
done

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if ((EUID != 0)); then
  command -v sudo >/dev/null || {
    echo "setup: need root (or sudo) to install: ${missing[*]}" >&2
    exit 1
  }
  sudo=(sudo)
fi

echo "setup: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
