# shellcheck shell=bash
# The Debian packages and source packages the Windows build needs. Sourced by
# setup-deps, which installs them with the rest after its one apt-get update,
# and by windows-deps, which does the same itself when run alone.

# Cross tools and sources; the build machine's compiler and FreeType for the
# tool that makes the emoji images from the color emoji font; then what the
# Windows tests use on the host: Wine on Xvfb, the fonts Wine's prefix maps
# Windows faces to, OpenSSL's test servers, OpenSSL for test_server_host, the
# window look-up and screenshots of the installer test; ImageMagick also draws
# the installer's pictures, and osslsigncode signs the packages (and checks
# the signatures in the tests); locales gives the Persian locale for the
# installer's screenshots.
windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev nsis dpkg-dev make
  cmake ninja-build pkg-config nlohmann-json3-dev g++ libfreetype-dev
  wine64 wine xvfb xauth x11-utils imagemagick openssl libssl-dev file osslsigncode locales
  fonts-dejavu-core fonts-noto-color-emoji fonts-farsiweb)
windows_sources=(tcl8.6 tk8.6 curl fribidi googletest)

# Newest source version apt knows of, or nothing.
source_version() {
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1
}

# Adds a deb-src entry for Debian's archive unless apt knows the sources
# already; succeeds when it wrote one (apt must then update its lists).
add_deb_src() {
  [ -z "$(source_version tcl8.6)" ] || return 1
  local list=/etc/apt/sources.list.d/tovrel-deb-src.sources
  [ ! -e "$list" ] || return 1
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" tee "$list" >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
}
