// The character base: the two deaths with what each publishes and in which order, the targets'
// announcement on the first frame, and the lesson flag heard from the clock.

#include "npc/Character.h"
#include "npc/Student.h"
#include "npc/Teacher.h"

#include "core/EventManager.h"
#include "perception/VisionTarget.h"

#include "npc/NpcScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace hp {
namespace {

using test::NpcScene;

/// Sits on a character's object and notes every death publication with the body's state at that moment.
class DeathRecorder : public Component {
public:
    std::vector<std::string> heard;

    // The character is looked up here, so the recorder has to be added to an object that already
    // carries its Character; OnDisable uses the same reference to unsubscribe.
    void OnEnable() override {
        character = GetComponent<Character>();
        character->CharacterDied.Subscribe(this, &DeathRecorder::Died);
        EventManager::EnemyKilled.Subscribe(this, &DeathRecorder::Killed);
        EventManager::EnemyAccidentDeath.Subscribe(this, &DeathRecorder::Accident);
        EventManager::ActivateSpecificPickUpLogic.Subscribe(this, &DeathRecorder::PickUpLogic);
        EventManager::PlayerActSuspicious.Subscribe(this, &DeathRecorder::Suspicious);
    }
    // Mirrors OnEnable event for event. The EventManager events are static and not tied to this
    // object, so a subscription added above needs its counterpart here.
    void OnDisable() override {
        character->CharacterDied.Unsubscribe(this, &DeathRecorder::Died);
        EventManager::EnemyKilled.Unsubscribe(this, &DeathRecorder::Killed);
        EventManager::EnemyAccidentDeath.Unsubscribe(this, &DeathRecorder::Accident);
        EventManager::ActivateSpecificPickUpLogic.Unsubscribe(this, &DeathRecorder::PickUpLogic);
        EventManager::PlayerActSuspicious.Unsubscribe(this, &DeathRecorder::Suspicious);
    }

private:
    // Turns the body's state at the moment of the call into text, so that order and state are
    // checked together by comparing one list. A murder of type 1 gives " alive=no tag=Body
    // state=DeadStart ActionState=0 DeathType=1 seen=no" until the body has a VisionTarget.
    std::string Body(GameObject* body) const {
        // Events are shared by all characters; a publication about another body is still noted,
        // and then fails the comparison with the expected list.
        if (body != &gameObject()) return " of someone else";
        const Animator& anim = *GetComponent<Animator>();
        return std::string(" alive=") + (character->IsAlive() ? "yes" : "no") + " tag=" + body->tag +
               " state=" + std::string(anim.GetCurrentAnimatorStateInfo(0).name) +
               " ActionState=" + std::to_string(anim.GetInteger("ActionState")) +
               " DeathType=" + std::to_string(anim.GetInteger("DeathType")) +
               " seen=" + (GetComponent<VisionTarget>() ? "yes" : "no");
    }
    // This event passes no body, so its entry is the bare name and only its place in the order is
    // checked.
    void Died() { heard.push_back("CharacterDied"); }
    void Killed(GameObject* body) { heard.push_back("EnemyKilled" + Body(body)); }
    void Accident(GameObject* body) { heard.push_back("EnemyAccidentDeath" + Body(body)); }
    void PickUpLogic(bool on, GameObject* body) {
        heard.push_back(std::string("ActivateSpecificPickUpLogic ") + (on ? "true" : "false") + Body(body));
    }
    void Suspicious(bool on) {
        heard.push_back(std::string("PlayerActSuspicious ") + (on ? "true" : "false"));
    }

