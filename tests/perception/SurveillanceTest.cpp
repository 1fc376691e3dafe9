// The surveillance countdown, one per report of surveillance switched off, and the level's switch that
// reports it. Fixed 1/60 s frames.

#include "perception/Surveillance.h"

#include "core/EventManager.h"
#include "npc/Character.h"
#include "perception/EnemyVision.h"
#include "perception/PlayerVisionTarget.h"
#include "perception/VisionCone.h"
#include "perception/VisionTarget.h"
#include "platform/content/Template.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderers.h"
#include "platform/time/Time.h"
#include "player/PlayerController.h"
#include "platform/ui/UiFixture.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

using test::Raises;

// --- the surveillance countdown ---

class SurveillanceTest : public ::testing::Test, protected test::UiScene {
protected:
    // The label starts hidden, so when Shown() turns true, a countdown did it. The manager gets
    // its label before the first frame runs, and that frame is over before a test raises anything.
    SurveillanceTest() {
        GameObject& label = Element("DisableTimer", {960, 900}, {600, 60});
        label.SetActive(false);
        timer = label.AddComponent<Text>();
        manager = tw.Create("Hud").AddComponent<SurveillanceCameraManager>();
        manager->disableTimer = timer;
        tw.Step();
    }
    bool Shown() const { return timer->gameObject().activeSelf(); }

    Text* timer = nullptr;
    SurveillanceCameraManager* manager = nullptr;
    // Listens from construction on, so its times hold each report of surveillance back on that
    // falls within the test.
    Raises enabled{EventManager::EnableSurveillance};
};

TEST_F(SurveillanceTest, CountsFifteenSecondsDownInTheLabelThenReportsSurveillanceBack) {
    EventManager::DisableSurveillance.Raise();
    const float start = Time::time();
    EXPECT_TRUE(Shown());
    // No frame has run since the raise: the label is shown and written inside the raise itself.
    EXPECT_EQ(timer->text, "Surveillance disabled: 15 sec");

    // Collects each distinct text in order, starting with the one already shown, so 15 down to 0
    // gives 16 entries and shown[8] is 15 - 8 = 7. The 16 s limit ends the loop if the label never
    // hides.
    std::vector<std::string> shown{timer->text};
    while (Shown() && Time::time() < start + 16.f) {
        tw.Step();
        if (shown.back() != timer->text) shown.push_back(timer->text);
    }
    EXPECT_FALSE(Shown());
    ASSERT_EQ(enabled.times.size(), 1u);
    // The report may come one frame late: with 1/60 s frames the accepted span is about 14.99 to
    // 15.04 s.
    EXPECT_NEAR(enabled.times[0] - start, 15.f + test::TestWorld::kFrame, 1.5f * test::TestWorld::kFrame);
    ASSERT_EQ(shown.size(), 16u) << "every whole second from 15 down to 0";
    EXPECT_EQ(shown[8], "Surveillance disabled: 7 sec");
    EXPECT_EQ(shown.back(), "Surveillance disabled: 0 sec");
}

// The countdowns start at 0 s and 4 s and so end at 15 s and 19 s. The runs stop at 15.2 s and
// 19.2 s, just after each end.
TEST_F(SurveillanceTest, EveryReportRunsItsOwnCountdownAndTheFirstToEndHidesTheLabel) {
    EventManager::DisableSurveillance.Raise();
    const float start = Time::time();
    tw.RunFor(4.f);
    EventManager::DisableSurveillance.Raise();

    tw.RunFor(11.2f);
    // The second countdown still has almost 4 s to go here, yet the label is already hidden.
    EXPECT_FALSE(Shown()) << "hidden when the first countdown ends";
    ASSERT_EQ(enabled.times.size(), 1u);
    EXPECT_NEAR(enabled.times[0] - start, 15.f, 0.05f);

    tw.RunFor(4.f);
    ASSERT_EQ(enabled.times.size(), 2u);
    EXPECT_NEAR(enabled.times[1] - start, 19.f, 0.05f);
}

