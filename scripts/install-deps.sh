#!/bin/sh
# Installs the Debian packages needed to build, run and test Tollivar.
# Packages already installed are skipped; the package lists are refreshed only
# when something is missing.
set -eu

packages="cmake g++ make openssl pkg-config libjpeg-dev libdeflate-dev zlib1g-dev
qtbase5-dev qtdeclarative5-dev qtquickcontrols2-5-dev
qml-module-qtquick2 qml-module-qtquick-controls2 qml-module-qtquick-templates2
qml-module-qtquick-layouts qml-module-qtquick-window2 qml-module-qtquick-dialogs
qml-module-qtquick-controls qml-module-qt-labs-folderlistmodel qml-module-qt-labs-settings
fonts-dejavu-core
openjdk-17-jdk-headless liblucene8-java libpdfbox2-java libapache-poi-java libgoogle-gson-java
${EXTRA_PACKAGES:-}"

missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
        missing="$missing $package"
    fi
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    sudo=""
else
    sudo="sudo"
fi
$sudo apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
