#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Packages already present are left alone, so this is quick on a ready machine.
set -euo pipefail
packages=(g++ cmake ninja-build python3 pkg-config libgtest-dev libgmock-dev
          libbenchmark-dev zlib1g-dev libfreetype-dev fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
