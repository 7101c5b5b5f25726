#!/bin/sh
# Makes this build's package with cpack and uses it as a user would.
#   packaging_test.sh deb <cpack> <build dir> <version> <number of manual pages built>
#     the .deb unpacked with dpkg -x: its fields, its files, both programs' --version and both
#     manual pages;
#   packaging_test.sh zip <cpack> <build dir> <version> [<command that runs a Windows program>...]
#     the zip unpacked into a folder as README.txt says: its files, their line ends, the programs' version information and icon
#     (with the objdump in VELMORA_OBJDUMP), and velmora.exe -? and gp2jam.exe --version under Wine.
# Status 77 (a skip) names what could not run.
set -u
kind=$1 cpack=$2 build=$3 version=$4 extra=${5:-}
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}
skip() {
  echo "SKIPPED: $*"
  exit 77
}
# expect_run <status> <text on standard output or error> <program> <args...>
expect_run() {
  want_status=$1 want_text=$2
  shift 2
  "$@" >"$scratch/out" 2>"$scratch/err"
  status=$?
  tr -d '\r' <"$scratch/out" >"$scratch/stdout"
  tr -d '\r' <"$scratch/err" >"$scratch/stderr"
  [ "$status" -eq "$want_status" ] || fail "$* ended with status $status, not $want_status: $(cat "$scratch/stderr")"
  cat "$scratch/stdout" "$scratch/stderr" | grep -qF -- "$want_text" ||
    fail "$* did not say \"$want_text\": $(cat "$scratch/stdout" "$scratch/stderr")"
}
# has <listing> <name>...: every name is a line of the listing
has() {
  listing=$1
  shift
  for name in "$@"; do
    grep -qxF -- "$name" "$listing" || fail "the package lacks $name"
  done
}
make_package() {
  "$cpack" --config "$build/CPackConfig.cmake" -B "$scratch/packages" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$scratch/cpack.log")"
  package=$(ls "$scratch/packages"/$1 2>/dev/null)
  [ -f "$package" ] || fail "cpack made no $1: $(ls "$scratch/packages")"
  echo "made $(basename "$package")"
}

