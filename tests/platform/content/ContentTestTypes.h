#pragma once
// Components for the content-loading tests: every kind of field, methods for level-bound events, and
// a journal of lifecycle hooks.

#include "platform/content/LevelEvent.h"
#include "platform/content/Registry.h"
#include "platform/content/Template.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"

#include <string>
#include <vector>

namespace hp::test {

/// Lifecycle lines "Object.Hook", in the order they ran.
std::vector<std::string>& Journal();

enum class ContentMood { Calm, Angry, Sleepy };

class ContentProbe : public Component {
    HP_COMPONENT(ContentProbe)
public:
    // fields
    int count = 0;
    float speed = 1.f;
    bool flag = false;
    std::string label;
    ContentMood mood = ContentMood::Calm;
    Vector3 offset{0.f};
    Quaternion turn{1.f, 0.f, 0.f, 0.f};
    std::vector<int> numbers;
    Ref<GameObject> other;
    Ref<ContentProbe> partner;
    std::vector<Ref<GameObject>> targets;
    Template spawn;
    LevelEvent onFire;

    // methods content may bind
    void Ping() {
        ++pings;
        calls.push_back("Ping");
    }
    void SetCount(int v) {
        count = v;
        calls.push_back("SetCount " + std::to_string(v));
    }
    void SetSpeed(float v) {
        speed = v;
        calls.push_back("SetSpeed");
    }
    void SetFlag(bool v) {
        flag = v;
        calls.push_back(std::string("SetFlag ") + (v ? "true" : "false"));
    }
    void SetLabel(const std::string& v) {
        label = v;
        calls.push_back("SetLabel " + v);
    }
    void SetMood(ContentMood m) {
        mood = m;
        calls.push_back("SetMood " + std::to_string(static_cast<int>(m)));
    }
    void Follow(ContentProbe* p) {
        followed = p;
        calls.push_back("Follow");
    }
    void Attach(GameObject* go) {
        attached = go;
        calls.push_back(std::string("Attach ") + (go ? go->name : "null"));
    }

    int pings = 0;
    ContentProbe* followed = nullptr;
    GameObject* attached = nullptr;
    std::vector<std::string> calls;

    // what the creation hook saw
    void Awake() override;
    bool awakeSawChildActive = false;
    bool awakeFoundLastRoot = false;
};

/// Journals every hook.
class ContentRecorder : public Component {
    HP_COMPONENT(ContentRecorder)
public:
    void Awake() override { Journal().push_back(gameObject().name + ".Awake"); }
    void OnEnable() override { Journal().push_back(gameObject().name + ".OnEnable"); }
    void Start() override { Journal().push_back(gameObject().name + ".Start"); }
    void OnDisable() override { Journal().push_back(gameObject().name + ".OnDisable"); }
    void OnDestroy() override { Journal().push_back(gameObject().name + ".OnDestroy"); }
    int note = 0;
};

/// A registered abstract base with a field and a method, and a type built on it.
class ContentBase : public Component {
    HP_COMPONENT(ContentBase)
public:
    float baseValue = 0.f;
    int hits = 0;
    void Hit() { ++hits; }
    virtual void Kind() = 0;
};

class ContentDerived : public ContentBase {
    HP_COMPONENT(ContentDerived)
public:
    int own = 0;
    void Kind() override {}
};

} // namespace hp::test
