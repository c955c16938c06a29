/*
 * Routes the hooks and the two ping operations through Recorder::Add, which puts the label in
 * front and appends to whatever Journal the component points at. Several recorders can share one
 * journal, so its lines keep the order of calls between objects. RegisterRecorder makes the type
 * and its operations known to an engine by name, which Invoke("Ping", ...) relies on.
 */
#pragma once
// A component that writes every hook it receives to a shared journal, so a
// test can read back the order of hooks across objects and frames.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"

namespace testing_support {

struct Journal {
    std::vector<std::string> lines;
    void Add(std::string s) { lines.push_back(std::move(s)); }
    // Leaves the journal empty, so the next Take returns just what was written since this one.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

class Recorder : public engine::Component {
public:
    std::string label = "r";
    // Not owned: the journal has to outlive the component, whose OnDestroy still writes to it.
    Journal* journal = nullptr;
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onCreate;
    std::function<void(Recorder&)> onStart;

    void Fields(engine::FieldVisitor& v) override { v.Visit("label", label); }
    void OnCreate() override {
        Add("OnCreate");
        // The hook's own line is already written, so lines the callback adds come after it.
        if (onCreate) onCreate(*this);
    }
    void OnEnable() override { Add("OnEnable"); }
    void OnDisable() override { Add("OnDisable"); }
    void Start() override {
        Add("Start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        Add("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Add("LateUpdate"); }
    void OnDestroy() override { Add("OnDestroy"); }
    void Ping() { Add("Ping"); }
    void PingWith(int n) { Add("Ping" + std::to_string(n)); }

    // With label "a" and hook "Ping" the line is "a.Ping"; without a journal nothing is written.
    void Add(const std::string& hook) {
        if (journal) journal->Add(label + "." + hook);
    }
};

inline void RegisterRecorder(engine::Engine& e) {
    e.Registry()
        .Register<Recorder>("Recorder")
        .Op("Ping", &Recorder::Ping)
        .Op("PingWith", &Recorder::PingWith);
}

} // namespace testing_support
