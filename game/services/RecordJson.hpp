#pragma once
// The JSON form of the records the remote configuration serves: an object with
// one member per field, named as the field, in declaration order. Reading never
// throws: text that is not a JSON object, or a member of the wrong type, gives
// no record; members left out keep the record's defaults; others are ignored. (The
// unit record reads its document more strictly: IdInfo::FromJson.)
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

namespace game {

// members: a range of {name, pointer to member}, all of one value type.
template <class Record, class Members>
std::string RecordToJson(const Record& record, const Members& members) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [name, member] : members) j[name] = record.*member;
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <class Record, class Members>
std::optional<Record> RecordFromJson(std::string_view text, const Members& members) {
    const nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!j.is_object()) return std::nullopt; // a parse error gives a discarded value, not an object
    Record record;
    for (const auto& [name, member] : members) {
        auto it = j.find(name);
        if (it == j.end()) continue;
        using Value = std::remove_reference_t<decltype(record.*member)>;
        if (it->type() != nlohmann::json(Value{}).type()) return std::nullopt;
        record.*member = it->template get<Value>();
    }
    return record;
}

} // namespace game
