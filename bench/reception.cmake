# Demodulator benchmarks: a modulated test chart through the demodulator.
target_sources(korvanel-bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/bench_demod.cpp)
target_link_libraries(korvanel-bench PRIVATE korvanel_modulator)
