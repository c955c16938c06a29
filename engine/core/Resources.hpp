#pragma once
// Authored content by name: templates, resources loaded by name, materials and
// parsed documents (clips, curves). Each is read once and kept.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Material.hpp"

namespace engine {

class Engine;
class Template;

// Whether a name from content can be the stem of one file "NAME.json" inside a content folder: not empty,
// no separator, no "..", no NUL, and short enough for the file system (255 bytes with its ".json").
bool IsPlainContentName(std::string_view name);

class Resources {
public:
    Resources(Engine& engine, std::string contentDir);
    ~Resources();

    const std::string& ContentDir() const { return contentDir_; }
    // A folder searched before the content folder, file by file (tests lay their
    // own scenes over the game's templates this way).
    void AddOverlay(std::string dir) { overlays_.push_back(std::move(dir)); }
    // Where relativePath is found: the newest overlay that has it, else the content folder.
    std::string Path(std::string_view relativePath) const;
    // templates/NAME.json, or resources/NAME.json when there is no such template.
    // Throws ContentError when neither exists or the file is bad.
    const Template& GetTemplate(std::string_view name);
    // Whether GetTemplate(name) is answered without reading a file: built, or being built.
    bool HasTemplate(std::string_view name) const { return templates_.find(name) != templates_.end(); }
    // How many template files are being built inside one another right now.
    int TemplatesBeingBuilt() const { return building_; }
    // resources/NAME.json: what the game loads by name at run time.
    const Template& Load(std::string_view name);
    // materials/NAME.json.
    MaterialRef GetMaterial(std::string_view name);
    // A parsed JSON document under the content folder, e.g. "clips/Wiggle.json".
    const nlohmann::json& Document(std::string_view relativePath);
    bool Exists(std::string_view relativePath) const;

private:
    const Template& BuildTemplate(std::string_view key, const std::string& relative);

    Engine& engine_;
    std::string contentDir_;
    std::vector<std::string> overlays_;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
    std::map<std::string, MaterialRef, std::less<>> materials_;
    std::map<std::string, std::unique_ptr<nlohmann::json>, std::less<>> documents_;
    int building_ = 0;
};

} // namespace engine
