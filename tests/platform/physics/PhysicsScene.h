#pragma once
// Small scenes for the physics tests: boxes, spheres and capsules placed in a test world.

#include "platform/object/Transform.h"
#include "platform/physics/Physics.h"
#include "support/TestWorld.h"

#include <string>
#include <vector>

namespace hp::test {

inline BoxCollider& AddBox(TestWorld& tw, std::string name, const Vector3& position, const Vector3& size,
                           int layer = 0, bool trigger = false) {
    GameObject& go = tw.Create(std::move(name));
    go.layer = layer;
    go.transform().SetPosition(position);
    auto* box = go.AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return *box;
}

inline float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }

/// Writes every trigger message its object hears into a shared journal: "<object> enter <other>".
class TriggerJournal : public Component {
public:
    explicit TriggerJournal(std::vector<std::string>& journal) : journal_(&journal) {}
    void OnTriggerEnter(Collider& other) override { Write("enter", other); }
    void OnTriggerStay(Collider& other) override { Write("stay", other); }
    void OnTriggerExit(Collider& other) override { Write("exit", other); }

private:
    void Write(const char* what, Collider& other) {
        journal_->push_back(gameObject().name + " " + what + " " + other.gameObject().name);
    }
    std::vector<std::string>* journal_;
};

} // namespace hp::test
