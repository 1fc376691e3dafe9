// Hearing: the player's attack noise reaches characters within 4 units on the noise mask and turns the
// living ones smoothly towards the player, on game time, once per collider that heard it.

#include "perception/NPCHearing.h"

#include "npc/Student.h"
#include "player/PlayerController.h"

#include "npc/NpcScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace hp {
namespace {

using test::LogCapture;
using test::NpcScene;

constexpr int kPlayerLayer = 8;
constexpr int kCharacterLayer = 9;
constexpr int kWallLayer = 10;
constexpr char kHeard[] = "I Hear something!";

/// The player stands at the origin; characters are placed along +X, facing +Z, so the player is 90 degrees
/// to their left until they turn.
struct HearingScene {
    HearingScene() {
        GameObject& go = s.tw.Create("Player");
        go.tag = "Player";
        go.layer = kPlayerLayer;
        go.AddComponent<CapsuleCollider>(); // its own body is off the noise mask
        player = go.AddComponent<PlayerController>();
        player->mask = LayerMask(1u << kCharacterLayer);
    }

    /// A character shaped as the templates make one (capsule 0.3 wide, feet at the object's position).
    NPCHearing& Listener(const std::string& name, float x, int layer = kCharacterLayer) {
        Student& student = s.Npc<Student>(name, {x, 0.f, 0.f});
        student.gameObject().layer = layer;
        auto* capsule = student.GetComponent<CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        capsule->SetCenter({0.f, 0.9f, 0.f});
        return *student.gameObject().AddComponent<NPCHearing>();
    }

    /// Degrees between where the character faces and where the player stands, in the horizontal plane.
    float FacingError(const NPCHearing& ears) const {
        Vector3 toPlayer = player->transform().position() - ears.transform().position();
        toPlayer.y = 0.f;
        Vector3 forward = ears.transform().forward();
        forward.y = 0.f;
        return math::Angle(forward, toPlayer);
    }

    bool Reached(const Component& c) const {
        return std::any_of(player->EnemiesColliders.begin(), player->EnemiesColliders.end(),
                           [&](const Ref<Collider>& r) { return r && &r->gameObject() == &c.gameObject(); });
    }

    NpcScene s;
    PlayerController* player = nullptr;
};

TEST(NPCHearingTest, NoiseReachesCharactersWithinFourUnitsOnTheMaskOnly) {
    HearingScene h;
    NPCHearing& near = h.Listener("Near", 3.5f);
    NPCHearing& far = h.Listener("Far", 4.5f);
    NPCHearing& offMask = h.Listener("OffMask", -3.5f, kWallLayer);
    GameObject& desk = h.s.tw.Create("Desk"); // on the mask but deaf
    desk.layer = kCharacterLayer;
    desk.transform().SetPosition({0.f, 0.f, 2.f});
    desk.AddComponent<BoxCollider>();
    h.s.tw.Step();

    LogCapture log;
    h.player->ProdueceNoise();

    EXPECT_EQ(h.player->EnemiesColliders.size(), 2u);
    EXPECT_TRUE(h.Reached(near));
    EXPECT_TRUE(h.Reached(desk.transform()));
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), kHeard), 1);

    h.s.tw.RunFor(1.f);
    EXPECT_LT(h.FacingError(near), 1.f);
    EXPECT_NEAR(h.FacingError(far), 90.f, 1e-3f);
    EXPECT_NEAR(h.FacingError(offMask), 90.f, 1e-3f);
}

TEST(NPCHearingTest, TheTurnIsSmoothAndEndsFacingThePlayerOnTheFlat) {
    HearingScene h;
    NPCHearing& ears = h.Listener("Student", 3.f);
    h.player->transform().SetPosition({0.f, 1.5f, 0.f}); // standing higher: the turn stays level
    h.s.tw.Step();

    h.player->ProdueceNoise();
    h.s.tw.Step();
    const float afterOneFrame = h.FacingError(ears);
    EXPECT_GT(afterOneFrame, 60.f);
    EXPECT_LT(afterOneFrame, 90.f);

    h.s.tw.RunFor(1.f);
    EXPECT_LT(h.FacingError(ears), 0.5f);
    EXPECT_NEAR(ears.transform().forward().y, 0.f, 1e-4f);
}

