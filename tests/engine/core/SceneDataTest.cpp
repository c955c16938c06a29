/*
 * Checks the way from content files to live objects: scenes and templates are read from a folder,
 * built into the active scene, copied, replaced by other scenes and, when malformed, refused with
 * a message that says where. Tests of good content use World, an engine on the test data folder
 * with the test components registered and the build list loaded. The parameterized BadContent
 * suite writes one broken scene per case into a temporary folder and loads it with a second
 * engine. The last test covers the order in which two content folders are searched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/ContentError.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneLoader.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Template.hpp"
#include "tests/TempFolder.hpp"
#include "tests/TestContext.hpp"
#include "tests/engine/core/Linker.hpp"

using namespace engine;
using testing_support::Linker;
using testing_support::Recorder;

namespace {

std::string TestContent() {
    return std::string(SNAKEDASH_TEST_DATA) + "/content";
}

// The folder goes in through the options because the engine is constructed from them; the other
// options keep their defaults.
testing_support::ContextOptions WithContent(const std::string& dir) {
    testing_support::ContextOptions o;
    o.engine.contentDir = dir;
    return o;
}

// The runner is a member initializer, so the engine exists before the constructor body registers
// components and reads the build list. Scenes are loaded afterwards by name or by index, where
// Loadable is index 1.
struct World {
    testing_support::TestContext runner{WithContent(TestContent())};
    World() {
        testing_support::RegisterTestComponents(E());
        E().GetScenes().LoadBuildList();
    }
    Engine& E() { return runner.GetEngine(); }
};

} // namespace

TEST(SceneData, LoadsObjectsFieldsReferencesAndTemplateOverrides) {
    World w;
    w.E().GetScenes().LoadSceneNow("Loadable");
    Scene& s = w.E().ActiveScene();
    // An assert, not an expect: the next lines index three roots and would read past the end of a
    // shorter list.
    ASSERT_EQ(s.Roots().size(), 3u);
    SceneObject& outside = *s.Roots()[0];
    SceneObject& first = *s.Roots()[1];
    SceneObject& holder = *s.Roots()[2];

    EXPECT_EQ(first.Name(), "First");
    EXPECT_EQ(first.Tag(), "Pairs");
    EXPECT_EQ(first.GetTransform().Position(), Vec3(5, 0, 0));
    SceneObject& child = first.GetTransform().Child(0)->Object();
    EXPECT_EQ(child.GetTransform().Position(), Vec3(5, 1, 0));
    auto* fl = first.GetComponent<Linker>();
    EXPECT_EQ(fl->count, 7);
    EXPECT_EQ(fl->target, &outside);                       // overridden with a scene reference
    EXPECT_EQ(fl->targetTransform, &child.GetTransform()); // inside the template: points to this copy
    EXPECT_EQ(fl->recorder, child.GetComponent<Recorder>());
    EXPECT_EQ(fl->recorder->label, "first-child");
    // A null entry keeps its slot, so the positions and length of the list survive loading.
    EXPECT_EQ(fl->list, (std::vector<SceneObject*>{&first, &child, nullptr}));
    EXPECT_EQ(fl->spawn, &w.E().GetResources().GetTemplate("Pair"));
    ASSERT_TRUE(fl->material);
    EXPECT_EQ(fl->material->name, "Shiny");
    // The expected green is 128 of 255, about 0.502. A plain 0.5 would fail this comparison.
    EXPECT_FLOAT_EQ(fl->material->color.g, 128.0f / 255.0f);

    EXPECT_FALSE(holder.ActiveSelf());
    auto* hl = holder.GetComponent<Linker>();
    // A plain scene object can refer to a child that came out of another object's template.
    EXPECT_EQ(hl->target, &child);
    EXPECT_EQ(hl->recorder, outside.GetComponent<Recorder>());
    EXPECT_FLOAT_EQ(hl->speed, 3);
    EXPECT_EQ(hl->text, "hi");
    EXPECT_EQ(hl->offset, Vec3(1, 2, 3));
    EXPECT_EQ(hl->color, Color(0.5f, 0.5f, 0.5f, 1));
    // Bits 0 and 3 are set.
    EXPECT_EQ(hl->mask.bits, 0b1001u);
    EXPECT_TRUE(hl->flag);
    EXPECT_FLOAT_EQ(hl->curve.Evaluate(3.0f), 3.0f); // linear past the last key
    EXPECT_FLOAT_EQ(hl->gradient.Evaluate(0.5f).g, 0.5f);
    // The rotation leaves rounding errors, hence the tolerance. Checking x alone is enough for a
    // unit vector: with x near 1, y and z must be near 0.
    EXPECT_NEAR(holder.GetTransform().Forward().x, 1.0f, 1e-5f);
}

// A reference to something within the copied tree must point at its counterpart in the copy, while
// one that leads out of the tree keeps its target. The list covers the root, a child and a null in
// one go.
TEST(SceneData, InstantiateCopiesTheTreeAndRemapsInsideReferencesOnly) {
    World w;
    w.E().GetScenes().LoadSceneNow("Loadable");
    SceneObject& first = *w.E().ActiveScene().Roots()[1];
    SceneObject& copy = w.E().Instantiate(first, Vec3(0, 0, 9), IdentityQuat());
    EXPECT_EQ(copy.Name(), "First(Clone)");
    EXPECT_NE(copy.Name().find("First"), std::string::npos);
    SceneObject& copyChild = copy.GetTransform().Child(0)->Object();
    auto* cl = copy.GetComponent<Linker>();
    EXPECT_EQ(cl->target, first.GetComponent<Linker>()->target); // outside the tree: unchanged
    EXPECT_EQ(cl->recorder, copyChild.GetComponent<Recorder>());
    EXPECT_EQ(cl->list, (std::vector<SceneObject*>{&copy, &copyChild, nullptr}));
    // The child sits one unit above its parent, at (5, 1, 0) under (5, 0, 0), so under a copy
    // placed at (0, 0, 9) it lands at (0, 1, 9).
    EXPECT_EQ(copyChild.GetTransform().Position(), Vec3(0, 1, 9));
    EXPECT_EQ(cl->material, first.GetComponent<Linker>()->material); // shared asset

    const Template& pair = w.E().GetResources().GetTemplate("Pair");
    SceneObject& fresh = w.E().Instantiate(pair, Vec3(1, 0, 0), IdentityQuat());
    EXPECT_EQ(fresh.Name(), "Pair(Clone)");
    // The object in the scene has a count of 7 from its override. A copy made from the template
    // itself must still show 2.
    EXPECT_EQ(fresh.GetComponent<Linker>()->count, 2); // the template keeps its own values
}

TEST(SceneData, BackgroundLoadWaitsUntilActivationIsAllowed) {
    World w;
    w.E().GetScenes().LoadSceneNow("Small");
    // Later checks compare against this number, so loads made while setting up do not matter.
    const uint64_t loaded = w.E().GetScenes().ScenesLoaded();
    auto load = w.E().GetScenes().LoadSceneAsync("Loadable");
    // Set before the first step, so the load has no frame in which it could activate.
    load->allowSceneActivation = false;
    // Ten frames let the load get as far as it may. Held back, it reports 0.9 and not done, and
    // Small stays the active scene with the load count unchanged.
    for (int i = 0; i < 10; ++i) w.runner.Step();
    EXPECT_FALSE(load->isDone);
    EXPECT_FLOAT_EQ(load->progress, 0.9f);
    EXPECT_EQ(w.E().GetScenes().ActiveName(), "Small");
    EXPECT_EQ(w.E().GetScenes().ScenesLoaded(), loaded);
    load->allowSceneActivation = true;
    w.runner.Step();
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(w.E().GetScenes().ActiveName(), "Loadable");
    EXPECT_EQ(w.E().GetScenes().ActiveBuildIndex(), 1);
    EXPECT_EQ(w.E().GetScenes().ScenesLoaded(), loaded + 1);
    // The same scene again (a level restarted) is a load too, though its name stays.
    w.E().GetScenes().LoadScene("Loadable");
    // Results of LoadScene are looked at after a step, whereas those of LoadSceneNow are checked
    // at once.
    w.runner.Step();
    EXPECT_EQ(w.E().GetScenes().ScenesLoaded(), loaded + 2);
}

TEST(SceneData, SurvivingObjectsOutliveALoadAndOthersAreDestroyed) {
    World w;
    w.E().GetScenes().LoadSceneNow("Small");
    SceneObject& only = *w.E().ActiveScene().Roots()[0];
    SceneObject& keeper = w.E().ActiveScene().CreateObject("Keeper");
    auto* kept = keeper.AddComponent<Recorder>();
    w.E().GetScenes().DontDestroyOnLoad(keeper);
    auto* lost = only.GetComponent<Recorder>();
    // The raw pointer lost must not be followed once its scene has gone, so the check after the
    // load asks this weak reference. The pointer kept stays usable because its object survives.
    Weak<Recorder> weakLost = lost->WeakRef<Recorder>();
    w.E().GetScenes().LoadScene(1);
    w.runner.Step();
    EXPECT_EQ(w.E().GetScenes().ActiveName(), "Loadable");
    EXPECT_FALSE(weakLost);
    EXPECT_FALSE(kept->IsDestroyed());
    // Loadable brings recorders of its own; the survivor is listed ahead of them.
    EXPECT_EQ(w.E().FindObjectsOfType<Recorder>().front(), kept);
}

// The name serves three times: as the scene's file name, as part of the temporary folder's name
// and as the test's suffix. It therefore has to be unique and made of characters that GoogleTest
// accepts in a test name.
struct BadCase {
    const char* name;
    const char* json;
    const char* place; // expected in the message
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadContent : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadContent, NamesTheFileAndThePlace) {
    World w;
    // A folder per case and process: the cases run at once, each writing the same template.
    const testing_support::TempFolder folder(std::string("bad-content-") + GetParam().name);
    const std::string& dir = folder.Path();
    std::filesystem::create_directories(dir + "/scenes");
    std::filesystem::create_directories(dir + "/templates");
    std::string file = dir + "/scenes/" + GetParam().name + ".json";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(file) << GetParam().json;
    std::ofstream(dir + "/templates/Loop.json") << R"({"name": "Loop", "components": [{"type": "Linker"}]})";
    // This folder gets no build list and none is loaded; the scene is found by its name alone.
    testing_support::TestContext r{WithContent(dir)};
    testing_support::RegisterTestComponents(r.GetEngine());
    try {
        r.GetEngine().GetScenes().LoadSceneNow(GetParam().name);
        FAIL() << "loaded a bad scene";
    } catch (const ContentError& e) {
        std::string what = e.what();
        // The message has to carry both the full path of the file and the place within it.
        EXPECT_NE(what.find(file), std::string::npos) << what;
        EXPECT_NE(what.find(GetParam().place), std::string::npos) << what;
    }
}

// Places count from zero. In wrongtype an empty object comes first, so the faulty one is
// /objects/1. In badcurve the second key's time, 0, lies before the first key's 1, so the place is
// key 1, element 0. Columns count from one: in hugenumber the number starts at character 24. The
// value 1e300 fits a double but no int, so hugelayer passes the parser and fails at the field. For
// badoverride the expected text is the override's key, not a path.
INSTANTIATE_TEST_SUITE_P(
    Scenes, BadContent,
    ::testing::Values(
        BadCase{"notjson", "{\"objects\": [\n  {\"name\": \"a\",}\n]}", "line 2"},
        BadCase{"unknowntype", R"({"objects": [{"components": [{"type": "Nope"}]}]})",
                "/objects/0/components/0/type"},
        BadCase{"unknownfield", R"({"objects": [{"components": [{"type": "Linker", "sped": 1}]}]})",
                "/objects/0/components/0/sped"},
        BadCase{"wrongtype", R"({"objects": [{}, {"components": [{"type": "Linker", "count": "two"}]}]})",
                "/objects/1/components/0/count"},
        BadCase{"missingref", R"({"objects": [{"components": [{"type": "Linker", "target": "Ghost"}]}]})",
                "/objects/0/components/0/target"},
        BadCase{"badcurve",
                R"({"objects": [{"components": [{"type": "Linker", "curve": [[1, 0], [0, 1]]}]}]})",
                "/objects/0/components/0/curve/1/0"},
        BadCase{"missingtemplate", R"({"objects": [{"template": "Ghost"}]})", "/objects/0/template"},
        BadCase{"badoverride", R"({"objects": [{"template": "Loop", "overrides": {"Linker.nope": 1}}]})",
                "Linker.nope"},
        BadCase{
            "deep",
            "{\"objects\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]}",
            "nested deeper"},
        // Found by fuzzing: a number beyond a double, a float beyond an int, names that are no file.
        BadCase{"hugenumber", R"({"objects": [{"layer": 31E3333}]})",
                "line 1, column 24: a number is too large"},
        BadCase{"notjsonreason", R"({"objects": tru})", "invalid literal"},
        BadCase{"hugelayer", R"({"objects": [{"layer": 1e300}]})", "/objects/0/layer"},
        BadCase{"hugeunsigned",
                R"({"objects": [{"components": [{"type": "Linker", "count": 18446744073709551615}]}]})",
                "/objects/0/components/0/count: integer out of 32-bit range"},
        BadCase{"badtemplatename", R"({"objects": [{"template": "../Loop"}]})", "/objects/0/template"},
        BadCase{"missingmaterial",
                R"({"objects": [{"components": [{"type": "MeshRenderer", "sharedMaterial": "Ghost"}]}]})",
                "/objects/0/components/0/sharedMaterial"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file found in the overlay wins, as build.json does here; one that only the content folder has,
// like the SnakeHead template, still resolves there. Loading Small then shows that the build list
// and scenes are read through the same search.
TEST(SceneData, AnOverlayFolderIsSearchedBeforeTheContentFolder) {
    testing_support::ContextOptions o;
    o.engine.contentOverlay = TestContent(); // over the game's own content
    testing_support::TestContext r{o};
    testing_support::RegisterTestComponents(r.GetEngine());
    Resources& res = r.GetEngine().GetResources();
    EXPECT_EQ(res.Path("build.json"), TestContent() + "/build.json");
    EXPECT_EQ(res.Path("templates/SnakeHead.json"),
              std::string(SNAKEDASH_CONTENT_DIR) + "/templates/SnakeHead.json");
    r.GetEngine().GetScenes().LoadBuildList();
    r.GetEngine().GetScenes().LoadSceneNow("Small");
    EXPECT_EQ(r.GetEngine().GetScenes().ActiveName(), "Small");
}
