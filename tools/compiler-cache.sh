# Sourced by the build scripts: compile through ccache when it is installed, so a build tree
# made anew (CI's clean clone, a second build folder) reuses what an earlier build compiled.
# A launcher the caller has already chosen is kept.
if command -v ccache >/dev/null 2>&1; then
    export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
    export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
fi
# Paths inside the tree count as relative, and the build folder is not part of the key: a clone
# in another folder hits what this one compiled (CI builds a fresh clone every run).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
