#pragma once
// A fault a fuzz target finds: the message, then an abort that libFuzzer reports with the input.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void Fault(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

} // namespace fuzz
