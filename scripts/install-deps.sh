#!/bin/sh
# Installs the Debian packages needed to build, run and test Tollivar.
# Packages already installed are skipped; the package lists are refreshed only
# when something is missing.
set -eu

# Build: compiler, CMake, Qt (Core, Gui, Widgets, Network, Qml, Quick, Quick Controls 2),
# and openssl for the certificates.
# Window: the QML modules its screens import. The folder dialog's own screen also needs
# Quick Controls 1; the Qt.labs modules it imports come with qml-module-qtquick-dialogs,
# as the Controls 2 templates come with qml-module-qtquick-controls2. Fonts for the
# window drawn off screen in the tests.
# Thumbnails: libjpeg (decoding shrunk in the DCT), libheif (HEIC, HEIF and AVIF, its
# HEVC and AV1 decoders and encoders built in), libwebp (WebP), libdeflate and zlib (PNG),
# found through pkg-config.
# Search engine: the Java runtime and compiler, and the libraries it is built against.
# Tests: the desktop entry and AppStream validators, ip for the test networks, and the
# image plug-ins of KDE and Qt (EPS through Ghostscript, PSD, XCF, TIFF, ...), which must
# never decide what a thumbnail decodes.
# Phone connections: the OpenSSL headers. Fuzzing: clang and its sanitizer runtimes.
packages="cmake g++ make openssl libssl-dev clang libclang-rt-14-dev
pkg-config libjpeg-dev libheif-dev libwebp-dev libdeflate-dev zlib1g-dev
qtbase5-dev qtdeclarative5-dev qtquickcontrols2-5-dev
qml-module-qtquick2 qml-module-qtquick-controls2
qml-module-qtquick-layouts qml-module-qtquick-window2 qml-module-qtquick-dialogs
qml-module-qtquick-controls
fonts-dejavu-core
openjdk-17-jdk-headless liblucene8-java libpdfbox2-java libapache-poi-java libgoogle-gson-java
desktop-file-utils appstream iproute2 kimageformat-plugins qt5-image-formats-plugins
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
