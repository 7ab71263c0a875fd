#!/bin/sh
# Builds the Debian package of Tollivar from this checkout: a Release build with the
# system layout (the user's files in their XDG folders), made with debhelper from the
# packaging in app/desktop/debian/. Installs what the build needs first (as root, or
# through sudo). Leaves the package in OUT as its only tollivar_<version>_<arch>.deb.
#
# Usage: scripts/make-deb.sh OUT
set -eu
if [ $# -ne 1 ]; then
    echo "Usage: $0 OUT" >&2
    exit 2
fi
source=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)

version=$(sed -n 's/^project(Tollivar VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
released=$(sed -n 's/^set(TOLLIVAR_RELEASE_DATE \(.*\))$/\1/p' "$source/app/desktop/CMakeLists.txt")
revision=1

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

apt_get() {
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends "$@"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/tollivar-$version"
mkdir "$tree"

# The checkout's files as they are now, without build trees or anything git ignores.
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
        tar --null --ignore-failed-read -T - -cf -) | tar -C "$tree" -xf -
else
    tar -C "$source" --exclude='./build*' -cf - . | tar -C "$tree" -xf -
fi
cp -R "$tree/app/desktop/debian" "$tree/debian"
cat >"$tree/debian/changelog" <<EOF
tollivar ($version-$revision) unstable; urgency=medium

  * Tollivar $version.

 -- Tollivar <packages@tollivar.app>  $(date -u -R -d "$released")
EOF

if ! command -v dpkg-checkbuilddeps >/dev/null 2>&1 ||
    ! (cd "$tree" && dpkg-checkbuilddeps) >/dev/null 2>&1; then
    echo "Installing the packages the build needs"
    as_root apt-get update -qq
    apt_get install dpkg-dev
    apt_get build-dep "$tree"
fi

(cd "$tree" && dpkg-buildpackage --build=binary --no-sign -j"$(nproc)")

rm -f "$out"/tollivar_*.deb
mv "$work"/tollivar_"$version-$revision"_*.deb "$out"/
ls "$out"/tollivar_*.deb
