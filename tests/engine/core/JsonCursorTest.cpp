/*
 * Checks that bad authored content is reported in one form, whichever reader finds it: the file,
 * the JSON pointer of the value, then what is wrong. ErrorReading sends a text through the reader
 * for its kind and returns the error, which the parameterized test compares whole with the one in
 * kBadFiles. The last test goes to JsonCursor directly for the rules on whole numbers. In a
 * pointer "~" is written "~0" and "/" is written "~1", so a key holding either remains a single
 * step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/anim/AnimationClip.hpp"
#include "engine/core/ContentError.hpp"
#include "engine/core/JsonCursor.hpp"
#include "engine/core/Material.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneLoader.hpp"
#include "sdk/desktop/SdkBehaviour.hpp"
#include "tests/TestContext.hpp"
#include "tests/engine/core/Linker.hpp"

using namespace engine;

namespace {

// Keeps the default options but for the content directory, so that what a text refers to is looked
// up among the test data.
testing_support::ContextOptions WithTestContent() {
    testing_support::ContextOptions o;
    o.engine.contentDir = std::string(SNAKEDASH_TEST_DATA) + "/content";
    return o;
}

// Every kind of authored file, read the way the game reads it; the error's text, or "" when none.
enum class Kind { Scene, Template, Material, Clip, Sdk };

// Builds a new engine for each call, so no case sees what another loaded. What was read is
// dropped, as just the error matters. An accepted text gives "", which no entry of kBadFiles
// expects, so a reader that stops refusing a value fails its case. Exceptions of other types pass
// through and fail the test.
std::string ErrorReading(Kind kind, const std::string& text) {
    testing_support::TestContext runner(WithTestContent());
    Engine& e = runner.GetEngine();
    // Has to come before the reading: several texts use the component type Linker, and the errors
    // expected are about its fields, not about an unknown type.
    testing_support::RegisterTestComponents(e);
    try {
        switch (kind) {
        case Kind::Scene: {
            // Declared inside the try, so it is destroyed before the engine it was given, also
            // when the build throws halfway.
            Scene scene(e, "Test", -1, false);
            SceneLoader(e, "scene.json").BuildScene(ParseJson(text, "scene.json"), scene);
            break;
        }
        case Kind::Template: {
            Scene scene(e, "Test", -1, false);
            // A template's text is one root object, not a list of them, so its pointers start at
            // the object's own members, as in /components/0/count.
            SceneLoader(e, "template.json").BuildRoot(ParseJson(text, "template.json"), scene);
            break;
        }
        case Kind::Material: {
            const nlohmann::json doc = ParseJson(text, "material.json");
            ReadMaterial(JsonCursor(doc, "material.json"));
            break;
        }
        case Kind::Clip:
            AnimationClip::Read(ParseJson(text, "clip.json"), "clip.json", "Clip", &e.Registry());
            break;
        case Kind::Sdk:
            // This reader takes the text itself, so errors of syntax and of content both come out
            // of this one call.
            sdk::ParseBehaviour(text, "sdk.json");
            break;
        }
    } catch (const ContentError& error) {
        return error.what();
    } catch (const sdk::BehaviourError& error) {
        return error.what();
    }
    return "";
}

struct BadFile {
    // Becomes the end of the test's name, so it must be unique and hold just letters, digits and
    // underscores, as GoogleTest requires.
    const char* name;
    Kind kind;
    std::string text;
    std::string error; // "FILE: POINTER: what"
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of BadFile;
// without it a failure would print the struct's raw bytes.
void PrintTo(const BadFile& file, std::ostream* out) {
    *out << file.name;
}

class EveryReader : public testing::TestWithParam<BadFile> {};

TEST_P(EveryReader, NamesTheFileAndTheEscapedPointerOfABadValue) {
    EXPECT_EQ(ErrorReading(GetParam().kind, GetParam().text), GetParam().error) << GetParam().text;
}

const BadFile kBadFiles[] = {
    // A key holding "/" or "~" stays one step of the pointer.
    {"scene_unknown_member", Kind::Scene, R"({"objects": [{"a/b": 1}]})",
     "scene.json: /objects/0/a~1b: unknown member of an object"},
    {"scene_unknown_field", Kind::Scene, R"({"objects": [{"components": [{"type": "Linker", "m~n": 1}]}]})",
     R"(scene.json: /objects/0/components/0/m~0n: unknown field "m~n" of Linker)"},
    {"scene_override", Kind::Scene, R"({"objects": [{"template": "Pair", "overrides": {"Linker.a/b": 1}}]})",
     R"(scene.json: /objects/0/overrides/Linker.a~1b: unknown field "a/b" of Linker)"},
    {"template_unknown_member", Kind::Template, R"({"name": "T", "m~n": true})",
     "template.json: /m~0n: unknown member of an object"},
    {"material_unknown_member", Kind::Material, R"({"color": [1, 0, 0], "a/b~c": 1})",
     "material.json: /a~1b~0c: unknown member of a material"},
    {"clip_unknown_member", Kind::Clip, R"({"length": 1, "a/b": 2})",
     "clip.json: /a~1b: unknown member of a clip"},
    {"clip_curve_unknown_member", Kind::Clip,
     R"({"length": 1, "curves": [{"property": "active", "curve": {"keys": [], "m~n": 0}}]})",
     "clip.json: /curves/0/curve/m~0n: unknown member of a curve"},
    {"clip_event_unknown_member", Kind::Clip, R"({"length": 1, "events": [{"time": 0, "m/n": 0}]})",
     "clip.json: /events/0/m~1n: unknown member of a clip event"},
    {"sdk_unknown_member", Kind::Sdk, R"({"ads": {"m~n": {}}})", "sdk.json: /ads/m~0n: unknown member"},
    {"sdk_value_under_escaped_key", Kind::Sdk, R"({"remoteConfig": {"values": {"a/b": 1}}})",
     "sdk.json: /remoteConfig/values/a~1b: expected a string"},
    // Wrong values, missing members and a wrong root read alike too.
    {"scene_layer", Kind::Scene, R"({"objects": [{"children": [{"layer": 40}]}]})",
     "scene.json: /objects/0/children/0/layer: a layer is 0 to 31"},
    {"scene_root", Kind::Scene, "[]", R"(scene.json: /: a scene file is an object with an "objects" array)"},
    {"template_int", Kind::Template, R"({"components": [{"type": "Linker", "count": 1.5}]})",
     "template.json: /components/0/count: expected an integer, found number"},
    {"material_colour", Kind::Material, R"({"color": [1, "0", 0]})",
     "material.json: /color/1: expected a number, found string"},
    {"clip_missing_length", Kind::Clip, "{}", R"(clip.json: /length: a clip needs a "length" in seconds)"},
    {"clip_argument", Kind::Clip,
     R"({"length": 1, "events": [{"time": 0, "operation": "Go", "argument": 2147483648}]})",
     "clip.json: /events/0/argument: integer out of 32-bit range"},
    {"sdk_root", Kind::Sdk, "[true]", "sdk.json: /: expected an object"},
    {"sdk_choice", Kind::Sdk, R"({"consent": {"answers": ["accept", 1]}})",
     R"(sdk.json: /consent/answers/1: expected one of "accept", "reject", "dismiss")"},
    // The text itself: line and column.
    {"clip_too_deep", Kind::Clip, std::string(65, '['),
     "clip.json: line 1, column 65: nested deeper than 64 levels"},
    {"sdk_number_too_large", Kind::Sdk, "{\"ads\": {\"initLatency\":\n 1e999}}",
     "sdk.json: line 2, column 2: a number is too large"},
};

INSTANTIATE_TEST_SUITE_P(Files, EveryReader, testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// Whole numbers read the same in every file: an integer or a number without a fraction, within range.
TEST(JsonCursor, ReadsWholeNumbersWithinTheirRange) {
    // One string serves for both outcomes: a read that wrongly succeeds compares its number with
    // an error message, and so fails.
    struct Case {
        const char* text;
        std::function<int(const JsonCursor&)> read;
        std::string expected; // the number, or the error's message
    };
    const auto any = [](const JsonCursor& c) { return c.Int(); };
    // Takes 0 to 10 inclusive. The first text is for a whole number outside that, the second for a
    // value of the wrong type: -1.0 counts as whole and gives "outside", true gives "not frames".
    const auto frames = [](const JsonCursor& c) { return c.Int(0, 10, "outside", "not frames"); };
    const Case cases[] = {
        {"7", any, "7"},
        {"7.0", any, "7"},
        {"-2147483648", any, "-2147483648"},
        {"7.5", any, "expected an integer, found number"},
        {"\"7\"", any, "expected an integer, found string"},
        {"2147483648", any, "integer out of 32-bit range"},
        // Above INT64_MAX: read as signed it would come out negative, and in range.
        {"18446744073709551615", any, "integer out of 32-bit range"},
        {"1e10", any, "expected an integer, found number"},
        {"10", frames, "10"},
        {"11", frames, "outside"},
        {"-1.0", frames, "outside"},
        {"true", frames, "not frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Parsed by the library directly, so the cases depend on the cursor's checks and not on
        // those of ParseJson.
        const nlohmann::json doc = nlohmann::json::parse(c.text);
        try {
            EXPECT_EQ(std::to_string(c.read(JsonCursor(doc, "f.json"))), c.expected);
        } catch (const ContentError& e) {
            EXPECT_EQ(e.Message(), c.expected);
            // The value is the root of its document, whose place is written as "/" and not as an
            // empty pointer.
            EXPECT_EQ(e.Place(), "/");
        }
    }
}

} // namespace
