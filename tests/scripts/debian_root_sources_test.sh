#!/bin/sh
# What scripts/debian-root takes from an apt configuration: the mirror
# debootstrap fetches the root from, and the sources of the suite alone, in
# either format; a configuration that names no mirror of it is refused.
# Usage: debian_root_sources_test.sh SCRIPT
set -eu
script=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# case NAME EXPECTED_STATUS EXPECTED_OUTPUT: runs the script on $scratch/NAME.
check() {
  name=$1 status=$2 expected=$3
  set +e
  actual=$(APT_ETC="$scratch/$name" "$script" --sources 2>&1)
  got=$?
  set -e
  if [ "$got" != "$status" ] || [ "$actual" != "$expected" ]; then
    printf 'FAIL %s: status %s (wanted %s), output:\n%s\n--- wanted:\n%s\n' \
      "$name" "$got" "$status" "$actual" "$expected"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

# deb822: the security stanza comes first and names no mirror of the suite
# itself; a disabled stanza and another release's are left out.
security='Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'
main='Types: deb deb-src
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main'
disabled='Types: deb
URIs: http://off.example/debian
Suites: bookworm
Enabled: no'
other='Types: deb
URIs: http://old.example/debian
Suites: bullseye'
mkdir -p "$scratch/deb822/sources.list.d"
printf '%s\n\n' "$security" "$main" "$disabled" "$other" >"$scratch/deb822/sources.list.d/debian.sources"
check deb822 0 "http://mirror.example/debian
$security

$main"

# One-line entries, with options; deb-src and other releases left out.
mkdir -p "$scratch/one-line/sources.list.d"
cat >"$scratch/one-line/sources.list" <<'S'
# a comment
deb-src http://src.example/debian bookworm main
deb [signed-by=/etc/apt/keyrings/local.gpg arch=amd64] http://line.example/debian bookworm main contrib
deb http://line.example/debian bookworm-updates main
deb http://old.example/debian bullseye main
S
check one-line 0 "http://line.example/debian
deb [signed-by=/etc/apt/keyrings/local.gpg arch=amd64] http://line.example/debian bookworm main contrib
deb http://line.example/debian bookworm-updates main"

# Only another release, and only source entries: nothing to build from.
mkdir -p "$scratch/other/sources.list.d"
printf 'deb http://old.example/debian bullseye main\n' >"$scratch/other/sources.list"
check other 1 "debian-root: the apt sources in $scratch/other name no mirror of bookworm"
mkdir -p "$scratch/src-only/sources.list.d"
printf 'Types: deb-src\nURIs: http://src.example/debian\nSuites: bookworm\n' \
  >"$scratch/src-only/sources.list.d/debian.sources"
check src-only 1 "debian-root: the apt sources in $scratch/src-only name no mirror of bookworm"

[ "$failures" -eq 0 ]
