#!/usr/bin/env bash
# Builds the release programs (static PIE) and installs them with a plain cmake
# --install into a scratch prefix; builds the package programs (linked
# dynamically), makes the Debian package and unpacks it into another scratch root.
# Checks each installed program on one short session and its --version, that it is
# stripped and linked as its build says, its gzipped man page (formats without
# warnings), the copyright file and changelog, and the hardening: what
# hardening-check can see, the hardening flags in every compile command, and for
# the static programs what hardening-check cannot see in them, in their code. For
# the package: one version for the package and the programs, a manual page made by
# help2man from --help and --version without warnings, and no tag at all from
# lintian --pedantic -I. Last, the release install's manifest removes every file
# it installed.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
# The scratch install writes build/release/install_manifest.txt, which a user's
# own install of the release build left for its removal (as root, perhaps: it is
# moved aside, not written over): it is put back.
manifest=build/release/install_manifest.txt
restore_manifest() {
  if [ -f "$work/install_manifest.txt" ]; then cp "$work/install_manifest.txt" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$work"
}
if [ -f "$manifest" ]; then cp "$manifest" "$work/install_manifest.txt"; fi
trap restore_manifest EXIT
rm -f "$manifest"

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
# As the README installs them, without --strip: the release preset strips them.
cmake --install build/release --prefix "$work/prefix" >/dev/null
cp "$manifest" "$work/scratch_manifest.txt"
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

for root in "$work/prefix" "$work/root/usr"; do
  for file in copyright changelog.gz; do
    if [ -f "$root/share/doc/velmora/$file" ]; then ok; else fail "no $root/share/doc/velmora/$file"; fi
  done
done
doc="$work/root/usr/share/doc/velmora"
changelog_version=$(zcat "$doc/changelog.gz" | sed -n '1s/^velmora (\([^)]*\)).*/\1/p')
if [ "$changelog_version" != "$package_version" ]; then
  fail "changelog names version '$changelog_version', the package is '$package_version'"
