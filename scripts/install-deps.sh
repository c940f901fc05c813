#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Packages already present are left alone, so this is quick on a ready machine.
set -euo pipefail
packages=(g++ cmake ninja-build python3 pkg-config libgtest-dev libgmock-dev
          libbenchmark-dev zlib1g-dev libfreetype-dev fonts-dejavu-core locales
          libpolyclipping-dev libcairo2-dev ccache)
# DejaVu Sans Oblique and Bold Oblique: italic dialog texts draw slanted.
packages+=(fonts-dejavu-extra)
# LLVM's linker links the test programs several times faster (CMakeLists.txt).
packages+=(lld)
# Remakes the ODB++ ".Z" fixtures (tests/formats/manufacturing/data/odb).
packages+=(ncompress)
# The Allegro export's progress window is checked under Xvfb with Tk.
packages+=(tk8.6 xvfb xauth)
# Peer tool that remakes the PADS fixtures (tools/pads/make_pcbrnd_fixtures.sh).
packages+=(pcb-rnd-core pcb-rnd-io-alien pcb-rnd-io-standard)
# pcb-rnd's PNG export: the package-start benchmark's peer loads a board and
# draws it into a picture (bench/app/package_start_bench.cpp).
packages+=(pcb-rnd-export)
# gerbv: the independent Gerber reader the fixtures were checked with, and the
# benchmark's peer. The Gerber fixtures are regenerated with KiCad (Debian
# kicad, kicad-demos; tools/gerber/plot_kicad_demo.py): not needed to build or test.
packages+=(gerbv)
# libsexp: the benchmark's peer for the Zuken keyword tokenizer.
packages+=(libsexp-dev)
# Independent SVG readers that check the clipboard documents in the tests.
packages+=(libxml2-utils librsvg2-bin)
# ODB++ archives (".tgz") and ".Z" job files are read with libarchive.
packages+=(libarchive-dev)
# Share packages: zlib streams, the builder's one-file ZIP (minizip), and
# the sealing of packages with a password (libsodium).
packages+=(zlib1g-dev libminizip-dev libsodium-dev)
# Packed documents are inflated in one call with libdeflate.
packages+=(libdeflate-dev)
# pigz: the benchmark's peer for writing out a package's document.
packages+=(pigz)
# The thread sanitizer's runtime: the Pair PCB run's worker, frame and readers
# are checked under it (scripts/test-tsan.sh).
packages+=(libtsan2)
# The BoardStation writer's shell script is checked with shellcheck.
packages+=(shellcheck)
# GDSII: KLayout reads the reader's fixtures independently (ctest
# gds_vs_klayout_*, the stream benchmark's peer) and wrote one of them;
# gdspy (tools/gds/make_fixtures.py) wrote the others.
packages+=(klayout python3-gdspy)
# The net-length engine's shortest lengths are checked against networkx's
# Dijkstra over a dump of the same trace graphs (ctest net_length_networkx).
packages+=(python3-networkx)
# SQLite: the net-length benchmark's Segment-mode peer sums the same segment
# rows by net (bench/ui, linked there only). Its other peer, KiCad's pcbnew
# module (Debian kicad), runs only when installed: not needed to build or test.
packages+=(libsqlite3-dev)
# Printing to PDF: pdfinfo and pdftoppm open and render the printed
# documents in the tests (ctest printview_pdf, the view's print tests).
packages+=(poppler-utils)
missing=()
# The UI kit opens files and addresses with xdg-open; its benchmark runs
# beside GLib's main context.
packages+=(libglib2.0-dev xdg-utils)
# The real windows (gui/, the norvane program): wxWidgets 3.2 on GTK 3 with
# its aui, propgrid and ribbon libraries; GTK 3's headers for the drawing-area
# peer of the view benchmark; xvfb runs the gui tests without a display and
# xclip reads the desktop clipboard back in them.
packages+=(libwxgtk3.2-dev libgtk-3-dev xvfb xclip)
# The ribbon's pictures are the Adwaita icon theme's (gui/ribbon_icons.cpp),
# looked up by name at run time (CC-BY-SA 3.0 / LGPL-3).
packages+=(adwaita-icon-theme)
# The end-to-end suite (tests/gui/user_end_to_end.py) starts the program
# under a window manager (openbox), sends real pointer and key events
# (xdotool), reads the windows' places (x11-utils: xwininfo, xprop) and
# the screen's pixels (imagemagick's import).
packages+=(openbox xdotool x11-utils imagemagick)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Number conversions are tested under a locale with a decimal comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "warning: could not build the de_DE.UTF-8 locale" >&2
fi
