#!/usr/bin/env bash
# Signing of the Windows packages: without a key in the environment cpack
# leaves the program file and the installer unsigned; with a throwaway key
# and certificate made here it signs the program file (as the zip and the
# installer carry it), the installer and the uninstaller inside it, each
# checked with `osslsigncode verify` against that certificate; with only one
# of the two cpack refuses.
#
#   signing.sh CPACK CPACK_CONFIG UNSIGNED_PACKAGES_DIR SCRATCH_DIR WINE_RUN [WINE_RUN_ARGUMENT...]
#
# The uninstaller is read from an install under Wine into SCRATCH_DIR, which
# is then uninstalled (exits 77, skipped, without an X display).
set -euo pipefail
cpack=$1
config=$2
unsigned=$3
scratch=$4
shift 4
wine_run=("$@")

if [ -z "${DISPLAY:-}" ]; then
  echo "no X display: skipped"
  exit 77
fi
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch/unsigned" "$scratch/signed"

# Verifies FILE against the test certificate; "yes" or "no" for signed.
verify() {
  local file=$1 expected=$2 output
  if output=$(osslsigncode verify -CAfile "$scratch/cert.pem" -in "$file" 2>&1); then
    [ "$expected" = yes ] || fail "$(basename "$file") is signed"
    grep -q 'Signature verification: ok' <<<"$output" || fail "$(basename "$file"): $output"
    grep -q 'Tovrel test signer' <<<"$output" || fail "$(basename "$file"): another signer: $output"
    echo "$(basename "$file"): signed, verified:"
    grep -E 'Signature verification|Subject:.*Tovrel|Message digest algorithm' <<<"$output" |
      sed 's/^/    /'
  else
    [ "$expected" = no ] || fail "$(basename "$file") does not verify: $output"
    grep -q 'No signature found' <<<"$output" || fail "$(basename "$file"): $output"
    echo "$(basename "$file"): not signed"
  fi
}
# The program file inside the zip in DIR.
program_from_zip() {
  local zip
  zip=$(find "$1" -maxdepth 1 -name 'Tovrel-*-win64.zip' | head -n 1)
  (cd "$1" && cmake -E tar xf "$zip")
  find "$1" -path '*/bin/tovrel.exe' | head -n 1
}
installer_in() { find "$1" -maxdepth 1 -name 'Tovrel-*-win64.exe' | head -n 1; }

# A code-signing certificate of its own, for this run only.
openssl req -x509 -newkey rsa:3072 -nodes -sha256 -days 2 -subj '/CN=Tovrel test signer' \
  -addext 'keyUsage=critical,digitalSignature' -addext 'extendedKeyUsage=codeSigning' \
  -keyout "$scratch/key.pem" -out "$scratch/cert.pem" 2>/dev/null

cp "$(installer_in "$unsigned")" "$(find "$unsigned" -maxdepth 1 -name 'Tovrel-*-win64.zip')" \
  "$scratch/unsigned/"
verify "$(installer_in "$scratch/unsigned")" no
verify "$(program_from_zip "$scratch/unsigned")" no

if TOVREL_SIGN_KEY="$scratch/key.pem" "$cpack" --config "$config" -G ZIP -B "$scratch/half" \
  >"$scratch/half.log" 2>&1; then
  fail "cpack made packages with a key but no certificate"
fi
grep -q 'TOVREL_SIGN_CERT' "$scratch/half.log" || fail "cpack failed otherwise: $(cat "$scratch/half.log")"
echo "a key without a certificate: cpack refuses"

TOVREL_SIGN_KEY="$scratch/key.pem" TOVREL_SIGN_CERT="$scratch/cert.pem" \
  "$cpack" --config "$config" -G 'NSIS;ZIP' -B "$scratch/signed" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack with a key and a certificate"; }
installer=$(installer_in "$scratch/signed")
verify "$installer" yes
verify "$(program_from_zip "$scratch/signed")" yes

# Installed into a folder of this test's own, for the current user.
folder=$("${wine_run[@]}" winepath -w "$scratch/installed" 2>/dev/null | tr -d '\r')
"${wine_run[@]}" "$installer" /S /CurrentUser "/D=$folder" </dev/null || fail "the installer failed"
[ -e "$scratch/installed/Uninstall.exe" ] || fail "not installed into $folder"
verify "$scratch/installed/Uninstall.exe" yes
verify "$scratch/installed/bin/tovrel.exe" yes
"${wine_run[@]}" "$folder\\Uninstall.exe" /S /CurrentUser </dev/null || fail "the uninstaller failed"
for _ in $(seq 120); do
  [ -e "$scratch/installed" ] || break
  sleep 0.5
done
[ ! -e "$scratch/installed" ] || fail "the uninstaller left $scratch/installed"