TEST(NPCHearingTest, TheDeadHearButDoNotTurn) {
    HearingScene h;
    NPCHearing& ears = h.Listener("Student", 2.f);
    // A second, trigger collider that stays on after death, when the capsule is switched off.
    ears.gameObject().AddComponent<SphereCollider>()->SetIsTrigger(true);
    h.s.tw.Step();
    ears.GetComponent<Student>()->OnDieMurder(0);
    const Quaternion lying = ears.transform().rotation();

    LogCapture log;
    h.player->ProdueceNoise();
    h.s.tw.RunFor(1.f);

    EXPECT_TRUE(log.Contains(kHeard));
    EXPECT_EQ(ears.transform().rotation(), lying);
    EXPECT_EQ(ears.WaitCounter, 2.f);
}

/// Frames until the turning budget is spent by one noise, counting the noise's own frame.
int FramesToSpendTheBudget(HearingScene& h, NPCHearing& ears) {
    h.player->ProdueceNoise();
    int frames = 1;
    while (ears.WaitCounter >= 0.f && frames < 200) {
        h.s.tw.Step();
        ++frames;
    }
    return frames;
}

TEST(NPCHearingTest, EachColliderInReachStartsATurnAndAllSpendTheOneBudget) {
    // 2 at 5 a second: about 0.4 s of frames for one turning task, half that for two side by side.
    const struct {
        int colliders;
        int frames;
    } cases[] = {{1, 24}, {2, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.colliders) + " colliders");
        HearingScene h;
        NPCHearing& ears = h.Listener("Student", 2.f);
        if (c.colliders == 2) ears.gameObject().AddComponent<SphereCollider>()->SetIsTrigger(true);
        h.s.tw.Step();

        LogCapture log;
        EXPECT_NEAR(FramesToSpendTheBudget(h, ears), c.frames, 1);
        EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), kHeard), c.colliders);
    }
}

TEST(NPCHearingTest, TheBudgetIsSpentOnceForTheWholeDay) {
    HearingScene h;
    NPCHearing& ears = h.Listener("Student", 2.f);
    h.s.tw.Step();
    h.player->ProdueceNoise();
    h.s.tw.RunFor(1.f);
    ASSERT_LT(h.FacingError(ears), 0.5f);

    // The player walks round behind it and attacks again: it no longer turns.
    h.player->transform().SetPosition({2.f, 0.f, -3.f});
    h.s.tw.Step();
    const Quaternion before = ears.transform().rotation();
    h.player->ProdueceNoise();
    h.s.tw.RunFor(1.f);
    EXPECT_EQ(ears.transform().rotation(), before);
}

TEST(NPCHearingTest, APausedGameFreezesTheTurnAndPilesUpNothing) {
    HearingScene h;
    NPCHearing& ears = h.Listener("Student", 2.f);
    h.s.tw.Step();
    h.player->ProdueceNoise();
    h.s.tw.Step(6); // a tenth of a second into the turn

    const float budget = ears.WaitCounter;
    const Quaternion turned = ears.transform().rotation();
    const std::size_t tasks = h.s.tw.world.scheduler().runningTasks();
    h.s.tw.world.clock().timeScale = 0.f;
    h.s.tw.RunFor(3.f);
    EXPECT_EQ(ears.WaitCounter, budget);
    EXPECT_LT(math::Angle(ears.transform().rotation(), turned), 0.01f);
    EXPECT_EQ(h.s.tw.world.scheduler().runningTasks(), tasks);

    h.s.tw.world.clock().timeScale = 1.f;
    h.s.tw.RunFor(1.f);
    EXPECT_LT(ears.WaitCounter, 0.f);
    EXPECT_LT(h.FacingError(ears), 0.5f);
}

} // namespace
} // namespace hp
