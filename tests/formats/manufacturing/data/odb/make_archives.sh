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
# 9-bit codes (the table fills and stays 9 bits wide) and an empty file.
compress -b 9 -c lzw_words.txt > lzw_words_b9.Z
compress -c < /dev/null > empty.Z || test $? -eq 2  # 2: the output is not smaller
# Archives in the other forms GNU tar writes: pax headers for a path of 290
# bytes and for a UTF-8 name, and a 1 MB file with holes (HEAD at 0, MIDDLE
# at 409600) in GNU and in pax sparse form, and a 64 GB file that is one
# hole. Made in a scratch folder that holds the sparse files.
here=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
step=$(printf 'step_%0125d' 7)
layer=$(printf 'layer_%0124d' 3)
mkdir -p paxjob/misc "paxjob/steps/$step/layers/$layer" "jöb/misc" sparsejob/misc bombjob/misc
for d in paxjob jöb sparsejob bombjob; do printf 'UNITS=INCH\n' > "$d/misc/info"; done
cp "$here/demo/steps/pcb/layers/top/features" "paxjob/steps/$step/layers/$layer/features"
truncate -s 1048576 sparsejob/misc/hole.bin
printf 'HEAD' | dd of=sparsejob/misc/hole.bin conv=notrunc status=none
printf 'MIDDLE' | dd of=sparsejob/misc/hole.bin bs=1 seek=409600 conv=notrunc status=none
truncate -s 64G bombjob/misc/hole.bin
same="--sort=name --owner=0 --group=0 --numeric-owner --mtime=2026-12-14T00:00:00Z"
pax="--format=pax --pax-option=delete=atime,delete=ctime"
# shellcheck disable=SC2086
{
  tar $same $pax -cf - paxjob | gzip -n -9 > "$here/pax_long_path.tgz"
  tar $same $pax -cf - jöb | gzip -n -9 > "$here/pax_utf8_name.tgz"
  tar $same --format=gnu --sparse -cf - sparsejob | gzip -n -9 > "$here/sparse_gnu.tgz"
  tar $same $pax --sparse -cf - sparsejob | gzip -n -9 > "$here/sparse_pax.tgz"
  tar $same --format=gnu --sparse -cf - bombjob | gzip -n -9 > "$here/sparse_bomb.tgz"
}
