// The character templates of content/templates: each makes a whole character (navigation agent,
// animator with the characters' controller, capsule, character, animation manager) with its eye marker
// and its body's pick-up point, which stays off until that character is murdered.

#include "evidence/PickUpBody.h"
#include "npc/AnimationManager.h"
#include "npc/Character.h"
#include "npc/Student.h"
#include "npc/Teacher.h"

#include "core/EventManager.h"
#include "platform/anim/Animator.h"
#include "platform/content/Template.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Physics.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace hp {
namespace {

struct TemplateCase {
    const char* name;
    bool isStudent; ///< else its character is a Teacher (teachers and the maid)
};

class CharacterTemplateTest : public ::testing::TestWithParam<TemplateCase> {
protected:
    GameObject& Make(const std::string& name, const Vector3& at) {
        GameObject* go = Template(GetParam().name).Instantiate(at, math::Identity);
        EXPECT_NE(go, nullptr);
        go->name = name;
        return *go;
    }
    static GameObject* Trigger(const GameObject& character) {
        Transform* t = character.transform().Find("PickUp/Trigger");
        return t ? &t->gameObject() : nullptr;
    }

    test::TestWorld tw;
};

TEST_P(CharacterTemplateTest, MakesAWholeCharacter) {
    GameObject& go = Make("Character_1", Vector3(0.f));
    tw.Step();

    EXPECT_EQ(go.tag, "Enemy");
    EXPECT_NE(go.GetComponent<NavMeshAgent>(), nullptr);
    ASSERT_NE(go.GetComponent<Animator>(), nullptr);
    EXPECT_EQ(go.GetComponent<Animator>()->controllerName(), "Student");
    EXPECT_NE(go.GetComponent<CapsuleCollider>(), nullptr);
    Character* character = go.GetComponent<Character>();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(dynamic_cast<Student*>(character) != nullptr, GetParam().isStudent);
    EXPECT_EQ(dynamic_cast<Teacher*>(character) != nullptr, !GetParam().isStudent);
    EXPECT_NE(dynamic_cast<ICorpse*>(character), nullptr);
    ASSERT_NE(go.GetComponent<AnimationManager>(), nullptr);
    EXPECT_EQ(go.GetComponent<AnimationManager>()->Anim(), go.GetComponent<Animator>());

    EXPECT_NE(go.transform().Find("Eye"), nullptr);
    Transform* pickUp = go.transform().Find("PickUp");
    ASSERT_NE(pickUp, nullptr);
    EXPECT_EQ(pickUp->parent(), &go.transform());
    EXPECT_NE(pickUp->GetComponent<PickUpBody>(), nullptr);
    ASSERT_NE(Trigger(go), nullptr);
    EXPECT_FALSE(Trigger(go)->activeSelf()) << "off while the character lives";
}

TEST_P(CharacterTemplateTest, OnlyTheMurderedBodyCanBePickedUp) {
    GameObject& victim = Make("Victim", {0.f, 0.f, 0.f});
    GameObject& bystander = Make("Bystander", {3.f, 0.f, 0.f});
    GameObject& accident = Make("Accident", {6.f, 0.f, 0.f});
    tw.Step();

    // The player has put some body down: triggers come back on, but not those of the living.
    EventManager::ActivateAllPickUpLogic.Raise(true);
    EXPECT_FALSE(Trigger(victim)->activeSelf());

    victim.GetComponent<Character>()->OnDieMurder(0);
    accident.GetComponent<Character>()->OnDieAccident(0);
    EXPECT_TRUE(Trigger(victim)->activeSelf());
    EXPECT_FALSE(Trigger(bystander)->activeSelf());
    EXPECT_FALSE(Trigger(accident)->activeSelf()) << "its own death does not arm it";

    // While the player handles a body every trigger is off; afterwards every dead body's is on.
    EventManager::ActivateAllPickUpLogic.Raise(false);
    EXPECT_FALSE(Trigger(victim)->activeSelf());
    EventManager::ActivateAllPickUpLogic.Raise(true);
    EXPECT_TRUE(Trigger(victim)->activeSelf());
    EXPECT_TRUE(Trigger(accident)->activeSelf());
    EXPECT_FALSE(Trigger(bystander)->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Templates, CharacterTemplateTest,
                         ::testing::Values(TemplateCase{"Student", true}, TemplateCase{"Teacher", false},
                                           TemplateCase{"Maid", false}),
                         [](const ::testing::TestParamInfo<TemplateCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace
} // namespace hp
