// Traps: a character that walks into something tagged "Trap" is knocked out for good and the trap is put
// away; anything else it walks into does nothing.

#include "perception/TrapReaction.h"

#include "npc/Student.h"

#include "npc/NpcScene.h"

#include <gtest/gtest.h>

#include <string>

namespace hp {
namespace {

using test::NpcScene;

constexpr float kStep = 0.02f; // one frame, one fixed step

struct TrapScene {
    /// A character that can be trapped, as the templates would make one: a kinematic body, and the
    /// trap-sensing trigger either on the character itself or on a child of it.
    Student& Trappable(const std::string& name, const Vector3& at, bool onChild) {
        Student& student = s.Npc<Student>(name, at);
        student.gameObject().AddComponent<Rigidbody>()->isKinematic = true;
        GameObject* sensor = &student.gameObject();
        if (onChild) {
            sensor = &s.tw.Create(name + "_Feet", &student.transform());
            sensor->transform().SetLocalPosition({0.f, 0.1f, 0.f});
        }
        auto* trigger = sensor->AddComponent<SphereCollider>();
        trigger->SetIsTrigger(true);
        trigger->SetRadius(0.3f);
        sensor->AddComponent<TrapReaction>();
        return student;
    }

    GameObject& Thing(const std::string& tag, const Vector3& at) {
        GameObject& go = s.tw.Create(tag + "_Thing");
        go.tag = tag;
        go.transform().SetPosition(at);
        go.AddComponent<BoxCollider>()->SetSize({0.6f, 0.2f, 0.6f});
        return go;
    }

    /// Moves the character onto the spot and lets one physics step see it.
    void WalkTo(Student& student, const Vector3& at) {
        student.transform().SetPosition(at);
        s.tw.Step(1, kStep);
    }

    NpcScene s;
};

TEST(TrapReactionTest, ATrapKnocksOutTheFirstToWalkInAndIsGone) {
    for (bool onChild : {false, true}) {
        SCOPED_TRACE(onChild ? "sensor on a child" : "sensor on the character");
        TrapScene t;
        Student& first = t.Trappable("Student_1", {-5.f, 0.f, 0.f}, onChild);
        Student& second = t.Trappable("Student_2", {5.f, 0.f, 0.f}, onChild);
        GameObject& trap = t.Thing("Trap", {0.f, 0.1f, 0.f});
        t.s.tw.Step(2, kStep);
        ASSERT_FALSE(first.Unconscious());

        t.WalkTo(first, {0.f, 0.f, 0.f});
        EXPECT_TRUE(first.Unconscious());
        EXPECT_FALSE(trap.activeSelf());

        // A trap works once.
        t.WalkTo(first, {-5.f, 0.f, 0.f});
        t.WalkTo(second, {0.f, 0.f, 0.f});
        EXPECT_FALSE(second.Unconscious());

        // And nothing wakes the first one up.
        t.s.tw.RunFor(2.f, kStep);
        EXPECT_TRUE(first.Unconscious());
        EXPECT_TRUE(first.IsAlive());
    }
}

TEST(TrapReactionTest, WalkingIntoAnythingElseDoesNothing) {
    TrapScene t;
    Student& student = t.Trappable("Student", {-5.f, 0.f, 0.f}, false);
    GameObject& desk = t.Thing("Untagged", {0.f, 0.1f, 0.f});
    t.s.tw.Step(2, kStep);

    t.WalkTo(student, {0.f, 0.f, 0.f});
    EXPECT_FALSE(student.Unconscious());
    EXPECT_TRUE(desk.activeSelf());
}

TEST(TrapReactionTest, ACharacterPlacedOnATrapAtTheStartIsCaughtToo) {
    TrapScene t;
    GameObject& trap = t.Thing("Trap", {0.f, 0.1f, 0.f});
    Student& student = t.Trappable("Student", {0.f, 0.f, 0.f}, true);
    t.s.tw.Step(1, kStep);
    EXPECT_TRUE(student.Unconscious());
    EXPECT_FALSE(trap.activeSelf());
}

} // namespace
} // namespace hp
