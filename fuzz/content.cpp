// Bytes as an authored content document: parsed with the nesting limit, built
// as a scene (a document with "objects") or a template root through the scene
// loader with every game component type registered, and read as a clip and a
// material. Templates and materials named by the input come from content/.
// Bad input must end in a ContentError that names the input and a place in it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.hpp"
#include "engine/core/ContentError.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneLoader.hpp"
#include "engine/render/Material.hpp"
#include "game/GameComponents.hpp"
#include "game/GameSounds.hpp"

namespace {

constexpr const char* kFile = "fuzz.json";

engine::Engine& TheEngine() {
    // One engine for every input: templates and materials it reads stay cached, as in a run.
    static engine::Engine* e = [] {
        engine::EngineOptions o;
        o.echoLog = false;
        auto* made = new engine::Engine(o);
        game::RegisterGameComponents(made->Registry());
        game::sounds::Define(made->GetAudio());
        return made;
    }();
    return *e;
}

// The content files the input may name are good, so every error is the input's
// own and names it and a place in it.
void CheckError(const engine::ContentError& e) {
    if (e.File() != kFile || e.Place().empty()) {
        std::fprintf(stderr, "content error without the input's name and a place: %s\n", e.what());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Engine& e = TheEngine();
    nlohmann::json doc;
    try {
        doc = engine::ParseJson(std::string(reinterpret_cast<const char*>(data), size), kFile);
    } catch (const engine::ContentError& err) {
        CheckError(err);
        return 0;
    }
    {
        engine::Scene scene(e, "Fuzz", -1, false);
        try {
            engine::SceneLoader loader(e, kFile);
            if (doc.is_object() && doc.contains("objects"))
                loader.BuildScene(doc, scene);
            else
                loader.BuildRoot(doc, scene);
        } catch (const engine::ContentError& err) {
            CheckError(err);
        }
    }
    try {
        engine::AnimationClip::Read(doc, kFile, "Fuzz", &e.Registry());
    } catch (const engine::ContentError& err) {
        CheckError(err);
    }
    try {
        engine::ReadMaterial(doc, kFile, "");
    } catch (const engine::ContentError& err) {
        CheckError(err);
    }
    return 0;
}
