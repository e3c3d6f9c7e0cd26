#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, where missing.
set -euo pipefail

packages=(g++ cmake ninja-build libgtest-dev
          qt6-base-dev fonts-dejavu-core clang libclang-rt-14-dev crashmail
          xvfb openbox xdotool x11-utils)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# Another apt-get or dpkg may hold the locks (on a fresh machine, often the
# system's own updates): wait for them, up to ten minutes each, instead of
# failing. apt-get waits for the package lock itself; for the lock of the
# package lists it does not, so the update is tried again while that is held.
wait_seconds=600
deadline=$((SECONDS + wait_seconds))
while ! errors=$($sudo apt-get update -qq 2>&1 >/dev/null); do
  if [[ $errors != *"Could not get lock"* ]] || ((SECONDS >= deadline)); then
    echo "$errors" >&2
    exit 1
  fi
  echo "Waiting for another apt-get to let go of the package lists"
  sleep 5
done
[ -z "$errors" ] || echo "$errors" >&2
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=$wait_seconds install -y -qq \
  --no-install-recommends "${missing[@]}"
