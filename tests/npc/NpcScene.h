#pragma once
// A small school for character tests: a 20 m x 20 m floor with a navigation mesh, characters put
// together in code as a level would place them, and a player with its animator.

#include "npc/AnimationManager.h"
#include "npc/BehaviourTreeAgent.h"
#include "npc/Character.h"
#include "platform/anim/Animator.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Physics.h"
#include "platform/time/Time.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hp::test {

/// A leaf that notes the game time of every evaluation and keeps running.
class TimedLeaf : public Node {
public:
    NodeState Evaluate() override {
        times.push_back(Time::time());
        frames.push_back(Time::frameCount());
        return NodeState::RUNNING;
    }
    std::vector<float> times;
    std::vector<std::uint64_t> frames;
};

/// The least agent: its tree is one timed leaf. `apart` starts the two tasks as teachers do.
class LeafAgent : public BehaviourTreeAgent {
public:
    void Start() override {
        startTime = Time::time();
        if (!apart) {
            BehaviourTreeAgent::Start();
            return;
        }
        SetupAgent();
        topNode = SetupTree();
        StartProcessesApart();
    }

    std::shared_ptr<TimedLeaf> leaf = std::make_shared<TimedLeaf>();
    bool apart = false;
    float startTime = -1.f;

protected:
    NodePtr SetupTree() override { return leaf; }
};

class NpcScene {
public:
    explicit NpcScene(std::uint32_t seed = 1) : tw(seed) {
        GameObject& floor = tw.Create("Floor");
        floor.AddComponent<NavFloor>()->size = {20.f, 0.f, 20.f};
        EXPECT_EQ(NavMesh::Build(tw.world.activeScene()), "");
    }

    /// A character object as the templates make one: navigation agent, animator with the "Student"
    /// controller, capsule, the character C and its animation manager.
    template <class C> C& Npc(std::string name, const Vector3& position = Vector3(0.f)) {
        GameObject& go = tw.Create(std::move(name));
        go.tag = "Enemy";
        go.transform().SetPosition(position);
        go.AddComponent<NavMeshAgent>();
        go.AddComponent<Animator>()->SetController("Student");
        go.AddComponent<CapsuleCollider>();
        C* character = go.AddComponent<C>();
        go.AddComponent<AnimationManager>();
        return *character;
    }

    /// The player: tagged "Player", with its own animator.
    Animator& Player(const Vector3& position = Vector3(0.f, 0.f, -5.f)) {
        GameObject& go = tw.Create("Player");
        go.tag = "Player";
        go.transform().SetPosition(position);
        Animator* anim = go.AddComponent<Animator>();
        anim->SetController("Player");
        return *anim;
    }

    TestWorld tw;
};

inline Animator& AnimOf(const Component& c) { return *c.GetComponent<Animator>(); }

} // namespace hp::test
