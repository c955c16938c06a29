/*
 * Checks that a component can hold a plain struct as a field, with the struct's own Fields listing
 * its members under a nested JSON object. World registers the component type, and its Load turns a
 * JSON text into the active scene. One test follows a nested record through loading, dumping and
 * instantiating. The other feeds in malformed records and compares the place carried by the
 * ContentError.
 */
#include <gtest/gtest.h>

#include "engine/core/ContentError.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneLoader.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/StateDump.hpp"
#include "tests/TestContext.hpp"

using namespace engine;

namespace {

// A struct held by value, with a reference among its members.
struct Settings {
    std::string unit = "default";
    bool on = true;
    SceneObject* target = nullptr;
    void Fields(FieldVisitor& v) {
        v.Visit("unit", unit);
        v.Visit("on", on);
        v.Visit("target", target);
    }
};

class Holder : public Component {
public:
    int count = 0;
    Settings settings;
    void Fields(FieldVisitor& v) override {
        v.Visit("count", count);
        v.Visit("settings", settings);
    }
};

struct World {
    testing_support::TestContext runner;
    // Has to come before Load, because the JSON names the component by this string.
    World() { runner.GetEngine().Registry().Register<Holder>("Holder"); }
    Engine& E() { return runner.GetEngine(); }
    void Load(const std::string& text) {
        // The scene is built completely before it is made active. If BuildScene throws, the
        // unique_ptr frees the partial scene and the switch is not reached.
        auto scene = std::make_unique<Scene>(E(), "Records", -1, false);
        SceneLoader(E(), "records.json").BuildScene(ParseJson(text, "records.json"), *scene);
        E().SwitchActiveScene(std::move(scene));
    }
};

} // namespace

TEST(RecordFields, LoadFromANestedObjectDumpAsOneAndRemapOnCopy) {
    World w;
    w.Load(R"({"objects": [{"name": "Root", "components": [{"type": "Holder", "count": 2,
                 "settings": {"unit": "authored", "target": "Root/Child"}}],
               "children": [{"name": "Child"}]}]})");
    SceneObject& root = *w.E().ActiveScene().Roots()[0];
    SceneObject& child = root.GetTransform().Child(0)->Object();
    auto* h = root.GetComponent<Holder>();
    EXPECT_EQ(h->settings.unit, "authored");
    EXPECT_TRUE(h->settings.on); // left out: keeps its default
    // The path resolves although Child stands later in the text than the component that names it.
    EXPECT_EQ(h->settings.target, &child);

    nlohmann::json fields = DumpObject(root)["components"][0]["fields"];
    EXPECT_EQ(fields["settings"],
              nlohmann::json({{"unit", "authored"}, {"on", true}, {"target", "Root/Child"}}));
    EXPECT_EQ(fields["count"], 2);

    SceneObject& copy = w.E().Instantiate(root, Vec3(0, 0, 0), IdentityQuat());
    // The copy points at its own child, not at the original's.
    EXPECT_EQ(copy.GetComponent<Holder>()->settings.target, &copy.GetTransform().Child(0)->Object());
    EXPECT_EQ(copy.GetComponent<Holder>()->settings.unit, "authored");
}

TEST(RecordFields, BadRecordsNameThePlace) {
    struct Case {
        const char* record;
        const char* place;
    };
    // Each record is pasted into the first component of the first object, hence the shared prefix.
    // In the last case the record itself has the wrong type, so the place stops at the field and
    // names no member.
    for (const Case& c : {Case{R"("settings": {"unti": "x"})", "/objects/0/components/0/settings/unti"},
                          Case{R"("settings": {"on": 1})", "/objects/0/components/0/settings/on"},
                          Case{R"("settings": "x")", "/objects/0/components/0/settings"}}) {
        World w;
        std::string text =
            std::string(R"({"objects": [{"components": [{"type": "Holder", )") + c.record + "}]}]}";
        try {
            w.Load(text);
            // Unlike FAIL, this does not return, so the remaining cases still run.
            ADD_FAILURE() << "loaded " << c.record;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.Place(), c.place) << e.what();
        }
    }
}