    Ref<Character> character;
};

/// How many entries of the sight registry are this body's.
int TargetsOf(const GameObject& body) {
    // Empty references in the registry are skipped. Counting, rather than looking for one, also
    // shows a body that was registered twice.
    const auto& all = VisionTarget::GetAll();
    return static_cast<int>(std::count_if(
        all.begin(), all.end(), [&](const Ref<VisionTarget>& t) { return t && &t->gameObject() == &body; }));
}

class CharacterDeathTest : public ::testing::Test {
protected:
    // The student must exist before the recorder, which looks it up when enabled. The step lets
    // the first frame pass before ActionState is set, so the 0 expected after a death has to come
    // from the death itself.
    void SetUp() override {
        student = &s.Npc<Student>("Student_1");
        recorder = student->gameObject().AddComponent<DeathRecorder>();
        s.tw.Step();
        test::AnimOf(*student).SetInteger("ActionState", 1); // busy with an activity when it dies
    }
    NpcScene s;
    Student* student = nullptr;
    DeathRecorder* recorder = nullptr;
};

// Runs each death type in a scene of its own, because a character that has died refuses a second
// death.
TEST(CharacterMurderTest, PublishesInOrderWithTheBodyAlreadyDeadAndTaggedBody) {
    for (int deathType : {0, 1}) {
        SCOPED_TRACE("death type " + std::to_string(deathType));
        NpcScene scene;
        Student& victim = scene.Npc<Student>("Student_1");
        auto* heard = victim.gameObject().AddComponent<DeathRecorder>();
        scene.tw.Step();
        test::AnimOf(victim).SetInteger("ActionState", 1);

        victim.OnDieMurder(deathType);

        const std::string body =
            " alive=no tag=Body state=DeadStart ActionState=0 DeathType=" + std::to_string(deathType);
        // The two body entries differ in "seen": at EnemyKilled the body has no VisionTarget yet,
        // at ActivateSpecificPickUpLogic it has one. Listeners to the first event therefore meet a
        // body that cannot be seen, and the suspicion is lifted last of all.
        const std::vector<std::string> expected = {
            "EnemyKilled" + body + " seen=no",
            "CharacterDied",
            "ActivateSpecificPickUpLogic true" + body + " seen=yes",
            "PlayerActSuspicious false",
        };
        EXPECT_EQ(heard->heard, expected);
        EXPECT_FALSE(victim.GetComponent<CapsuleCollider>()->enabled());
        // Exactly one entry: the body is registered as a target, and not twice.
        EXPECT_EQ(TargetsOf(victim.gameObject()), 1);
    }
}

// An accident publishes only two events, neither about picking up nor about suspicion, and leaves
// the body without a sight target, unlike a murder.
TEST_F(CharacterDeathTest, AccidentIsNeverSeenNorPickedUp) {
    student->OnDieAccident(0);

    const std::vector<std::string> expected = {
        "EnemyAccidentDeath alive=no tag=Accident state=DeadStart ActionState=0 DeathType=0 seen=no",
        "CharacterDied",
    };
    EXPECT_EQ(recorder->heard, expected);
    EXPECT_FALSE(student->GetComponent<CapsuleCollider>()->enabled());
    EXPECT_EQ(TargetsOf(student->gameObject()), 0);
}

// Both kinds of death are tried on a murdered student. The list is cleared after the first, so
// anything heard later would come from a refused call.
TEST_F(CharacterDeathTest, TheDeadDoNotDieAgain) {
    test::LogCapture log;
    student->OnDieMurder(0);
    recorder->heard.clear();

    student->OnDieMurder(0);
    student->OnDieAccident(0);
    EXPECT_TRUE(recorder->heard.empty());
    // An accident that went through would have changed the tag to "Accident".
    EXPECT_EQ(student->gameObject().tag, "Body");
    EXPECT_EQ(TargetsOf(student->gameObject()), 1);
    // One warning for each refused call; the capture was opened before the first murder, so this
    // also shows that a normal death logs none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST_F(CharacterDeathTest, DisposingHidesTheBody) {
    student->OnDieMurder(0);
    static_cast<ICorpse*>(student)->OnDispose();
    EXPECT_FALSE(student->gameObject().activeSelf());
}

// --- first frame and lessons ---

class AddTargetCounter : public Component {
public:
    int count = 0;
    void OnEnable() override { EventManager::AddTarget.Subscribe(this, &AddTargetCounter::Heard); }
    void OnDisable() override { EventManager::AddTarget.Unsubscribe(this, &AddTargetCounter::Heard); }

private:
    void Heard() { ++count; }
};

// The counter subscribes before any student is made, so the zero at creation means that nothing
// was raised, not that nobody listened.
TEST(CharacterStartTest, OnlyTargetsAnnounceThemselvesOnceOnTheirFirstFrame) {
    NpcScene s;
    auto* counter = s.tw.Create("Objectives").AddComponent<AddTargetCounter>();
    Student& target = s.Npc<Student>("Target");
    target.isTarget = true;
    s.Npc<Student>("Bystander");
    s.Npc<Teacher>("Teacher");
    EXPECT_EQ(counter->count, 0); // not at creation

    s.tw.Step();
    EXPECT_EQ(counter->count, 1);
    // Switching the object off and on enables its components again; the count must stay at 1
    // through that and the 30 frames after it, so the announcement is tied to the first frame and
    // not to being enabled.
    target.gameObject().SetActive(false);
    target.gameObject().SetActive(true);
    s.tw.Step(30);
    EXPECT_EQ(counter->count, 1);
}

TEST(CharacterStartTest, ClassStartedFollowsTheLessonsWhileEnabled) {
    NpcScene s;
    Student& student = s.Npc<Student>("Student");
    s.tw.Step();
    EXPECT_FALSE(student.ClassStarted());

    EventManager::ClassesIsStarted.Raise(true);
    EXPECT_TRUE(student.ClassStarted());
    EventManager::ClassesIsStarted.Raise(false);
    EXPECT_FALSE(student.ClassStarted());

    // While disabled the student misses the event and the flag keeps its last value, false. After
    // enabling, the event is raised again, as the test does not expect the missed one to be caught
    // up.
    student.SetEnabled(false);
    EventManager::ClassesIsStarted.Raise(true);
    EXPECT_FALSE(student.ClassStarted());
    student.SetEnabled(true);
    EventManager::ClassesIsStarted.Raise(true);
    EXPECT_TRUE(student.ClassStarted());
}

} // namespace
} // namespace hp
