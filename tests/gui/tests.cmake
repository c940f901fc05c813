# The gui tests need an X server: they carry the label gui, which the plain
# test run leaves out and scripts/test.sh runs under xvfb-run.
list(APPEND extra_test_properties LABELS gui)
