# Bitmap file benchmarks.
