#!/bin/sh
# qed2pcb.sh - loads the design written by Norvane Editor into BoardStation.
# Version 1.0.0 (2026-12-13)
#
# Run from anywhere: the design folder is the folder of this script. With
# "-nodisplay" the librarian runs without its window.

design_dir=$(dirname -- "$0")

if [ ! -d "$design_dir" ]; then
  echo "Destination directory does not exist."
  exit 1
fi
if [ ! -d "$design_dir/qed2pcb" ]; then
  echo "The resource directory '\${PCBHOME}/qed2pcb' does not exist."
  exit 1
fi

if [ -f "$design_dir/qed2pcb.log" ]; then
  rm -f -- "$design_dir/qed2pcb.log"
fi

cd -- "$design_dir" || exit 1
design_name=$(pwd)
# The design name goes into a quoted librarian string: its backslashes and
# double quotes are escaped there.
quoted_name=$(printf '%s' "$design_name" | sed -e 's/\\/\\\\/g' -e 's/"/\\"/g')

display_option=""
if [ "$1" = "-nodisplay" ]; then
  display_option="-nodisplay"
fi

# The librarian reads its commands from standard input: run the loader
# script, then close the session.
close_line="\$\$close_session(@void);"
printf '%s\n%s\n' "\$dofile(\"$quoted_name/qed2pcb/qed2pcb.dofile\");" "$close_line" |
  librarian $display_option .
