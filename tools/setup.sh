#!/usr/bin/env bash
# Installs every Debian package the project needs to build and test it; safe to run again.
set -euo pipefail
if (($# > 0)); then
    echo "usage: tools/setup.sh" >&2
    exit 2
fi

packages=(
    # Build
    cmake ninja-build g++ clang libclang-rt-14-dev lld ccache
    # Libraries
    pkg-config libturbojpeg0-dev
    # MJPEG frames made and read back by the colour processor tests
    libjpeg-turbo-progs
    # Tests, benchmarks, formatting
    libgtest-dev libgmock-dev libbenchmark-dev clang-format
    # Independent readers of what the project writes, and the test sandbox
    sox imagemagick python3 python3-opencv iproute2 util-linux
    # Older processors' instruction sets, emulated, for the depth kernels of each level
    qemu-user
    # The emulated cameras: udev testbeds (udevadm for umockdev-record), and clients nobody here wrote
    umockdev libumockdev-dev udev libudev-dev v4l-utils ffmpeg
    # The FX2 boards: libusb, and lsusb to read the emulated board back
    libusb-1.0-0-dev usbutils
    # The ALSA audio back end, and the emulated sound card checked with alsa-utils
    libasound2-dev alsa-utils
    # The benchmark program tried as a user would: in a terminal, its YAML read back by another reader
    tmux python3-yaml
    # The viewer: Qt 5 widgets, OpenGL and XML, and the X server, authority and input driver its tests run under
    qtbase5-dev libqt5opengl5-dev libgl-dev xvfb xauth xdotool python3-numpy
    # The viewer demo on a virtual display: its windows found by xwininfo
    x11-utils
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} == 0)); then
    echo "setup: all ${#packages[@]} packages present"
    exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
echo "setup: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
