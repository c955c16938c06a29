#pragma once
// An authored object tree held outside the running scenes, copied into a scene
// with Engine::Instantiate. Built from templates/NAME.json or resources/NAME.json.
#include <string>

namespace engine {

class SceneObject;

class Template {
public:
    Template(std::string name, std::string file) : name_(std::move(name)), file_(std::move(file)) {}
    const std::string& Name() const { return name_; }
    const std::string& File() const { return file_; }
    SceneObject& Root() const { return *root_; }
    bool IsBuilt() const { return root_ != nullptr; }

private:
    friend class Resources;
    std::string name_;
    std::string file_;
    SceneObject* root_ = nullptr;
};

} // namespace engine
