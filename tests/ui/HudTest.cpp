/*
 * Exercises the HUD's small components in worlds built by hand: pausing, conversations, markers,
 * the minimap, window and timer effects, and store links. A test creates the objects a component
 * works on, steps frames so that it can start, then drives it by a button press, an event, a
 * conversation or a direct call and reads the objects back. Several tests hang on the difference
 * between real time, which RunFor advances, and game time, which stands still at time scale 0. The
 * time scale is static, so the tests that stop it set it back to 1 before they end.
 */
#include "ui/AddToTargetList.h"
#include "ui/DialoguePauseHandler.h"
#include "ui/MiniMap.h"
#include "ui/PauseGame.h"
#include "ui/ScreenHelpers.h"
#include "ui/StoreLinks.h"
#include "ui/WaypointIndicatorManager.h"
#include "ui/WindowAnimations.h"

#include "appearance/AppearanceScene.h"
#include "core/EventManager.h"
#include "core/ObjectPool.h"
#include "core/TimeManager.h"
#include "platform/packages/Conversation.h"
#include "platform/render/Camera.h"
#include "platform/packages/WaypointIndicator.h"
#include "platform/time/Time.h"
#include "player/Targeter.h"
#include "ui/PanelManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace hp {
namespace {

// GoogleTest builds a new fixture for every test, so objects never carry over from one to the
// next. The members are built in order: the content root and the save folder are ready before the
// world.
class HudTest : public ::testing::Test {
public:
    test::ContentRootScope root_; // the test fixtures: panels and conversations
    test::SaveFolderScope save_;
    test::TestWorld tw;
};

// --- pause ---

TEST_F(HudTest, ThePauseButtonStopsGameTimeAndUnpauseClosesThePanelAndLetsItRun) {
    // Made before anything is pressed, since the last check asks whether the button sound plays.
    AudioManager& audio = test::MakeAudio(tw);
    GameObject& panels = tw.Create("Panels");
    panels.AddComponent<ObjectPool>()->templates = {Template("PanelTestA")};
    PanelManager* manager = panels.AddComponent<PanelManager>();
    GameObject& pauseButton = tw.Create("Pause");
    // PauseGame sits on the same object as the Button, and it is this button's press that stops
    // the clock.
    auto* button = pauseButton.AddComponent<Button>();
    pauseButton.AddComponent<PauseGame>();
    auto* unpause = tw.Create("Resume").AddComponent<UnpauseGame>();
    tw.Step();

    button->Press();
    // Shown by the test itself, so that Unpause has a panel to close.
    manager->ShowPanel("PanelTestA", PanelShowBehaviour::KEEP_PREVIOUS);
    EXPECT_EQ(Time::timeScale(), 0.f);
    // Ten frames at time scale 0 must add nothing, hence the exact comparison of floats.
    const float before = Time::time();
    tw.Step(10);
    EXPECT_EQ(Time::time(), before) << "game time stands still";

    unpause->Unpause();
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_FALSE(manager->AnyPanelShowing());
    EXPECT_TRUE(test::ButtonSoundPlays(audio));
}

// --- conversations ---

TEST_F(HudTest, AConversationFreezesTheClockAndHidesTheControlsUntilItEnds) {
    auto* clock = tw.Create("TimeManager").AddComponent<TimeManager>();
    GameObject& hud = tw.Create("HUD");
    GameObject& buttons = tw.Create("Buttons");
    GameObject& stick = tw.Create("Stick");
    auto* ring = stick.AddComponent<Image>();
    auto* knob = tw.Create("Knob", &stick.transform()).AddComponent<Image>();
    GameObject& holder = tw.Create("DialoguePause");
    // Kept inactive until its three references are set, so the handler is first enabled with
    // everything it needs.
    holder.SetActive(false);
    auto* handler = holder.AddComponent<DialoguePauseHandler>();
    handler->analogButton = &stick;
    handler->canvasDisplay = &hud;
    handler->buttons = &buttons;
    holder.SetActive(true);
    auto* runner = tw.Create("Talk").AddComponent<ConversationRunner>();
    runner->conversation = "TwoLines";
    tw.RunFor(1.f);
    // The ring on the stick and the knob on its child: images are gathered from the whole branch
    // under analogButton.
    EXPECT_EQ(handler->images.size(), 2u);

    runner->StartConversation();
    // Read straight after the start, with no frame between, so any later movement of the clock
    // shows up as a difference.
    const float stoppedAt = clock->CurrentTime();
    tw.RunFor(2.f);
    EXPECT_EQ(clock->CurrentTime(), stoppedAt);
    EXPECT_FALSE(hud.activeSelf());
    EXPECT_FALSE(buttons.activeSelf());
    EXPECT_TRUE(stick.activeSelf()) << "the stick stays, unseen";
    // The stick is hidden by switching off its images while its object stays active, unlike the
    // HUD and the buttons, which are deactivated.
    EXPECT_FALSE(ring->enabled());
    EXPECT_FALSE(knob->enabled());

    runner->EndConversation();
    EXPECT_TRUE(hud.activeSelf());
    EXPECT_TRUE(buttons.activeSelf());
    EXPECT_TRUE(ring->enabled() && knob->enabled());
    tw.RunFor(1.f);
    EXPECT_GT(clock->CurrentTime(), stoppedAt);
    // The clock must have moved, but by less than 120, so it has not jumped ahead to make up for
    // the conversation.
    EXPECT_LT(clock->CurrentTime(), stoppedAt + 2.f * 60.f) << "it goes on from where it stood";

    // Disabled, and then gone with its scene: the conversation system no longer calls it.
    handler->SetEnabled(false);
    // A disabled handler must leave the HUD alone, although the conversation really starts.
    runner->StartConversation();
    EXPECT_TRUE(hud.activeSelf());
    runner->EndConversation();
    // Enabled again before it is destroyed, so that the destruction itself has to end the
    // listening; left disabled, the handler would already be deaf and the check would pass
    // regardless.
    handler->SetEnabled(true);
    tw.world.Destroy(holder);
    // A frame for the destruction to take effect before the next conversation calls its listeners.
    tw.Step();
    runner->StartConversation();
    EXPECT_TRUE(hud.activeSelf());
    runner->EndConversation();
}

// --- markers and followers ---

TEST_F(HudTest, IndicatorsAreCollectedAfterThreeSecondsSwitchedOffAndSwitchedTogether) {
    auto* a = tw.Create("TargetA").AddComponent<WaypointIndicator>();
    auto* b = tw.Create("TargetB").AddComponent<WaypointIndicator>();
    GameObject& away = tw.Create("Away");
    auto* c = away.AddComponent<WaypointIndicator>();
    // Inactive when the manager collects, so c is left out and the list below holds two
    // indicators, not three.
    away.SetActive(false);
    auto* manager = tw.Create("Indicators").AddComponent<WaypointIndicatorManager>();
    tw.RunFor(2.9f);
    EXPECT_TRUE(a->enabled());
    // 2.9 s and 0.2 s make 3.1 s, so the collection at three seconds falls between the two checks.
    tw.RunFor(0.2f);
    EXPECT_EQ(manager->indicatorList.size(), 2u);
    EXPECT_FALSE(a->enabled() || b->enabled());
    manager->HandleIndicators(true);
    EXPECT_TRUE(a->enabled() && b->enabled());
    EXPECT_TRUE(c->enabled()) << "not collected, not touched";
    manager->HandleIndicators(false);
    EXPECT_FALSE(a->enabled() || b->enabled());
}

TEST_F(HudTest, AMiniMapIconFollowsItsCharacterFlatAndGoesForGoodWithIt) {
    GameObject& character = tw.Create("Student");
    character.transform().SetPosition(Vector3(2.f, 0.f, 3.f));
    character.transform().SetEulerAngles(Vector3(0.f, 45.f, 0.f));
    // The icon starts as the character's child and must have no parent two frames later; from then
    // on it has to copy the position itself.
    GameObject& icon = tw.Create("Icon", &character.transform());
    icon.AddComponent<MiniMapIconHandler>();
    GameObject& player = tw.Create("Player");
    // Nothing hands the player to the camera follower, so it has to find it; name and tag are set
    // before the first frame.
    player.tag = "Player";
    player.transform().SetPosition(Vector3(5.f, 0.f, -4.f));
    GameObject& camera = tw.Create("MiniMapCamera");
    camera.transform().SetPosition(Vector3(0.f, 30.f, 0.f));
    camera.AddComponent<MiniMapCameraFollow>();
    tw.Step(2);
    EXPECT_EQ(icon.transform().parent(), nullptr);
    // Flat means 90 degrees about x alone: the character's turn of 45 degrees must not show in the
    // icon.
    EXPECT_LT(math::Angle(icon.transform().rotation(), math::Euler(Vector3(90.f, 0.f, 0.f))), 0.01f);
    // The camera takes x and z from the player and keeps its own height: (5, 0, -4) under a camera
    // at 30 gives (5, 30, -4).
    EXPECT_LT(math::Distance(camera.transform().position(), Vector3(5.f, 30.f, -4.f)), 1e-4f);

    character.transform().SetPosition(Vector3(-1.f, 0.f, 7.f));
    player.transform().SetPosition(Vector3(1.f, 0.f, 1.f));
    tw.Step();
    EXPECT_LT(math::Distance(icon.transform().position(), Vector3(-1.f, 0.f, 7.f)), 1e-4f);
    EXPECT_LT(math::Distance(camera.transform().position(), Vector3(1.f, 30.f, 1.f)), 1e-4f);

    // Being detached, the icon no longer goes inactive along with the character and has to switch
    // itself off on the next frame.
    character.SetActive(false);
    tw.Step();
    EXPECT_FALSE(icon.activeSelf());
    character.SetActive(true);
    tw.Step(3);
    EXPECT_FALSE(icon.activeSelf()) << "it does not come back";
}

TEST_F(HudTest, AddedCharactersJoinTheTargetList) {
    auto* targeter = tw.Create("Player").AddComponent<Targeter>();
    GameObject& character = tw.Create("Senpai");
    character.AddComponent<AddToTargetList>();
    // The character joins the list in its first frame, with no call from the test. A size of
    // exactly one also shows that it is not added twice.
    tw.Step();
    ASSERT_EQ(targeter->targetLst.size(), 1u);
    EXPECT_EQ(targeter->targetLst[0].get(), &character);
}

// --- effects and timers ---

TEST_F(HudTest, SpeedLinesShowWhileTheAttackAsksAndOnlyWhileTheControllerIsEnabled) {
    // The overlay is an object apart from the controller, so hiding it does not stop the
    // controller from hearing the next event.
    GameObject& overlay = tw.Create("SpeedLines");
    overlay.SetActive(false);
    auto* controller = tw.Create("SpeedLineController").AddComponent<AnimeSpeedLineController>();
    controller->effect = &overlay;
    EventManager::EnableSpeedLineEffect.Raise(true);
    EXPECT_TRUE(overlay.activeSelf());
    EventManager::EnableSpeedLineEffect.Raise(false);
    EXPECT_FALSE(overlay.activeSelf());
    // The overlay is already hidden here, so the next Raise would show it if the disabled
    // controller still listened.
    controller->SetEnabled(false);
    EventManager::EnableSpeedLineEffect.Raise(true);
    EXPECT_FALSE(overlay.activeSelf());
}

TEST_F(HudTest, AWindowOpensOnRealTimeOverAPausedGameAndClosesToNothing) {
    GameObject& window = tw.Create("Window");
    window.SetActive(false);
    // A scale other than 1 shows that the window opens to its own size and not to a fixed one. It
    // is set while the window is inactive, before the component records it.
    window.transform().SetLocalScale(Vector3(2.f));
    auto* animate = window.AddComponent<AnimateUIOnStart>();
    Time::SetTimeScale(0.f);
    window.SetActive(true);
    tw.Step();
    EXPECT_EQ(window.transform().localScale(), Vector3(0.f)) << "hidden until it opens";
    EXPECT_EQ(animate->originalScale, Vector3(2.f));
    // Caught in mid-opening: the scale passes its goal of 2 and has settled back on it by 0.65 s.
    tw.RunFor(0.35f);
    EXPECT_GT(window.transform().localScale().x, 2.f) << "overshooting on its way";
    tw.RunFor(0.3f);
    EXPECT_LT(math::Distance(window.transform().localScale(), Vector3(2.f)), 1e-4f);

    window.SetActive(false);
    // Hiding leaves the scale at 0, so the original must be remembered from the first show; read
    // again at the second one, it would be 0 and the window would never reappear.
    EXPECT_EQ(window.transform().localScale(), Vector3(0.f));
    window.SetActive(true);
    tw.RunFor(0.7f);
    EXPECT_LT(math::Distance(window.transform().localScale(), Vector3(2.f)), 1e-4f) << "again at every show";
    // The time scale outlives this test's world, so the clock is set running again.
    Time::SetTimeScale(1.f);
}

TEST_F(HudTest, TimersAndPulsesRunOnGameTime) {
    GameObject& banner = tw.Create("Banner");
    banner.AddComponent<DisableTimer>();
    GameObject& pulse = tw.Create("Pulse");
    auto* tween = pulse.AddComponent<TweeningScale>();
    // Set before the first frame; startValue is left alone, because the tween takes it from the
    // object's own scale.
    tween->endValue = Vector3(1.5f);
    tween->duration = 1.f;
    tw.RunFor(2.f);
    // Stops game time at 2 s. The next ten seconds are real time and must not count towards the
    // banner's five.
    Time::SetTimeScale(0.f);
    tw.RunFor(10.f);
    EXPECT_TRUE(banner.activeSelf()) << "the countdown waits while the game is paused";
    Time::SetTimeScale(1.f);
    // Game time is now 2 + 2.9 = 4.9 s, just short of the limit; the next 0.2 s takes it to 5.1 s.
    tw.RunFor(2.9f);
    EXPECT_TRUE(banner.activeSelf());
    tw.RunFor(0.2f);
    EXPECT_FALSE(banner.activeSelf()) << "5 s of game time after its first frame";

    // 5.1 s of game time, a second each way: out for the third time and just turned back.
    EXPECT_EQ(tween->startValue, Vector3(1.f));
    // The turns come at 1, 2, 3, 4 and 5 s, so at 5.1 s the pulse is 0.1 s into its way back from
    // 1.5 and still close under it.
    const float s = pulse.transform().localScale().x;
    EXPECT_GT(s, 1.45f);
    EXPECT_LT(s, 1.5f);
}

TEST_F(HudTest, SpinningBillboardsInvisibleMarkersAndScrollingLines) {
    GameObject& item = tw.Create("Pickup");
    // 90 degrees a second over the one second run below gives the 90 degrees expected about y.
    item.AddComponent<ItemRotate>()->rotationSpeed = 90.f;
    GameObject& camera = tw.Create("Main Camera");
    camera.tag = "MainCamera";
    camera.AddComponent<Camera>();
    camera.transform().SetPosition(Vector3(0.f, 0.f, -10.f));
    GameObject& label = tw.Create("Label");
    // The camera is at z = -10, so away from it is +z, the forward direction. The inverted label
    // stays at the origin too and must face -z.
    label.transform().SetPosition(Vector3(0.f, 0.f, 0.f));
    label.AddComponent<CanvasLookAtCamera>();
    GameObject& inverted = tw.Create("Inverted");
    inverted.AddComponent<CanvasLookAtCamera>()->invert = true;
    GameObject& marker = tw.Create("Marker");
    marker.AddComponent<MeshFilter>()->mesh = MeshBuilder::Box(Vector3(1.f));
    auto* markerRenderer = marker.AddComponent<MeshRenderer>();
    // Switches off the renderer, not the object: the marker stays active for whatever else uses
    // it.
    marker.AddComponent<DisableMeshRenderer>();
    GameObject& line = tw.Create("Line");
    auto* lineRenderer = line.AddComponent<LineRenderer>();
    // Kept by the test so that it can be compared with the material the line uses after scrolling.
    auto shared = std::make_shared<Material>("Guide");
    lineRenderer->SetSharedMaterial(shared);
    lineRenderer->SetPositions({Vector3(0.f), Vector3(0.f, 0.f, 2.f)});
    line.AddComponent<LineController>();

    tw.RunFor(1.f);
    EXPECT_NEAR(item.transform().eulerAngles().y, 90.f, 0.5f);
    EXPECT_LT(math::Distance(label.transform().forward(), math::Forward), 1e-4f) << "facing away from the camera";
    EXPECT_LT(math::Distance(inverted.transform().forward(), -math::Forward), 1e-4f);
    EXPECT_FALSE(markerRenderer->enabled());
    EXPECT_TRUE(marker.activeSelf());
    // The offset is game time times -2, wrapped into 0 to 1. At 1.02 s that is -2.04, whose floor
    // is -3, so x is 0.96.
    const float t = Time::time() * -2.f;
    const Vector2 offset = lineRenderer->sharedMaterial()->GetTextureOffset("_MainTex");
    EXPECT_NEAR(offset.x, t - std::floor(t), 1e-5f);
    EXPECT_EQ(offset.y, 1.f);
    EXPECT_EQ(shared->mainTextureOffset, Vector2(0.f)) << "the shared material does not scroll";
}

// --- store links ---

TEST_F(HudTest, RatingOpensTheStorePageMarksTheGameRatedAndSaves) {
    auto* rate = tw.Create("Rate").AddComponent<RateManager>();
    rate->GooglePlayLink = "https://store.example/hallpass";
    rate->Rate();
    EXPECT_EQ(Application::lastOpenedURL(), "https://store.example/hallpass");
    EXPECT_TRUE(GameData::gameRated);
    // Cleared in memory first, so a true after LoadData can come only from the file that Rate
    // wrote.
    GameData::gameRated = false;
    GameData::LoadData();
    EXPECT_TRUE(GameData::gameRated) << "in the save";

    // No store on this platform: nothing opens, the game still counts as rated.
    auto* links = tw.Create("Links").AddComponent<LinkManager>();
    links->videoChannel = "https://videos.example/hallpass";
    rate->GooglePlayLink.clear();
    rate->Rate();
    links->Rate_Us();
    // Still the address from the first Rate, so neither of the two calls above opened anything.
    EXPECT_EQ(Application::lastOpenedURL(), "https://store.example/hallpass");
    // This link does open, which shows that the unchanged address above was not due to a record
    // that had stopped updating.
    links->Youtube();
    EXPECT_EQ(Application::lastOpenedURL(), "https://videos.example/hallpass");
}

TEST_F(HudTest, AStoreLinkWithoutAnAddressIsNotOffered) {
    struct Case {
        const char* store;
        const char* videos;
    };
    const Case cases[] = {{"", ""}, {"https://store.example/hallpass", ""}, {"", "https://videos.example/hallpass"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.store) + " | " + c.videos);
        // Each round builds a new set in the same world; the earlier sets stay, which is harmless
        // since the checks read this round's buttons.
        GameObject& root = tw.Create("StoreLinks");
        GameObject& rateUs = tw.Create("RateUs", &root.transform());
        GameObject& videos = tw.Create("Videos", &root.transform());
        auto* links = root.AddComponent<LinkManager>();
        links->storePage = c.store;
        links->videoChannel = c.videos;
        links->rateUsButton = &rateUs;
        links->videosButton = &videos;
        // The addresses and buttons are in place before this first frame, in which LinkManager
        // decides what to show.
        tw.Step();
        // Each button follows its own address: with a store page alone, RateUs stays and Videos
        // goes.
        EXPECT_EQ(rateUs.activeSelf(), *c.store != '\0');
        EXPECT_EQ(videos.activeSelf(), *c.videos != '\0');
    }
}

} // namespace
} // namespace hp