// --- the cameras ---

/// A camera on a post as the level mounts one: a bare Character (so that it can witness), a teacher's sight
/// whose near range is its whole range, an eye 2.4 m up, and the camera's switch. The player stands
/// `ahead` metres in front of it, attacking.
struct CameraScene {
    CameraScene() {
        // The list of targets is shared by the whole process, so targets left by another test
        // would be seen here as well. The destructor clears it again for the next test.
        VisionTarget::GetAll().clear();
        EventManager::DiscoveredCrimeObject.Subscribe(this, &CameraScene::Found);
        GameObject& go = tw.Create("Camera");
        go.AddComponent<Character>();
        vision = go.AddComponent<TeacherEnemyVision>();
        vision->vision_range = 8.f;
        vision->vision_near_range = 8.f;
        vision->vision_angle = 60.f;
        vision->vision_template = Template("TeacherVisionCone");
        GameObject& eye = tw.Create("Lens", &go.transform());
        eye.transform().SetLocalPosition({0.f, 2.4f, 0.2f});
        vision->eye = &eye.transform();
        camera = go.AddComponent<SurveillanceCamera>();

        GameObject& player = tw.Create("Player");
        player.tag = "Player";
        // Straight ahead of the camera and 5 m away, well inside its 8 m range.
        player.transform().SetPosition({0.f, 0.f, 5.f});
        controller = player.AddComponent<PlayerController>();
        controller->SetEnabled(false); // the state is the test's
        GameObject& sight = tw.Create("SightTarget", &player.transform());
        sight.tag = "Player";
        sight.transform().SetLocalPosition({0.f, 0.9f, 0.f});
        // Centred 0.9 m up and 1.8 m tall, the box reaches from the floor to head height.
        sight.AddComponent<BoxCollider>()->SetSize({0.6f, 1.8f, 0.6f});
        sight.AddComponent<PlayerVisionTarget>();
    }
    // The event outlives the scene and holds a pointer to it, so the subscription must end before
    // the scene does.
    ~CameraScene() {
        EventManager::DiscoveredCrimeObject.Unsubscribe(this, &CameraScene::Found);
        VisionTarget::GetAll().clear();
    }
    void Found(GameObject*) { ++discoveries; }
    /// Seconds enough for the first look (at most 2 s after the first frame) and a few ticks after it.
    void Watch() { tw.RunFor(2.2f); }
    // Needs the cone, which the camera makes on its first frame, so step the world once before
    // calling this. One dark renderer is enough to make the answer false.
    bool ConeLit() const {
        for (const MeshRenderer* r : vision->vision->gameObject().GetComponentsInChildren<MeshRenderer>(true))
            if (!r->enabled()) return false;
        return true;
    }

    test::TestWorld tw{3};
    TeacherEnemyVision* vision = nullptr;
    SurveillanceCamera* camera = nullptr;
    PlayerController* controller = nullptr;
    int discoveries = 0;
};

TEST(SurveillanceCameraTest, ACameraDiscoversACrimeAnywhereInItsViewAndStandsAsItsWitness) {
    CameraScene s;
    s.tw.Step();
    s.controller->ChangeStateEnum(PlayerState::ATTACK);
    s.Watch();
    // The watch spans several looks at the same attack, so a count of one also shows that later
    // looks do not report it again.
    EXPECT_EQ(s.discoveries, 1) << "everything a camera sees it records: its near range is its whole view";
    EXPECT_TRUE(s.vision->character->CrimeDetectedPlayer());
}

