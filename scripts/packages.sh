# Sourced by the other scripts: ensure_packages CHECK:PACKAGE ... installs each
# Debian package whose check fails (a command name, a path that must exist, or
# "dpkg" for the package itself being installed), when running as root with
# apt-get; elsewhere it names what is missing and fails.
ensure_packages() {
  local missing=() item check package
  for item in "$@"; do
    check=${item%%:*}
    package=${item#*:}
    if [[ $check == dpkg ]]; then
      dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' && continue
    elif [[ $check == /* ]]; then
      [ -e "$check" ] && continue
    else
      command -v "$check" >/dev/null 2>&1 && continue
    fi
    missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "missing: ${missing[*]}" >&2
    echo "install them first (on Debian: apt-get install ${missing[*]})" >&2
    return 1
  fi
}

build_tools=(cmake:cmake g++:g++ make:make)
# The tests' proofs of error bounds (tests/gappa/) and the table scripts' Sollya.
proof_tools=(gappa:gappa sollya:sollya)
