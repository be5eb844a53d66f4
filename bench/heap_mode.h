// How the benchmark's heap behaves, chosen by LUMO_BENCH_MALLOC: "steady" keeps its blocks (no
// blocks of their own for large buffers, no giving memory back), "default" is glibc's as the
// program runs. On a virtual machine a fresh page costs a fault far dearer than the work
// measured, and with the default heap which side of a comparison pays for pages depends on
// when glibc gives memory back, not on the code compared.
#pragma once

#include <malloc.h>

#include <cstdlib>
#include <string>

// Sets the heap as LUMO_BENCH_MALLOC asks (or as steady_by_default says when it is unset);
// true when the heap is steady.
inline bool set_heap_mode(bool steady_by_default) {
    const char* mode = std::getenv("LUMO_BENCH_MALLOC");
    const bool steady = mode ? std::string(mode) == "steady" : steady_by_default;
    if (steady) {
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 512 << 20);
    }
    return steady;
}
