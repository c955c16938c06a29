// Bytes as an authored content document: parsed with the nesting limit, built
// as a scene (a document with "objects") or a template root through the scene
// loader with every game component type registered, and read as a clip and a
// material. Templates and materials named by the input come from content/,
// but an object document may bring templates of its own: each member NAME of
// its "templates" becomes templates/NAME.json of a folder laid over content/
// (taken out of the document first, under any name that can be a file), so
// that the input can build chains of templates inside templates, through
// "template" and template fields alike, and stand in for the game's own. Such an input gets an engine of its
// own. Bad input must end in a ContentError that names a place in the input, or in one of its templates or a
// content file (which an input's template may have broken) when it brought templates.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/core/ContentError.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Material.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneLoader.hpp"
#include "fuzz/Fault.hpp"
#include "fuzz/ScratchFolder.hpp"
#include "game/shared/GameSounds.hpp"

namespace {

constexpr const char* kFile = "fuzz.json";

std::unique_ptr<engine::Engine> MakeEngine(const std::string& overlay = {}) {
    engine::EngineOptions o;
    o.echoLog = false;
    o.contentOverlay = overlay;
    auto e = std::make_unique<engine::Engine>(o);
    return e;
}

engine::Engine& TheEngine() {
    // One engine for the inputs without templates: those it reads stay cached, as in a run.
    static engine::Engine* e = [] {
        engine::Engine* made = MakeEngine().release();
        game::sounds::Define(made->Get<engine::Audio>());
        return made;
    }();
    return *e;
}

// Writes the input's templates into the folder; false when it brought none.
bool WriteTemplates(nlohmann::json& doc, const fuzz::ScratchFolder& folder) {
    if (!doc.is_object()) return false;
    const auto found = doc.find("templates");
    if (found == doc.end() || !found->is_object()) return false;
    const nlohmann::json templates = std::move(*found);
    doc.erase("templates");
    folder.Empty();
    const std::filesystem::path dir = folder.Path() / "templates";
    std::filesystem::create_directory(dir);
    for (auto it = templates.begin(); it != templates.end(); ++it) {
        // Any name that can be one file in the folder, however odd (spaces, dots, 250 bytes); the input's
        // other names, that cannot, stay for the loader to refuse.
        if (!engine::IsPlainContentName(it.key())) continue;
        std::ofstream out(dir / (it.key() + ".json"));
        out << it.value().dump();
        if (!out) fuzz::Fault("cannot write " + (dir / (it.key() + ".json")).string());
    }
    return true;
}

// Every error names a file and a place in it: the input, or (when the input brought templates) one of them
// or a content file, since a template of the input may stand in for one a content file builds on.
void CheckError(const engine::ContentError& e, const std::string& overlay) {
    const auto within = [&](const std::string& dir) {
        return !dir.empty() && e.File().rfind(dir + "/", 0) == 0;
    };
    const bool named =
        e.File() == kFile || within(overlay) || (!overlay.empty() && within(SNAKEDASH_CONTENT_DIR));
    if (!named || e.Place().empty())
        fuzz::Fault(std::string("content error without the input's name and a place: ") + e.what());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchFolder folder("content");
    nlohmann::json doc;
    try {
        doc = engine::ParseJson(std::string(reinterpret_cast<const char*>(data), size), kFile);
    } catch (const engine::ContentError& err) {
        CheckError(err, {});
        return 0;
    }
    const bool own = WriteTemplates(doc, folder);
    const std::string overlay = own ? folder.Path().string() : std::string();
    std::unique_ptr<engine::Engine> ownEngine;
    if (own) {
        ownEngine = MakeEngine(overlay);
        ownEngine->Get<engine::Audio>().DefineAll(TheEngine().Get<engine::Audio>());
    }
    engine::Engine& e = own ? *ownEngine : TheEngine();
    {
        engine::Scene scene(e, "Fuzz", -1, false);
        try {
            engine::SceneLoader loader(e, kFile);
            if (doc.is_object() && doc.contains("objects"))
                loader.BuildScene(doc, scene);
            else
                loader.BuildRoot(doc, scene);
        } catch (const engine::ContentError& err) {
            CheckError(err, overlay);
        }
    }
    try {
        engine::AnimationClip::Read(doc, kFile, "Fuzz", &e.Registry());
    } catch (const engine::ContentError& err) {
        CheckError(err, overlay);
    }
    try {
        engine::ReadMaterial(engine::JsonCursor(doc, kFile));
    } catch (const engine::ContentError& err) {
        CheckError(err, overlay);
    }
    return 0;
}