case $kind in
deb)
  command -v dpkg-deb >/dev/null || skip "dpkg-deb is missing, so no .deb can be unpacked"
  make_package "velmora_${version}_*.deb"
  [ "$(dpkg-deb -f "$package" Package)" = velmora ] || fail "the package is not named velmora"
  [ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "the package's version is not $version"
  dpkg-deb -c "$package" | awk '{ print $NF }' >"$scratch/listing"
  has "$scratch/listing" ./usr/bin/velmora ./usr/bin/gp2jam \
    ./usr/share/doc/velmora/README.md ./usr/share/doc/velmora/CONTRIBUTING.md \
    ./usr/share/doc/velmora/LICENSE ./usr/share/doc/velmora/CHANGELOG.md \
    ./usr/share/bash-completion/completions/velmora ./usr/share/bash-completion/completions/gp2jam \
    ./usr/share/zsh/vendor-completions/_velmora ./usr/share/fish/vendor_completions.d/velmora.fish \
    ./usr/share/fish/vendor_completions.d/gp2jam.fish
  dpkg-deb -x "$package" "$scratch/root" || fail "dpkg-deb -x"
  bin=$scratch/root/usr/bin
  for program in velmora gp2jam; do
    readelf -S "$bin/$program" | grep -qF .symtab && fail "$program is not stripped"
    # A program that loads shared libraries needs a package for each; libc6 for them all.
    if readelf -d "$bin/$program" | grep -qF NEEDED; then
      dpkg-deb -f "$package" Depends | grep -qE '(^|, )libc6( |,|$)' ||
        fail "$program loads shared libraries, yet the package depends on: $(dpkg-deb -f "$package" Depends)"
    fi
  done
  for program in velmora gp2jam; do
    expect_run 0 "$program $version" "$bin/$program" --version
    [ "$(cat "$scratch/stdout")" = "$program $version" ] ||
      fail "$program --version said: $(cat "$scratch/stdout")"
  done
  [ "$extra" -gt 0 ] || skip "the package was built and its programs run, but scdoc is missing, so it holds no manual page"
  has "$scratch/listing" ./usr/share/man/man1/velmora.1.gz ./usr/share/man/man1/gp2jam.1.gz
  command -v man >/dev/null || skip "the package was built and its programs run, but man is missing"
  for page in velmora gp2jam; do
    MANWIDTH=80 expect_run 0 "VELMORA $version" man --warnings -l "$scratch/root/usr/share/man/man1/$page.1.gz"
    grep -q "^ *$page - " "$scratch/stdout" || fail "the manual page of $page has no NAME line"
    cp "$scratch/stdout" "$scratch/$page.txt"
    [ -s "$scratch/stderr" ] && fail "man warns about the page of $page: $(cat "$scratch/stderr")"
    # scdoc markup that was not taken as such shows as the characters themselves.
    left=$(grep -E '_[^ _]+_|\*[^ *]+\*' "$scratch/stdout")
    [ -n "$left" ] && fail "the manual page of $page shows its markup: $left"
  done
  # The statuses a shell shows for the signals that stop a run at a safe point.
  for status in 129 130 131 143; do
    sed -n '/^EXIT STATUS/,/^EXAMPLES/p' "$scratch/velmora.txt" | grep -qw "$status" ||
      fail "the manual page of velmora names no exit status $status"
  done
  ;;
zip)
  command -v unzip >/dev/null || skip "unzip is missing, so the zip cannot be unpacked"
  make_package "velmora-$version-win64.zip"
  unzip -Z1 "$package" >"$scratch/listing" || fail "unzip -Z1"
  # No folder of its own at the top: README.txt has the zip unpacked into "C:\GP2 Tools", then
  # runs velmora.exe there.
  has "$scratch/listing" velmora.exe gp2jam.exe README.txt README.md CHANGELOG.md LICENSE.txt
  grep -q / "$scratch/listing" && fail "the zip holds a folder: $(grep / "$scratch/listing")"
  top="GP2 Tools"
  mkdir -p "$scratch/root/$top" && unzip -q "$package" -d "$scratch/root/$top" || fail "unzip"
  # Text files as Notepad wants them: every line ends in CR LF.
  for text in README.txt README.md CHANGELOG.md LICENSE.txt; do
    awk '!/\r$/ { exit 1 }' "$scratch/root/$top/$text" || fail "a line of $text does not end in CR LF"
  done
  grep -qF "VELMORA $version for Windows" "$scratch/root/$top/README.txt" || fail "README.txt names no version $version"
  # Both programs carry their version information (its texts are UTF-16) and an icon group.
  for program in velmora gp2jam; do
    exe=$scratch/root/$top/$program.exe
    [ "$(strings -el "$exe" | grep -A1 -x ProductVersion | tail -n 1)" = "$version" ] ||
      fail "$program.exe carries no version information of $version"
    [ "$(strings -el "$exe" | grep -A1 -x OriginalFilename | tail -n 1)" = "$program.exe" ] ||
      fail "$program.exe does not say it is $program.exe"
    "$VELMORA_OBJDUMP" -p "$exe" | grep -qE '^[0-9a-f]+   Entry: ID: 0x00000e,' ||
      fail "$program.exe carries no icon"
  done
  shift 4
  [ $# -gt 0 ] || skip "the zip was built and holds its files, but Wine is missing to run velmora.exe"
  export WINEDEBUG=-all
  cd "$scratch/root/$top" || fail "cd"
  grep -qF 'cd "C:\GP2 Tools"' "$scratch/root/$top/README.txt" || fail "README.txt has the zip unpacked elsewhere"
  expect_run 1 "Native build $version " "$@" velmora.exe -?
  grep -qF "Usage:" "$scratch/stderr" || fail "velmora.exe -? showed no usage: $(cat "$scratch/stderr")"
  expect_run 0 "Long options" "$@" velmora.exe --help
  expect_run 0 "gp2jam $version" "$@" gp2jam.exe --version
  ;;
*)
  fail "unknown package kind $kind"
  ;;
esac
echo "package checked"
