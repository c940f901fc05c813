# The Allegro export's exchange file is in the layout Allegro's import
# scripts read; the exchange-format tests' converter turns it into the
# layout our reader takes, so the translator tests can read it back.
target_sources(test_integration PRIVATE ${CMAKE_SOURCE_DIR}/tests/formats/qea/qea_export_converter.cpp)
