# Sourced by the build scripts: compiler launcher arguments for CMake when
# ccache is there, and the base folder that makes its keys independent of
# where the checkout lies.
NORVANE_LAUNCHER=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
  export CCACHE_NOHASHDIR=1
  NORVANE_LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  ccache --max-size=20G >/dev/null 2>&1 || true
fi
