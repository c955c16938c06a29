// Bytes as a --sdk behaviour file. Anything but a BehaviourError naming the
// file is a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sdk/desktop/SdkBehaviour.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        sdk::ParseBehaviour(text, "fuzz-sdk.json");
    } catch (const sdk::BehaviourError& e) {
        // "FILE: place: what"
        if (std::string_view(e.what()).rfind("fuzz-sdk.json: ", 0) != 0) {
            std::fprintf(stderr, "behaviour error without its file: %s\n", e.what());
            std::abort();
        }
    }
    return 0;
}
