/*
 * Lets a test check lifecycle order across objects: probes push into one vector owned by the test,
 * so its order is the order of the calls. That vector must outlive the probes, because OnDisable
 * and OnDestroy write to it too.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <string>
#include <vector>

// Records every lifecycle call as "<object>.<call>" into a shared journal.
class Probe : public engine::Component {
public:
    explicit Probe(std::vector<std::string>* journal, std::string label = {})
        : _journal(journal), _label(std::move(label)) {}

    int updates = 0;
    int fixedUpdates = 0;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate(float) override {
        ++fixedUpdates;
        Note("FixedUpdate");
    }
    void Update(float) override {
        ++updates;
        Note("Update");
    }
    void LateUpdate(float) override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) {
        // A label tells apart several probes on one object, which would otherwise share its name.
        std::string who = _label.empty() ? GetGameObject()->Name() : _label;
        _journal->push_back(who + "." + what);
    }
    std::vector<std::string>* _journal;
    std::string _label;
};

// Journal entries of one kind, in order.
inline std::vector<std::string> Only(const std::vector<std::string>& journal, const std::string& what) {
    // Matches by ending, so "Update" also keeps "p1.FixedUpdate"; pass ".Update" to get that call
    // alone.
    std::vector<std::string> out;
    for (auto& j : journal)
        if (j.size() > what.size() && j.compare(j.size() - what.size(), what.size(), what) == 0) out.push_back(j);
    return out;
}
