#!/usr/bin/env bash
# Builds the release programs and installs them with cmake --install into a scratch
# prefix; builds the package programs (linked dynamically), makes the Debian
# package and unpacks it into another scratch root. Checks each installed program
# on one short session and its --version, its gzipped man page (formats without
# warnings), and for the package: the copyright file and changelog, one version for
# the package and the programs, and no error or warning from lintian.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
cmake --install build/release --prefix "$work/prefix" >/dev/null
cmake --preset package >/dev/null
cmake --build --preset package >/dev/null
(cd build/package && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(echo "$work"/deb/*.deb)
dpkg-deb -x "$deb" "$work/root"

passed=0
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
ok() { passed=$((passed + 1)); }

expected=$'READY\r\nD>1+2\r\n                     3 (0x00000003)\r\nD>quit\r\n'
package_version=$(dpkg-deb -f "$deb" Version)
for root in "$work/prefix" "$work/root/usr"; do
  for program in velmina velmora; do
    got=$(printf '1+2\nquit\n' | "$root/bin/$program"; echo x)
    if [ "${got%x}" != "$expected" ]; then
      fail "$root/bin/$program gave:"; printf '%s' "${got%x}" | od -c | head
    else ok; fi
    # velmina reports the package's version; velmora the same with its letter A.
    want="velmina $package_version"
    [ $program = velmora ] && want="velmora ${package_version%.*}A.${package_version##*.}"
    version=$("$root/bin/$program" --version | head -n 1)
    if [ "$version" != "$want" ]; then fail "$program --version: '$version', expected '$want'"; else ok; fi
    page="$root/share/man/man1/$program.1.gz"
    if [ ! -f "$page" ]; then
      fail "no man page $page"
    else
      warnings=$(man --warnings -l "$page" 2>&1 >/dev/null || true)
      if [ -n "$warnings" ]; then fail "$page: $warnings"; else ok; fi
    fi
  done
done

doc="$work/root/usr/share/doc/velmora"
for file in copyright changelog.gz; do
  if [ -f "$doc/$file" ]; then ok; else fail "the package has no $doc/$file"; fi
done
changelog_version=$(zcat "$doc/changelog.gz" | sed -n '1s/^velmora (\([^)]*\)).*/\1/p')
if [ "$changelog_version" != "$package_version" ]; then
  fail "changelog names version '$changelog_version', the package is '$package_version'"
else ok; fi
for program in "$work"/root/usr/bin/*; do
  if readelf -d "$program" | grep -q NEEDED; then ok; else fail "$program is not linked dynamically"; fi
done

# lintian fails on an error or a warning (or when it cannot run); information
# tags are no failures.
if report=$(lintian --fail-on error,warning "$deb" 2>&1); then ok; else fail "lintian:"; echo "$report"; fi

echo "install: $passed passed, $failed failed"
[ $failed -eq 0 ]