// Each report of surveillance off needs its own report of it back on. No countdown runs in this
// scene, so the test raises both kinds by hand.
TEST(SurveillanceCameraTest, ItIsBlindWhileAnyCountdownRunsAndLooksAgainWhenTheLastEnds) {
    CameraScene s;
    s.tw.Step(); // the camera's first frame: its cone is made
    ASSERT_NE(s.vision->vision, nullptr);
    EventManager::DisableSurveillance.Raise();
    EventManager::DisableSurveillance.Raise(); // a second countdown while the first runs
    EXPECT_FALSE(s.camera->Watching());
    EXPECT_FALSE(s.ConeLit()) << "the cone goes dark with the camera";
    s.controller->ChangeStateEnum(PlayerState::ATTACK);
    s.Watch();
    EXPECT_EQ(s.discoveries, 0) << "a camera switched off sees nothing";

    EventManager::EnableSurveillance.Raise(); // the first countdown ends; the second still runs
    s.Watch();
    // One of two reports has been answered, so a full watch with the attack still going on finds
    // nothing.
    EXPECT_EQ(s.discoveries, 0);
    EXPECT_FALSE(s.ConeLit());

    EventManager::EnableSurveillance.Raise();
    // The camera and its cone answer within the raise; no frame is needed in between.
    EXPECT_TRUE(s.camera->Watching());
    EXPECT_TRUE(s.ConeLit());
    s.Watch();
    EXPECT_EQ(s.discoveries, 1) << "back on, the camera records the crime in front of it";
}

// Switch, countdown and camera are not linked to each other here and meet only through the events:
// the finished work raises DisableSurveillance, which turns the camera off and starts the
// countdown, whose end raises EnableSurveillance.
TEST(SurveillanceCameraTest, TheSwitchAndTheCountdownTurnTheCameraOffForFifteenSeconds) {
    CameraScene s;
    auto* manager = s.tw.Create("Hud").AddComponent<SurveillanceCameraManager>();
    GameObject& label = s.tw.Create("DisableTimer");
    manager->disableTimer = label.AddComponent<Text>();
    auto* sw = s.tw.Create("Switch").AddComponent<DisableSurveillanceEvent>();
    s.tw.Step();
    sw->StartDisableSurveillance();
    EXPECT_TRUE(s.camera->Watching()) << "only finished work switches surveillance off";
    sw->FinishDisableSurveillance();
    EXPECT_FALSE(s.camera->Watching());
    // The two runs stop at 14.5 s and 15.5 s, on either side of the countdown's 15 s.
    s.tw.RunFor(14.5f);
    EXPECT_FALSE(s.camera->Watching());
    s.tw.RunFor(1.f);
    EXPECT_TRUE(s.camera->Watching()) << "the countdown's end brings the camera back";
}

// Both events write into one list, so the order between them is checked too: a cancelled try gives
// suspicious, then harmless; a finished one puts DisableSurveillance between the two.
TEST(DisableSurveillanceEventTest, OnlyFinishingTheWorkSwitchesSurveillanceOff) {
    struct Heard {
        std::vector<std::string> lines;
        void Off() { lines.push_back("DisableSurveillance"); }
        void Suspicious(bool on) { lines.push_back(on ? "suspicious" : "harmless"); }
    } heard;
    EventManager::DisableSurveillance.Subscribe(&heard, &Heard::Off);
    EventManager::DoImplicitlySuspiciousAction.Subscribe(&heard, &Heard::Suspicious);

    test::TestWorld tw;
    auto* sw = tw.Create("Switch").AddComponent<DisableSurveillanceEvent>();
    sw->StartDisableSurveillance();
    sw->CancelDisableSurveillance();
    sw->StartDisableSurveillance();
    sw->FinishDisableSurveillance();

    // The events would otherwise keep pointers to a local that is gone when the test returns.
    EventManager::DisableSurveillance.Unsubscribe(&heard, &Heard::Off);
    EventManager::DoImplicitlySuspiciousAction.Unsubscribe(&heard, &Heard::Suspicious);
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"suspicious", "harmless", "suspicious",
                                                     "DisableSurveillance", "harmless"}));
}

} // namespace
} // namespace hp
