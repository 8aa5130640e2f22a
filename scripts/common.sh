# shellcheck shell=bash
# Shared by run, test and bench, which source it from the project's root.

BUILD_PACKAGES=(g++ cmake ninja-build pkg-config
  libxcb1-dev libxcb-icccm4-dev libxcb-randr0-dev libxcb-shape0-dev)

# Installs whatever is missing of the Linux build's packages and of the given ones.
install_missing() {
  set -- "${BUILD_PACKAGES[@]}" "$@"
  if ! command -v dpkg-query >/dev/null; then
    echo "Without apt, please see to it yourself that these are installed: $*" >&2
    return
  fi
  local package missing=() as_root=()
  for package; do
    dpkg-query -W -f '${db:Status-Status}\n' "$package" 2>/dev/null | grep -qx installed ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0

  echo "Installing ${missing[*]}" >&2
  ((EUID == 0)) || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -qq --no-install-recommends "${missing[@]}"
}

build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}