else ok; fi
# Both installs strip the programs; the package's are linked dynamically, the
# release build's are static position-independent executables.
for program in "$work"/root/usr/bin/* "$work"/prefix/bin/*; do
  kind="dynamically linked"
  [[ $program == "$work/prefix/"* ]] && kind="static-pie linked"
  description=$(file -b "$program")
  if [[ $description == *"pie executable"*"$kind"*", stripped" ]]; then ok; else fail "$program: $description"; fi
done
for program in "$work"/root/usr/bin/*; do
  if readelf -d "$program" | grep -q NEEDED; then ok; else fail "$program is not linked dynamically"; fi
done

# Every hardening feature, as hardening-check reads it from the programs. Its
# stack-clash line says "yes" only for a program with a stack allocation of
# variable size (alloca, a variable-length array), which ISO C++ does not have, and
# no frame here is large enough to need a probe: "unknown" is what it says of a
# program built with the flag, so the flag is looked for in the compile commands.
#
# Of a static PIE it cannot see three more: it takes a position-independent
# executable without a dynamic loader (no INTERP, so no PHDR program header) for a
# shared library, which it ignores, and it looks for the stack protector's
# __stack_chk_fail and the fortified __*_chk functions among the symbols a program
# takes from a shared C library, whereas a static program has them in itself. So
# of the installed static programs it must say exactly that, and the build tree's
# unstripped programs, whose code the installed ones carry byte for byte, show the
# rest: the program's own functions (calc::) call __stack_chk_fail and a fortified
# function.
clash_unknown=' Stack clash protection: unknown, no -fstack-clash-protection instructions found'
static_unseen=$(printf '%s\n' \
  ' Position Independent Executable: no, regular shared library (ignored)' \
  ' Stack protected: no, not found!' \
  ' Fortify Source functions: unknown, no protectable libc functions used')
for program in "$work"/root/usr/bin/* "$work"/prefix/bin/*; do
  report=$(hardening-check "$program" 2>&1) || true
  lacking=$(sed -n '2,$p' <<<"$report" | grep -v ': yes' | grep -vxF -e "$clash_unknown" || true)
  [[ $program == "$work/prefix/"* ]] && lacking=$(grep -vxF -e "$static_unseen" <<<"$lacking" || true)
  if [ -z "$lacking" ] && [ "$(wc -l <<<"$report")" -ge 8 ]; then ok; else fail "hardening-check:"; echo "$report"; fi
done
for program in velmina velmora; do
  built=build/release/$program
  if readelf -lW "$built" | grep -q '^ *INTERP\b' || ! readelf -hW "$built" | grep -q 'Type: *DYN'; then
    fail "$built is no static position-independent executable"
  else ok; fi
  objcopy -O binary --only-section=.text "$built" "$work/built.text"
  objcopy -O binary --only-section=.text "$work/prefix/bin/$program" "$work/installed.text"
  if cmp -s "$work/built.text" "$work/installed.text"; then ok; else fail "the installed $program's code is not $built's"; fi
  # Each function of calc:: that calls a check, once per check's name.
  calls=$(objdump -d --no-show-raw-insn -C "$built" |
    awk '/^[0-9a-f]+ <.*>:$/ { own = index($0, "<calc::") > 0 }
         own && /call.*<_+[a-z_]*_chk(_fail)?>$/ { sub(/.*<_+/, ""); sub(/>$/, ""); print }' | sort -u)
  if grep -qx 'stack_chk_fail' <<<"$calls"; then ok; else fail "no function of $built calls __stack_chk_fail"; fi
  if grep -v 'stack_chk_fail' <<<"$calls" | grep -q .; then ok; else fail "no function of $built calls a fortified function"; fi
done
# Every compile command of both builds has every hardening flag.
flags=(-fstack-protector-strong -fstack-clash-protection -D_FORTIFY_SOURCE=2)
case $(uname -m) in x86_64 | i?86) flags+=(-fcf-protection) ;; esac
for build in release package; do
  for flag in "${flags[@]}"; do
    lacking=$(grep '"command":' "build/$build/compile_commands.json" | grep -vcF -- " $flag " || true)
    if [ "$lacking" -eq 0 ]; then ok; else fail "$lacking compile commands of build/$build lack $flag"; fi
  done
done

# help2man makes a manual page from --help and --version without a warning, and
# the page formats without one; the copyright line ends a sentence of its own.
for program in velmina velmora; do
  if ! help2man -N "$work/root/usr/bin/$program" >"$work/$program.h2m" 2>"$work/help2man.err" ||
    [ -s "$work/help2man.err" ]; then
    fail "help2man $program:"; cat "$work/help2man.err"
    continue
  fi
  warnings=$(man --warnings -l "$work/$program.h2m" 2>&1 >/dev/null || true)
  text=$(MANWIDTH=200 man -l "$work/$program.h2m" 2>/dev/null)
  if [ -n "$warnings" ]; then
    fail "help2man's page of $program: $warnings"
  elif ! grep -q 'the velmora developers\.  *License MIT' <<<"$text"; then
    fail "help2man's page of $program runs the copyright line into the licence:"
    sed -n '/COPYRIGHT/,+3p' <<<"$text"
  else ok; fi
done

# lintian, pedantic and with information tags, has no tag to give (and must run;
# as root it says on standard error that it would rather not).
if tags=$(lintian --pedantic -I --fail-on error,warning,info,pedantic "$deb" 2>"$work/lintian.err") &&
  [ -z "$tags" ]; then
  ok
else fail "lintian:"; echo "$tags"; cat "$work/lintian.err"; fi

# The release install's manifest names every file it installed, one a line, and
# removes them all (the folders stay).
installed=$(find "$work/prefix" ! -type d | sort)
if [ "$installed" = "$(sort "$work/scratch_manifest.txt")" ]; then ok; else
  fail "the install manifest does not name the installed files:"; cat "$work/scratch_manifest.txt"
fi
xargs rm <"$work/scratch_manifest.txt"
left=$(find "$work/prefix" ! -type d)
if [ -z "$left" ]; then ok; else fail "the install manifest leaves:"; echo "$left"; fi

echo "install: $passed passed, $failed failed"
[ $failed -eq 0 ]
