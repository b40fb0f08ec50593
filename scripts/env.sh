# Shared settings of the build scripts (sourced, not run).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${ORVIK_JOBS:-$(nproc)}"
# Lets a clone in another folder (as CI makes) reuse the compiler cache.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"
