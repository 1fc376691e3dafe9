// The witness warning through real sight: a student who watches the player strike from further off than
// its near range stares, and the HUD puts a red "!" over it, while it is still short of discovering.

#include "player/PlayerScene.h"

#include "platform/render/Camera.h"
#include "ui/WaypointMarkers.h"

namespace hp {
namespace {

using test::PlayerScene;

// Stages a strike with a victim close to the player and a second student watching from further
// away, then checks the warning marker over the watcher. The sight flags are never set by hand;
// they have to come from the running scene.
TEST(WitnessWarningTest, AStudentWatchingACrimeFromAfarIsMarkedOverItsHead) {
    PlayerScene s;
    s.Hud();
    GameObject& eye = s.tw.Create("Main Camera");
    eye.tag = "MainCamera";
    Camera* camera = eye.AddComponent<Camera>();
    // Looking down at 55 degrees from a height of 14, the view axis meets the ground near z = 1.8,
    // between victim and witness.
    eye.transform().SetPosition({0.f, 14.f, -8.f});
    eye.transform().SetRotation(math::Euler({55.f, 0.f, 0.f}));
    GameObject* canvas = s.tw.world.Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    GameObject& holder = s.tw.Create("Markers", &canvas->transform());
    holder.AddComponent<RectTransform>()->Stretch();
    auto* markers = holder.AddComponent<WaypointMarkers>();
    markers->marker = Template("WaypointMarker");

    Character& victim = s.Student({0.f, 0.f, 0.5f});
    // The half turn makes the witness face -Z, towards the victim 6 units away.
    GameObject* witness = Template("Student").Instantiate(Vector3(0.f, 0.f, 6.5f), math::Euler({0.f, 180.f, 0.f}));
    ASSERT_NE(witness, nullptr);
    s.tw.RunFor(3.2f);
    EXPECT_EQ(markers->shown(), 0) << "nobody has seen anything";

    s.controller->WeaponPickedUp(0);
    s.tw.Step();
    // The strike needs the victim as its target, so this is settled before the button event.
    ASSERT_EQ(s.controller->Target(), &victim.gameObject());
    AttackButton::AttackButtonPressed.Raise();
    s.tw.RunFor(0.2f);
    const Character* watcher = witness->GetComponent<Character>();
    // The warning belongs to the span between these two states: crime seen, not yet discovered.
    ASSERT_TRUE(watcher->SeeSuspicious()) << "the witness sees the strike from beyond its near range";
    ASSERT_FALSE(watcher->CrimeDetectedPlayer());
    ASSERT_GE(markers->shown(), 1);
    const Transform* first = nullptr;
    // Other markers may be active too, so the first active child is taken.
    for (const Transform* child : holder.transform().children())
        if (child->gameObject().activeSelf() && !first) first = child;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Find("Label")->gameObject().GetComponent<Text>()->text, "!");
    const Vector3 head = camera->WorldToScreenPoint(witness->transform().position() + Vector3(0.f, 2.3f, 0.f));
    EXPECT_NEAR(first->gameObject().GetComponent<RectTransform>()->screenRect().center().x, head.x, 2.f);
}

} // namespace
} // namespace hp
