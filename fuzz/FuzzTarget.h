#pragma once

// The one entry point every fuzz target defines (libFuzzer's signature). With
// libFuzzer it is driven by the fuzzer; otherwise replay_main.cpp runs it
// over every file of the corpus folders it is given.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// Optional: set-up before the first input (libFuzzer calls it when defined).
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));
