# Shared by the scripts: the checkout's root, ccache set so fresh clones share one cache.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vesk-ccache}"
JOBS="${JOBS:-$(nproc)}"  # a shared machine sets fewer

# configure_build DIR [cmake options...]: configures once, then builds everything.
configure_build() {
    local dir="$1"
    shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}
