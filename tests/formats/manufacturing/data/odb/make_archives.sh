#!/bin/sh
# Rebuilds the archive forms of the hand-written job "demo":
#   demo.tgz  the job folder as a gzip-compressed tar archive (GNU tar);
#   demo_z/   a copy of the job whose info, matrix and profile files are
#             stored only in their ".Z" form (Debian ncompress);
#   demo_mm/  a copy whose info and profile (kept, written by hand) put the
#             board in millimetres; every other file is the job's own.
# Run from this folder after editing demo/.
set -eu
cd "$(dirname "$0")"
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime='2026-12-13 12:00:00Z' \
    -cf - demo | gzip -n -9 > demo.tgz
rm -rf demo_z
cp -r demo demo_z
for f in misc/info matrix/matrix steps/pcb/profile; do
  compress -f "demo_z/$f"
done
(cd demo && find . -type f) | while read -r f; do
  case "$f" in
    ./misc/info | ./steps/pcb/profile) ;;
    *) mkdir -p "demo_mm/$(dirname "$f")" && cp "demo/$f" "demo_mm/$f" ;;
  esac
done
# The LZW decoder's fixtures: one text, compressed with 10, 12 and 16 bit
# codes (the narrow tables fill and clear again and again).
for b in 10 12 16; do
  compress -b "$b" -c lzw_words.txt > "lzw_words_b$b.Z"
done
