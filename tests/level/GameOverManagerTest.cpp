#include "level/GameOverManager.h"
#include "level/TutorialGameOverManager.h"

#include "core/EventManager.h"
#include "level/LevelFlowScene.h"
#include "platform/object/Math.h"
#include "platform/time/Time.h"
#include "perception/SuspiciousnessBarManager.h"
#include "player/PlayerController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace hp {

namespace {

/// Notes what the player's controllers are told.
struct InputProbe {
    InputProbe() { EventManager::EnablePlayerControllers.Subscribe(this, &InputProbe::On); }
    ~InputProbe() { EventManager::EnablePlayerControllers.Unsubscribe(this, &InputProbe::On); }
    void On(bool enabled) { heard.push_back(enabled); }
    std::vector<bool> heard;
};

template <class Manager> struct GameOverKind;
template <> struct GameOverKind<GameOverManager> {
    static constexpr const char* panel = "GameOver";
};
template <> struct GameOverKind<TutorialGameOverManager> {
    static constexpr const char* panel = "GameOverTutorial";
};

/// A level with the player at (3, 0, 4), a corpse at (-6, 0, 2) and the game-over camera arrangement,
/// inactive and turned, at the origin; after the first frame.
template <class Manager> class GameOverManagerTest : public test::LevelFlowScene {
public:
    GameOverManagerTest() {
        player = &tw.Create("Player");
        player->transform().SetPosition({3.f, 0.f, 4.f});
        player->AddComponent<PlayerController>();
        corpse = &tw.Create("Corpse");
        corpse->transform().SetPosition({-6.f, 0.f, 2.f});
        pivot = &tw.Create("GameOverCameraPivot");
        pivot->transform().SetRotation(math::Euler({0.f, 90.f, 0.f}));
        pivot->SetActive(false);
        manager = tw.Create("GameOverManager").template AddComponent<Manager>();
        manager->gameOverCameraPivot = pivot;
        tw.Step();
        audio->Play("MainMusic");
        clockAtStart = clock->CurrentTime();
    }
    const char* Panel() const { return GameOverKind<Manager>::panel; }
    void ExpectPanelAndMusic(bool shown) {
        EXPECT_EQ(Showing(), shown ? std::vector<std::string>{Panel()} : std::vector<std::string>{});
        EXPECT_EQ(IsPlaying("GameOverMusic"), shown);
        EXPECT_EQ(IsPlaying("MainMusic"), !shown);
    }
    void ExpectPivotAt(const Vector3& where) {
        EXPECT_TRUE(pivot->activeSelf());
        EXPECT_NEAR(glm::distance(pivot->transform().position(), where), 0.f, 1e-5f);
        EXPECT_NEAR(math::Angle(pivot->transform().rotation(), math::Euler({0.f, 90.f, 0.f})), 0.f, 1e-3f)
            << "position only";
    }
    void ExpectClockStopped() {
        tw.Step(10);
        EXPECT_EQ(clock->CurrentTime(), clockAtStart);
    }

    InputProbe input;
    GameObject* player = nullptr;
    GameObject* corpse = nullptr;
    GameObject* pivot = nullptr;
    Manager* manager = nullptr;
    float clockAtStart = 0.f;
};

using Managers = ::testing::Types<GameOverManager, TutorialGameOverManager>;
TYPED_TEST_SUITE(GameOverManagerTest, Managers);

// The clock at 19:00 or a full suspicion meter: the camera over the player, the clock and input stopped,
// and the panel with its music in the same frame. The meter raises again every frame it stays full; only
// the first raise counts.
TYPED_TEST(GameOverManagerTest, GeneralCauseShowsThePanelAtOnce) {
    EventManager::CallGameOver.Raise();
    this->ExpectPivotAt({3.f, 0.f, 4.f});
    EXPECT_EQ(this->input.heard, std::vector<bool>{false});
    this->ExpectPanelAndMusic(true);
    EXPECT_TRUE(this->manager->isActivated);

    for (int frame = 0; frame < 3; ++frame) EventManager::CallGameOver.Raise();
    EventManager::DiscoveredCrimeObject.Raise(this->corpse);
    this->tw.RunFor(6.f);
    this->ExpectPivotAt({3.f, 0.f, 4.f});
    EXPECT_EQ(this->input.heard.size(), 1u);
    EXPECT_EQ(this->pool->transform().childCount(), 1) << "one panel, shown once";
    EXPECT_EQ(Time::timeScale(), 1.f) << "the scene keeps running behind the panel";
    this->ExpectClockStopped();
}

// A witness seeing a corpse close by: the camera over the corpse and input off at once, the panel and its
// music 5 s later. A general cause during the delay neither moves the camera nor brings the panel forward.
TYPED_TEST(GameOverManagerTest, DiscoveryShowsThePanelFiveSecondsLater) {
    EventManager::DiscoveredCrimeObject.Raise(this->corpse);
    this->ExpectPivotAt({-6.f, 0.f, 2.f});
    EXPECT_EQ(this->input.heard, std::vector<bool>{false});
    this->ExpectPanelAndMusic(false);

    this->tw.RunFor(2.f);
    EventManager::CallGameOver.Raise();
    EventManager::DiscoveredCrimeObject.Raise(this->player);
    this->ExpectPivotAt({-6.f, 0.f, 2.f});
    this->ExpectPanelAndMusic(false);

    this->tw.RunFor(2.9f);
    this->ExpectPanelAndMusic(false);
    this->tw.RunFor(0.2f);
    this->ExpectPanelAndMusic(true);
    EXPECT_EQ(this->input.heard.size(), 1u);
    this->tw.RunFor(6.f);
    EXPECT_EQ(this->pool->transform().childCount(), 1);
    this->ExpectClockStopped();
}

// The game's own causes: the clock reaching 19:00, and a full suspicion meter, which raises game over on
// every frame a watcher keeps reacting. Each ends the level once, with one panel.
class GameOverCausesTest : public GameOverManagerTest<GameOverManager> {};

TEST_F(GameOverCausesTest, TheEndOfTheDayAndAFullMeterEndTheLevelOnce) {
    struct Case {
        const char* what;
        std::function<void()> cause;
    };
    Slider* bar = nullptr;
    const Case cases[] = {
        {"the clock at 19:00", [&] { clock->SetTime(19 * 3600 - 1); }},
        {"a full suspicion meter",
         [&] {
             bar = tw.Create("SuspicionBar").AddComponent<Slider>();
             bar->SetValue(0.999f);
             tw.Create("Suspicion").AddComponent<SuspiciousnessBarManager>()->progressBar = bar;
             EventManager::PlayerActSuspicious.Raise(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->isActivated = false;
        while (panels->AnyPanelShowing()) panels->HideLastPanel();
        audio->Play("MainMusic");
        clock->Stop(false);
        input.heard.clear();

        c.cause();
        tw.RunFor(2.f);
        EXPECT_EQ(Showing(), std::vector<std::string>{"GameOver"});
        EXPECT_TRUE(IsPlaying("GameOverMusic"));
        EXPECT_EQ(input.heard, std::vector<bool>{false}) << "one game over, however often it is raised";
        ExpectPivotAt({3.f, 0.f, 4.f});
    }
    EXPECT_GE(bar->value(), 1.f);
}

} // namespace
} // namespace hp
