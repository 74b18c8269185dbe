#!/usr/bin/env bash
# The one list of Debian 12 packages the game, its tests and its benchmarks need.
# Installs only what is missing; does nothing when everything is there.
set -euo pipefail

PACKAGES=(
    # toolchain
    g++ cmake ninja-build ccache lld pkg-config
    # engine base library
    libmimalloc-dev libsdl2-dev libfmt-dev
    # file layer, signatures and XML data
    zlib1g-dev libssl-dev libxml2-dev
    uuid-dev  # game identifiers of new games
    libbullet-dev  # physics worlds (game/physics): collision filtering, broadphase, dynamics
    # renderer (game/zyngfx): the Vulkan loader, Mesa's software device where no GPU is,
    # and the run-time shader compiler with its SPIR-V tools
    libvulkan-dev mesa-vulkan-drivers glslang-dev spirv-tools
    vulkan-validationlayers  # the renderer's checked runs (VK_INSTANCE_LAYERS=VK_LAYER_KHRONOS_validation)
    libstb-dev  # PNG mouse cursors (game/input)
    libluajit-5.1-dev  # behaviour scripts of UI presentations (game/uiruntime)
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # headless runs of the game window
    xvfb xauth
    python3  # the layering check of CI (scripts/check-boundaries.py)
    # habits, not gates: the code's format and its fault-finding checks
    clang-format clang-tidy
    # fuzzing the readers (scripts/fuzz.sh): clang with libFuzzer
    clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
