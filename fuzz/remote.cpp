// Bytes as a remote configuration document: "all_Id_data" read into the ad unit
// record and "all_Bool_data" into the switches. Reading never throws; a record
// read back from its own JSON form must come out the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "game/services/IdInfo.hpp"
#include "game/services/RemoteConfigLoader.hpp"

namespace {

template <class Record> void RoundTrip(std::string_view text, const char* what) {
    const auto record = Record::FromJson(text);
    if (!record) return;
    const std::string json = record->ToJson();
    const auto again = Record::FromJson(json);
    if (!again || !(*again == *record)) {
        std::fprintf(stderr, "%s does not read back from its own JSON: %s\n", what, json.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    RoundTrip<game::IdInfo>(text, "all_Id_data");
    RoundTrip<game::RemoteConfigLoader::CheckBools>(text, "all_Bool_data");
    return 0;
}
