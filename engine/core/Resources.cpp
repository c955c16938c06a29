/*
 * Finds content files by name across the overlays and the content folder, builds or parses each on
 * first use and answers later calls from a map. An entry whose read fails is not kept, so the next
 * call tries again. Templates are built through SceneLoader, which calls back into GetTemplate for
 * nested ones, so several BuildTemplate calls can be open on the stack at once. References to
 * templates and documents stay valid as the maps grow, since the values sit behind unique_ptr.
 */
#include "engine/core/Resources.hpp"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/ContentError.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/SceneLoader.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Template.hpp"

namespace engine {

Resources::Resources(Engine& engine, std::string contentDir)
    : engine_(engine), contentDir_(std::move(contentDir)) {}
Resources::~Resources() = default;

bool IsPlainContentName(std::string_view name) {
    // 255 less the 5 bytes of ".json" leaves 250 for the name.
    constexpr size_t kMaxFileName = 255 - std::string_view(".json").size();
    // The length 3 is given because the set itself holds a NUL, at which a plain C string would
    // end.
    return !name.empty() && name.size() <= kMaxFileName && name.find("..") == std::string_view::npos &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string Resources::Path(std::string_view relativePath) const {
    // Last added, first searched. An overlay added after a name was loaded does not change what
    // the maps already hold.
    for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it) {
        auto candidate = std::filesystem::path(*it) / relativePath;
        // A name the file system refuses (too long, say) is no file here: the read names it.
        std::error_code ignored;
        if (std::filesystem::exists(candidate, ignored)) return candidate.string();
    }
    return (std::filesystem::path(contentDir_) / relativePath).string();
}

bool Resources::Exists(std::string_view relativePath) const {
    std::error_code ignored;
    return std::filesystem::exists(Path(relativePath), ignored);
}

namespace {
// Names come from content files; keep them to plain file names inside the content folder.
void CheckName(std::string_view name, const char* what) {
    if (!IsPlainContentName(name))
        throw ContentError(std::string(name), "", std::string("not a valid ") + what + " name");
}
} // namespace

const Template& Resources::GetTemplate(std::string_view name) {
    if (auto it = templates_.find(name); it != templates_.end()) return *it->second;
    CheckName(name, "template");
    std::string relative = "templates/" + std::string(name) + ".json";
    // Falls back only when the other file is there, so a name found nowhere is reported under
    // templates/.
    if (!Exists(relative) && Exists("resources/" + std::string(name) + ".json"))
        relative = "resources/" + std::string(name) + ".json";
    return BuildTemplate(name, relative);
}

const Template& Resources::Load(std::string_view name) {
    // The prefix keeps a resource apart from a template of the same name in the one map.
    std::string key = "resources:" + std::string(name);
    if (auto it = templates_.find(key); it != templates_.end()) return *it->second;
    CheckName(name, "resource");
    return BuildTemplate(key, "resources/" + std::string(name) + ".json");
}

const Template& Resources::BuildTemplate(std::string_view key, const std::string& relative) {
    std::string path = Path(relative);
    std::string name = std::filesystem::path(relative).stem().string();
    auto owned = std::make_unique<Template>(name, path);
    Template& t = *owned;
    // Registered before it is built, so a template may refer to itself by a field.
    templates_.emplace(std::string(key), std::move(owned));
    // A destructor does the counting down, so building_ is right again after a throw too.
    struct Nesting {
        int& depth;
        explicit Nesting(int& d) : depth(++d) {}
        ~Nesting() { --depth; }
    } nesting(building_);
    try {
        nlohmann::json doc = ReadJsonFile(path);
        SceneLoader loader(engine_, path);
        SceneObject& root = loader.BuildRoot(doc, engine_.TemplateScene());
        if (!doc.contains("name")) root.SetName(name);
        t.root_ = &root;
    } catch (...) {
        // Takes the unfinished entry out, or later lookups would return it as if it were built.
        templates_.erase(templates_.find(key));
        throw;
    }
    return t;
}

MaterialRef Resources::GetMaterial(std::string_view name) {
    if (auto it = materials_.find(name); it != materials_.end()) return it->second;
    CheckName(name, "material");
    std::string path = Path("materials/" + std::string(name) + ".json");
    nlohmann::json doc = ReadJsonFile(path);
    auto m = std::make_shared<Material>(ReadMaterial(JsonCursor(doc, path)));
    if (m->name.empty()) m->name = std::string(name);
    materials_.emplace(std::string(name), m);
    return m;
}

const nlohmann::json& Resources::Document(std::string_view relativePath) {
    if (auto it = documents_.find(relativePath); it != documents_.end()) return *it->second;
    if (relativePath.find("..") != std::string_view::npos)
        throw ContentError(std::string(relativePath), "", "not a path inside the content folder");
    std::string path = Path(relativePath);
    auto doc = std::make_unique<nlohmann::json>(ReadJsonFile(path));
    auto& ref = *doc;
    documents_.emplace(std::string(relativePath), std::move(doc));
    return ref;
}

} // namespace engine
