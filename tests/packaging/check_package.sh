#!/bin/sh
# Builds the Debian package with CPack into a scratch directory and checks it
# the way a user would meet it after `apt install`: the program and its window
# icon side by side in a private directory, a relative link in bin/, a valid
# desktop entry whose Exec and Icon name installed files, well-formed icons of
# every size, and the run-time dependencies; and the way Debian's tools and a
# software centre meet it: lintian clean of errors and warnings, the AppStream
# metainfo valid, a manual page that reads, the copyright file and changelog;
# and the way a distribution would judge the build: a second build the same
# bytes, an Installed-Size that counts each file once, the program hardened
# (hardening-check) and stripped, the same dependencies as debian/control
# declares, and lintian silent but for overrides that give their reason.
#
# Usage: check_package.sh <cpack> <CPackConfig.cmake> <install_layout.txt> <LICENSE>
# Exits 77 (skipped) when the Debian packaging tools are not installed.
set -u

cpack=$1
cpack_config=$2
layout=$3
license=$4

for tool in dpkg dpkg-deb dpkg-shlibdeps desktop-file-validate od lintian appstreamcli man \
  hardening-check readelf; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/setup-deps test)"
    exit 77
  fi
done

value() { sed -n "s/^$1=//p" "$layout"; }
version=$(value version)
prefix=$(value prefix)
bindir=$(value bindir)
programdir=$(value programdir)
datadir=$(value datadir)
mandir=$(value mandir)
docdir=$(value docdir)
component=$(value component)
release_date=$(value release_date)
price_domain=$(value price_domain)
status_url=$(value status_url)
maker_url=$(value maker_url)
system_curl=$(value system_curl)
static_cxx_runtime=$(value static_cxx_runtime)
arch=$(dpkg --print-architecture)
sizes="16 24 32 48 64 128 256"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! "$cpack" --config "$cpack_config" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAIL: cpack could not build the package"
  exit 1
fi

deb=$scratch/out/tovrel_${version}_${arch}.deb
if [ ! -f "$deb" ]; then
  echo "FAIL: expected $(basename "$deb"); cpack made:"
  ls "$scratch/out"
  exit 1
fi

# Reproducible: a second package of the same build is the same bytes (the
# file times are the last commit's, not the packaging time).
if "$cpack" --config "$cpack_config" -G DEB -B "$scratch/again" >"$scratch/cpack.log" 2>&1; then
  cmp -s "$deb" "$scratch/again/$(basename "$deb")" ||
    fail "a second cpack run made a different package"
else
  cat "$scratch/cpack.log"
  fail "the second cpack run failed"
fi

# Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tovrel ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', want $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
# Whole package names of the comma-separated list, one a line.
depends_names=$(printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//')
wanted="libtk8.6 libfribidi0 ca-certificates fonts-dejavu-core fonts-noto-color-emoji fonts-farsiweb fonts-liberation2"
if [ "$system_curl" = ON ]; then wanted="$wanted libcurl4"; else wanted="$wanted libssl3"; fi
[ "$static_cxx_runtime" = ON ] || wanted="$wanted libstdc++6"
for package in $wanted; do
  printf '%s\n' "$depends_names" | grep -qx "$package" || fail "Depends lacks $package: $depends"
done
if [ "$static_cxx_runtime" = ON ]; then
  printf '%s\n' "$depends_names" | grep -qx 'libstdc++6' && fail "Depends names libstdc++6, which is linked in"
fi
printf '%s\n' "$(field Recommends)" | grep -qw xdg-utils || fail "Recommends lacks xdg-utils"
# The source package (debian/control) declares the same hand-written
# dependencies: each of its own is here, and each here that it lacks is one
# that dpkg-shlibdeps found, a package of shared libraries.
control=$(dirname "$license")/debian/control
if [ -f "$control" ]; then
  control_depends=$(sed -n '/^Package: tovrel$/,/^$/p' "$control" |
    sed -n '/^Depends:/,/^[^ ]/p' | sed '1s/^Depends://; /^[A-Z]/d' | tr ',' '\n' |
    sed 's/^ *//; s/ .*//' | grep -v '^\$' | grep -v '^$')
  for package in $control_depends; do
    printf '%s\n' "$depends_names" | grep -qx "$package" || fail "Depends lacks $package of debian/control"
  done
  for package in $depends_names; do
    printf '%s\n' "$control_depends" | grep -qx "$package" ||
      dpkg-query -L "$package" 2>/dev/null | grep -q '/lib[^/]*\.so[.0-9]*$' ||
      fail "Depends names $package, which debian/control lacks"
  done
  control_recommends=$(sed -n '/^Package: tovrel$/,/^$/s/^Recommends: //p' "$control")
  [ "$control_recommends" = "$(field Recommends)" ] ||
    fail "debian/control recommends '$control_recommends', the package '$(field Recommends)'"
fi
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"

# Layout, as unpacked by dpkg.
root=$scratch/root
dpkg-deb --extract "$deb" "$root" || { echo "FAIL: dpkg-deb cannot unpack the package"; exit 1; }
usr=${prefix#/}
program=$root/$usr/$programdir/tovrel
link=$root/$usr/$bindir/tovrel

[ -f "$program" ] && [ -x "$program" ] || fail "$usr/$programdir/tovrel missing or not executable"
[ -f "$root/$usr/$programdir/Tovrel.ico" ] || fail "$usr/$programdir/Tovrel.ico missing"
if [ -L "$link" ]; then
  want=$(realpath -m --relative-to="$prefix/$bindir" "$prefix/$programdir/tovrel")
  [ "$(readlink "$link")" = "$want" ] ||
    fail "$usr/$bindir/tovrel points to '$(readlink "$link")', want '$want'"
  [ "$(readlink -f "$link")" = "$(readlink -f "$program")" ] ||
    fail "$usr/$bindir/tovrel does not resolve to the program"
else
  fail "$usr/$bindir/tovrel is not a symbolic link"
fi
# Everything lies under the prefix, and nothing is writable by others.
outside=$(dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v "^\./$usr/" | grep -vx '\./' | grep -vx "\./$usr")
[ -z "$outside" ] || fail "files outside $prefix: $outside"
loose=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^l/ && substr($1, 9, 1) == "w" {print $6}')
[ -z "$loose" ] || fail "world-writable entries: $loose"

# Installed-Size counts each file once, in KiB: at least the files' bytes, and
# at most one KiB more for each entry (not the program twice through the link).
installed_size=$(field Installed-Size)
bytes_kib=$(find "$root" -type f -printf '%s\n' | awk '{ total += $1 } END { print int(total / 1024) }')
entries=$(find "$root" | wc -l)
[ "$installed_size" -ge "$bytes_kib" ] && [ "$installed_size" -le $((bytes_kib + entries)) ] ||
  fail "Installed-Size is $installed_size KiB; the $entries entries hold $bytes_kib KiB"

# The program: hardened as dpkg-buildflags asks (hardening=+all) and stripped
# of symbols, .comment and .note. Debian 12's C start files carry no CET
# marking, so no program linked there passes the control-flow check.
if [ -f "$program" ]; then
  hardening-check --nocfprotection "$program" >"$scratch/hardening.log" 2>&1 || {
    cat "$scratch/hardening.log"
    fail "hardening-check rejects the program"
  }
  sections=$(readelf -SW "$program" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\) .*/\1/p')
  for section in .symtab .comment .note .debug_info; do
    printf '%s\n' "$sections" | grep -qx -- "$section" && fail "the program keeps its $section section"
  done
  needed=$(readelf -dW "$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
  if [ "$static_cxx_runtime" = ON ]; then
    printf '%s\n' "$needed" | grep -q '^libstdc++' && fail "the program loads libstdc++, which should be linked in"
  else
    printf '%s\n' "$needed" | grep -q '^libstdc++' || fail "the program does not load the shared libstdc++"
  fi
fi

# The desktop entry, named for the component id so that software centres
# join it to the metainfo.
desktop=$root/$usr/$datadir/applications/$component.desktop
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $component.desktop"
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  icon_name=$(sed -n 's/^Icon=//p' "$desktop")
  [ -n "$exec_name" ] && [ -e "$root/$usr/$bindir/$exec_name" ] ||
    fail "Exec=$exec_name is not installed in $prefix/$bindir"
  [ -f "$root/$usr/$datadir/icons/hicolor/48x48/apps/$icon_name.png" ] ||
    fail "Icon=$icon_name has no 48x48 icon"
  grep -q '^Name\[fa\]=' "$desktop" || fail "no Persian name in the desktop entry"
else
  fail "$usr/$datadir/applications/$component.desktop missing"
fi

# Reads <count> unsigned bytes at <offset> of <file> as decimal numbers.
bytes() { od -An -v -tu1 -j "$2" -N "$3" "$1" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
png_signature="137 80 78 71 13 10 26 10"

# The theme icons: real PNGs of the size their directory names.
for size in $sizes; do
  png=$root/$usr/$datadir/icons/hicolor/${size}x${size}/apps/tovrel.png
  if [ ! -f "$png" ]; then
    fail "hicolor ${size}x${size} icon missing"
    continue
  fi
  [ "$(bytes "$png" 0 8)" = "$png_signature" ] || fail "${size}x${size}/apps/tovrel.png is not a PNG"
  # IHDR: width and height as 32-bit big-endian numbers, 8-bit RGBA.
  set -- $(bytes "$png" 16 10)
  width=$(( ($1 << 24) | ($2 << 16) | ($3 << 8) | $4 ))
  height=$(( ($5 << 24) | ($6 << 16) | ($7 << 8) | $8 ))
  [ "$width" -eq "$size" ] && [ "$height" -eq "$size" ] ||
    fail "${size}x${size}/apps/tovrel.png is ${width}x${height}"
  [ "$9" -eq 8 ] && [ "${10}" -eq 6 ] || fail "${size}x${size}/apps/tovrel.png is not 8-bit RGBA"
done

# The window icon: an ICO directory whose every entry is a PNG of its size.
ico=$root/$usr/$programdir/Tovrel.ico
if [ -f "$ico" ]; then
  ico_bytes=$(wc -c <"$ico")
  set -- $(bytes "$ico" 0 6)
  [ "$1 $2 $3 $4" = "0 0 1 0" ] || fail "Tovrel.ico has no icon header"
  count=$(( $5 | ($6 << 8) ))
  [ "$count" -eq 7 ] || fail "Tovrel.ico holds $count images, want 7"
  seen=""
  index=0
  while [ "$index" -lt "$count" ]; do
    set -- $(bytes "$ico" $((6 + 16 * index)) 16)
    side=$1
    [ "$side" -eq 0 ] && side=256
    length=$(( $9 | (${10} << 8) | (${11} << 16) | (${12} << 24) ))
    offset=$(( ${13} | (${14} << 8) | (${15} << 16) | (${16} << 24) ))
    if [ $((offset + length)) -gt "$ico_bytes" ]; then
      fail "Tovrel.ico entry $index runs past the end of the file"
    else
      [ "$(bytes "$ico" "$offset" 8)" = "$png_signature" ] ||
        fail "Tovrel.ico entry $index (${side} px) is not a PNG"
      set -- $(bytes "$ico" $((offset + 16)) 8)
      [ $(( ($3 << 8) | $4 )) -eq "$side" ] || fail "Tovrel.ico entry $index is not ${side} px wide"
    fi
    seen="$seen $side"
    index=$((index + 1))
  done
  [ "$seen" = " $sizes" ] || fail "Tovrel.ico sizes are$seen, want $sizes"
fi

# lintian with every tag shown (informational, pedantic, experimental): none
# but the overridden ones. An override in the package must carry its reason
# on the comment line above it.
lintian --display-info --display-experimental --pedantic "$deb" 2>&1 | grep -v '^running with root privileges' >"$scratch/lintian.log"
if [ -s "$scratch/lintian.log" ]; then
  cat "$scratch/lintian.log"
  fail "lintian reports tags"
fi
overrides=$root/$usr/$datadir/lintian/overrides/tovrel
if [ -f "$overrides" ]; then
  unexplained=$(awk '/^[^#[:space:]]/ && previous !~ /^# ./ {print} {previous = $0}' "$overrides")
  [ -z "$unexplained" ] || fail "lintian overrides without a reason: $unexplained"
fi

# The AppStream metainfo: valid for the validator (infos allowed), and
# agreeing with the menu entry, the package and the build.
metainfo=$root/$usr/$datadir/metainfo/$component.metainfo.xml
if [ -f "$metainfo" ]; then
  if ! appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 ||
    grep -q '^[EW]:' "$scratch/appstream.log"; then
    cat "$scratch/appstream.log"
    fail "appstreamcli validate reports errors or warnings"
  fi
  grep -q "<id>$component</id>" "$metainfo" || fail "metainfo id is not $component"
  grep -q "<launchable type=\"desktop-id\">$component.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch $component.desktop"
  first_release=$(grep -m1 -o '<release [^>]*>' "$metainfo")
  [ "$first_release" = "<release version=\"$version\" date=\"$release_date\">" ] ||
    fail "latest metainfo release is '$first_release', want $version of $release_date"
  grep -q "<url type=\"homepage\">$maker_url</url>" "$metainfo" || fail "metainfo homepage is not $maker_url"
  [ "$(grep -c '<screenshot[ >]' "$metainfo")" -eq 2 ] || fail "metainfo lacks the two screenshots"
  grep -q '<name xml:lang="fa">' "$metainfo" || fail "no Persian name in the metainfo"
else
  fail "$usr/$datadir/metainfo/$component.metainfo.xml missing"
fi

# The manual page reads without a groff warning and names this build's addresses.
manpage=$root/$usr/$mandir/man1/tovrel.1.gz
if [ -f "$manpage" ]; then
  MANWIDTH=80 man --warnings -E UTF-8 -l "$manpage" >"$scratch/man.txt" 2>"$scratch/man.err" ||
    fail "man cannot format tovrel.1"
  [ ! -s "$scratch/man.err" ] || fail "man warns: $(cat "$scratch/man.err")"
  for text in "tovrel - gold coin bubble calculator (محاسبه حباب سکه طلا)" \
    "https://callN.$price_domain/ajax.json" "$status_url" "$maker_url" \
    "EXIT STATUS" "fonts-farsiweb"; do
    grep -qF -- "$text" "$scratch/man.txt" || fail "the manual page lacks '$text'"
  done
else
  fail "$usr/$mandir/man1/tovrel.1.gz missing"
fi

# The copyright file carries LICENSE's text in DEP-5 form; the changelog's
# only entry is this version, dated as the metainfo's release.
copyright=$root/$usr/$docdir/copyright
if [ -f "$copyright" ]; then
  head -n1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not in the machine-readable format"
  # The stand-alone License paragraph, the one with the text.
  awk 'BEGIN { RS = "" } /^License: Expat\n / { print }' "$copyright" |
    sed '1d; s/^ //; s/^\.$//' >"$scratch/license.txt"
  sed -n '/^Permission is hereby granted/,$p' "$license" | cmp -s - "$scratch/license.txt" ||
    fail "the license text in copyright differs from LICENSE"
  grep -q '^Copyright: 2026 Kestanor$' "$copyright" || fail "copyright does not name 2026 Kestanor"
  # The program's paragraph names what is compiled into it, each license
  # with a stand-alone paragraph holding its text.
  program_paragraph=$(awk -v file="$usr/$programdir/tovrel" 'BEGIN { RS = "" } $0 ~ "^Files: " file "\n" { print }' "$copyright")
  program_license=$(printf '%s\n' "$program_paragraph" | sed -n 's/^License: //p')
  wanted="Expat"
  [ "$system_curl" = ON ] || wanted="$wanted curl"
  [ "$static_cxx_runtime" = ON ] && wanted="$wanted GPL-3+"
  if [ -z "$program_paragraph" ]; then
    fail "copyright has no paragraph for $usr/$programdir/tovrel"
  else
    printf '%s\n' "$program_paragraph" | grep -q 'Niels Lohmann' || fail "copyright does not name nlohmann/json's holder"
    for name in $wanted; do
      printf '%s\n' "$program_license" | grep -qw -- "$name" || fail "the program's license '$program_license' lacks $name"
    done
    printf '%s\n' "$program_license" | sed 's/ and /\n/g' | while IFS= read -r name; do
      grep -qxF "License: $name" "$copyright" || echo "$name"
    done >"$scratch/textless"
    [ ! -s "$scratch/textless" ] || fail "copyright has no license text for: $(cat "$scratch/textless")"
  fi
  if [ "$static_cxx_runtime" = ON ]; then
    grep -q '^ GCC RUNTIME LIBRARY EXCEPTION$' "$copyright" || fail "copyright lacks the GCC Runtime Library Exception"
  fi
else
  fail "$usr/$docdir/copyright missing"
fi
changelog=$root/$usr/$docdir/changelog.gz
if [ -f "$changelog" ]; then
  gzip -dc "$changelog" >"$scratch/changelog"
  head -n1 "$scratch/changelog" | grep -q "^tovrel ($version) " ||
    fail "changelog starts with '$(head -n1 "$scratch/changelog")', want version $version"
  trailer_date=$(sed -n 's/^ -- .*>  //p' "$scratch/changelog" | head -n1)
  [ "$(date -u -d "$trailer_date" +%F)" = "$release_date" ] ||
    fail "changelog entry is dated '$trailer_date', want $release_date"
else
  fail "$usr/$docdir/changelog.gz missing"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed for $(basename "$deb")"
  exit 1
fi
echo "OK: $(basename "$deb") ($(wc -c <"$deb") bytes), Depends: $depends"
