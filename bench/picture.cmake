# Bitmap file benchmarks.
target_sources(korvanel-bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/bench_bmp.cpp)
# Picture transforms.
target_sources(korvanel-bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/bench_transforms.cpp)
