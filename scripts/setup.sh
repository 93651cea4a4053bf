#!/usr/bin/env bash
# Installs the Debian packages the player needs to build, run and be tested, on Debian 12
# (bookworm) or 13 (trixie). Safe to run again: it installs only what is missing. Runs apt
# directly as root, otherwise through sudo.
set -euo pipefail

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null; then
    sudo=(sudo)
else
    sudo=(false)
fi
apt_get() { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }

# The LLVM the system's clang is (14 on Debian 12, 19 on 13): its sanitizer runtimes and
# profile tools carry that number in their package names.
llvm_version() {
    apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1
}
llvm=$(llvm_version)
if [ -z "$llvm" ]; then
    apt_get update -qq
    llvm=$(llvm_version)
fi
[ -n "$llvm" ] || { echo "setup: the package list offers no clang" >&2; exit 1; }

packages=(
    # build
    cmake ninja-build g++ pkg-config
    qt6-base-dev libfluidsynth-dev libsdl2-dev
    # run natively on Wayland sessions
    qt6-wayland
    # reading aloud: Qt's text-to-speech and its speech-dispatcher plug-in (its CMake package
    # needs Qt's QML integration, which the Debian package does not pull in)
    qt6-speech-dev qt6-speech-speechd-plugin qt6-declarative-dev
    libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
    # the player's own texts in Japanese (lrelease, lupdate) and Qt's own Japanese texts
    qt6-l10n-tools qt6-translations-l10n
    # run: the stand-in font for the game's Gothic face and a General MIDI soundfont
    fonts-ipafont-gothic timgm6mb-soundfont
    # tests and benchmarks (sf3convert makes a soundfont with compressed samples; Qt's VNC
    # platform plug-in runs the player without a display for the signal test)
    qt6-qpa-plugins
    libgtest-dev libbenchmark-dev xvfb xauth xdotool xclip imagemagick sf3convert
    # the real-window check closes the window through a small Python script; the
    # accessibility check reads the window through the AT-SPI bus, as a screen reader does
    python3 at-spi2-core python3-pyatspi dbus-daemon
    # and hears reading aloud: speech-dispatcher with a Japanese voice, its sound written to a
    # file through ALSA
    speech-dispatcher speech-dispatcher-audio-plugins speech-dispatcher-espeak-ng
    # pkill, which ends the speech service the check started
    procps
    # the screen reader players use, speaking the demo in the real-window check; a window
    # manager and its command line for the desktop's own full screen; a Wayland compositor
    # with a headless output, a client that types into it, the clipboard's reader and a
    # screenshot tool for it
    orca openbox wmctrl sway wtype wl-clipboard grim
    # the fuzz targets: clang with its libFuzzer, sanitizer and profile runtimes; the
    # coverage report's llvm-profdata and llvm-cov
    clang "libclang-rt-$llvm-dev" "llvm-$llvm"
    # the package and the checks of what it installs
    debhelper dpkg-dev lintian desktop-file-utils appstream man-db
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "${sudo[0]:-}" = false ]; then
    echo "setup: need root or sudo to install: ${missing[*]}" >&2
    exit 1
fi

echo "setup: installing ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
