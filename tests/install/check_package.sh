#!/usr/bin/env bash
# Builds the release programs, installs them with cmake --install into a scratch
# prefix, makes the Debian package, unpacks it into another scratch root, and runs
# each installed program on one short session; the man pages must be installed and
# format without warnings.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
cmake --install build/release --prefix "$work/prefix" >/dev/null
(cd build/release && cpack -G DEB -B "$work/deb" >/dev/null)
dpkg-deb -x "$work"/deb/*.deb "$work/root"

expected=$'READY\r\nD>1+2\r\n                     3 (0x00000003)\r\nD>quit\r\n'
status=0
for root in "$work/prefix" "$work/root/usr"; do
  for program in velmina velmora; do
    got=$(printf '1+2\nquit\n' | "$root/bin/$program"; echo x)
    if [ "${got%x}" != "$expected" ]; then
      echo "FAIL: $root/bin/$program gave:"; printf '%s' "${got%x}" | od -c | head
      status=1
    fi
    page="$root/share/man/man1/$program.1"
    if [ ! -f "$page" ]; then
      echo "FAIL: no man page $page"; status=1
    elif command -v man >/dev/null 2>&1; then
      warnings=$(man --warnings -l "$page" 2>&1 >/dev/null || true)
      [ -z "$warnings" ] || { echo "FAIL: $page: $warnings"; status=1; }
    fi
  done
done
[ $status -eq 0 ] && echo "install: 4 passed, 0 failed"
exit $status
