# Installs the Debian packages that the named parts of the build need, when missing.
# Sourced by tools/demo, tools/test, tools/windows-qt and tools/check-packages; needs root
# (or sudo) only when something is missing.

tarvek_packages() {
  local part pkgs=()
  for part in "$@"; do
    case "$part" in
      build) pkgs+=(cmake ninja-build g++ make libsoxr-dev) ;;
      tests) pkgs+=(libgtest-dev util-linux bash-completion) ;;
      gui) pkgs+=(qt6-base-dev qt6-svg-dev libgl-dev) ;;
      sanitizers) pkgs+=(clang libclang-rt-14-dev) ;;
      # The desktop program: Qt's source (apt-get source), its host tools, and a screen;
      # makensis for the setup program.
      windows) pkgs+=(g++-mingw-w64-x86-64-posix googletest wine64 fonts-dejavu-core dpkg-dev perl qt6-base-dev-tools xvfb xauth
                      nsis) ;;
      # The setup program's check takes a picture of its window under Xvfb.
      package) pkgs+=(dpkg-dev file help2man lintian desktop-file-utils appstream man-db bash-completion
                      openbox x11-utils x11-apps netpbm) ;;
    esac
  done
  printf '%s\n' "${pkgs[@]}"
}

# apt-get as root, waiting up to ten minutes for another program that holds the package
# database (an unattended upgrade, a second install) instead of giving up at once.
tarvek_apt_get() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}

tarvek_install() {
  local missing=() pkg
  for pkg in $(tarvek_packages "$@" | sort -u); do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  # A new machine has no package lists yet; old ones may name files the mirror no longer
  # has, which a fresh update mends.
  if ! compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then
    tarvek_apt_get update -q
  fi
  tarvek_apt_get install -y -q "${missing[@]}" ||
    { tarvek_apt_get update -q && tarvek_apt_get install -y -q "${missing[@]}"; }
}
