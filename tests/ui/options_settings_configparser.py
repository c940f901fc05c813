#!/usr/bin/env python3
"""Reads the settings file the options frame's OK writes with configparser.

    options_settings_configparser.py TEST_UI_BINARY WORK_DIR

Runs the OK test of TEST_UI_BINARY with NORVANE_OPTIONS_SETTINGS_COPY set,
so that it leaves a copy of the written file, and checks that another INI
reader finds every edited section whole: the general values, 23 numbers in
each hotkey section, the grid sections and no run-time cross-probe word.
"""
import configparser
import os
import subprocess
import sys

binary, work = sys.argv[1], sys.argv[2]
os.makedirs(work, exist_ok=True)
copy = os.path.join(work, "norvane.ini")
if os.path.exists(copy):
    os.remove(copy)
env = dict(os.environ, NORVANE_OPTIONS_SETTINGS_COPY=copy)
subprocess.run([binary, "--gtest_filter=OptionsFrameTest.OkWritesTheSettingsAndCancelWritesNothing"],
               check=True, env=env, stdout=subprocess.DEVNULL)

ini = configparser.ConfigParser(interpolation=None, strict=True)
with open(copy, encoding="ascii") as f:
    ini.read_file(f)
general = ini["GENERAL"]
assert general.getint("SNAPDIRECTION") == 1, general.get("SNAPDIRECTION")
for key in ("DONOTSHOWSTARTPAGE", "AUTOSELECT", "DONOTAGAINSNAPSHOT", "AUTOSETHOTKEY"):
    assert general.get(key) in ("0", "1"), key
for key in ("CURSORSTYLE", "DESIGNUNIT"):
    general.getint(key)
assert not any("CROSSPROBE" in key.upper() and key.upper() != "CROSSPROBEAFTERIMPORT" for key in general), list(general)
keys = ["MCLICK", "MDRAG", "RCLICK", "RDRAG", "SCROLLUP", "SCROLLDOWN", "SCROLLUPCTRL", "SCROLLDOWNCTRL",
        "SCROLLUPSHIFT", "SCROLLDOWNSHIFT", "PAGEUPNORMAL", "PAGEUPCTRL", "PAGEUPSHIFT", "PAGEDOWNNORMAL",
        "PAGEDOWNCTRL", "PAGEDOWNSHIFT", "HOMENORMAL", "HOMECTRL", "HOMESHIFT", "ENDNORMAL", "ENDCTRL",
        "ENDSHIFT", "TOOLS"]
for section in ("HOTKEY_PCB", "HOTKEY_SCH", "HOTKEY_GRB"):
    values = ini[section]
    assert sorted(k.upper() for k in values) == sorted(keys), (section, list(values))
    for key in keys:
        values.getint(key)
for section in ("GRID_PCB", "GRID_SCH", "GRID_GRB"):
    grid = ini[section]
    assert grid.get("SNAPTOGRID") in ("0", "1")
    grid.getint("GRIDSTYLE")
    grid.getint("DISPLAYGRID_INTERVAL")
    x, y = grid.get("ROUTING_GRID0").split(":")
    assert float(x) > 0 and float(y) > 0
assert ini["TIPOFTHEDAY"].get("TIPOFTHEDAY_STARTUP") in ("0", "1")
print("settings file read whole:", ", ".join(ini.sections()))
