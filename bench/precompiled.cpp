// The unit the benchmarks' precompiled header (precompiled.h) is built with; it defines nothing.
