#!/usr/bin/env bash
# Installs everything Vantry needs to build, run and test on Debian 12.
# Idempotent: packages already present are skipped, npm ci runs only when the lock changed.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  # toolchain
  build-essential cmake pkg-config ninja-build git ccache
  # desktop shell
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev
  # core libraries
  libglib2.0-dev libicu-dev nlohmann-json3-dev libcurl4-openssl-dev libssl-dev
  libsodium-dev libzip-dev libbrotli-dev libpoppler-cpp-dev libpoppler-private-dev ca-certificates
  libtesseract-dev libleptonica-dev tesseract-ocr-fra tesseract-ocr-eng tesseract-ocr-osd
  # tests and benchmarks
  libgtest-dev libgmock-dev libcpp-httplib-dev
  # recognition tests write TIFF tags; its benchmark compares with the command-line tool
  libtiff-dev tesseract-ocr
  xvfb xauth x11-utils x11-apps xdotool xcompmgr dbus-x11 dbus-daemon at-spi2-core minisign chromium fd-find openssl bc sqlite3
  # benchmarks compare whole processes (warm-up, runs in both orders, medians)
  hyperfine e2fsprogs
  qpdf poppler-utils libcairo2-dev libpango1.0-dev fonts-dejavu-core
  nodejs
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "install: apt packages: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Node packages, from the committed lock only.
if [ -f package-lock.json ]; then
  stamp=node_modules/.lock-stamp
  if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
    npm ci --no-audit --no-fund
    cp package-lock.json "$stamp"
  fi
fi
echo "install: done"
