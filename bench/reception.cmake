# Demodulator benchmarks.
