// The tutorial played to its end by the tutorial bot, the way a player plays it: the tutorial scene loaded
// as the game loads it, the player walked by the movement axes and every action done by pressing the
// on-screen buttons it is offered on. The test watches what the tutorial shows on the way (its hints, the
// keys it reveals, the sites it closes, its victory panel) while the bot plays. Fixed frame time and a
// seeded random source, so the run is the same every time.

#include "bot/TutorialBot.h"

#include "core/EventManager.h"
#include "core/TimeManager.h"
#include "level/KeysManager.h"
#include "level/SimpleDoor.h"
#include "npc/Character.h"
#include "persistence/GameData.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/object/Transform.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"
#include "player/ActionButtons.h"
#include "support/BotSave.h"
#include "support/ContentRootScope.h"
#include "support/Raises.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace hp {
namespace {

namespace fs = std::filesystem;

constexpr int kTutorial = 3; // build index of the tutorial

/// Notes the objects an object channel carried.
struct Carried {
    explicit Carried(Channel<GameObject*>& c) : channel(c) { channel.Subscribe(this, &Carried::On); }
    ~Carried() { channel.Unsubscribe(this, &Carried::On); }
    Carried(const Carried&) = delete;
    Carried& operator=(const Carried&) = delete;
    void On(GameObject* go) { objects.push_back(go); }
    Channel<GameObject*>& channel;
    std::vector<GameObject*> objects;
};

/// What the tutorial showed while the bot played: each change of the hint, and when things came and went.
struct Watched {
    std::vector<std::string> hints;
    float key0At = -1.f, key1At = -1.f;         ///< the keys revealed
    float dumpsterOffAt = -1.f, sewersOffAt = -1.f; ///< the sites closed
    float victoryAt = -1.f;                     ///< the victory panel up
    bool spadeCut = false; ///< the dismember button was usable by the third body, with the spade in hand
};

class TutorialBotTest : public ::testing::Test {
public:
    test::BotSave save_{"tutorialbot"};
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR}; // before the world, so that it outlives it
};

/// An object of the tutorial by its path from a root, active or not (the keys wait inactive).
GameObject* Object(test::TestWorld& tw, const std::string& path) {
    const auto slash = path.find('/');
    GameObject* go = tw.world.Find(path.substr(0, slash));
    if (go && slash != std::string::npos) {
        Transform* t = go->transform().Find(path.substr(slash + 1));
        go = t ? &t->gameObject() : nullptr;
    }
    return go;
}

bool PanelUp(test::TestWorld& tw, const char* id) {
    GameObject* panel = Object(tw, std::string("HUD/Panels/") + id);
    return panel && panel->activeSelf();
}

std::string Journal(const TutorialBot& bot) {
    std::string text;
    for (const std::string& line : bot.journal()) text += "  " + line + "\n";
    return text;
}

/// Loads the tutorial into `tw` and lets the bot play it until it wins or loses (five minutes of game
/// time at most; it is done in far less), then a second more. `watched` notes what the tutorial showed.
TutorialBot* Play(test::TestWorld& tw, Watched& watched) {
    if (!SceneManager::Of(tw.world).LoadScene(kTutorial)) {
        ADD_FAILURE() << SceneManager::Of(tw.world).lastError();
        return nullptr;
    }
    GameObject* hint = Object(tw, "HUD/Bubble/Text");
    GameObject *key0 = Object(tw, "Keys/Key_0"), *key1 = Object(tw, "Keys/Key_1");
    GameObject *dumpster = Object(tw, "Props/Dumpster"), *sewers = Object(tw, "Props/Sewers");
    if (!hint || !key0 || !key1 || !dumpster || !sewers) {
        ADD_FAILURE() << "the tutorial lacks its hint, keys or sites";
        return nullptr;
    }
    const Character* third = Object(tw, "Victims/Victim_3")->GetComponent<Character>();
    Button* dismember = DismemberBodyButton::Instance()->gameObject().GetComponentInChildren<Button>(true);
    TutorialBot* bot = tw.Create("Bot").AddComponent<TutorialBot>();
    const auto note = [&] {
        const std::string& text = hint->GetComponent<Text>()->text;
        if (watched.hints.empty() || watched.hints.back() != text) watched.hints.push_back(text);
        const float now = Time::time();
        if (watched.key0At < 0.f && key0->activeSelf()) watched.key0At = now;
        if (watched.key1At < 0.f && key1->activeSelf()) watched.key1At = now;
        if (watched.dumpsterOffAt < 0.f && !dumpster->activeSelf()) watched.dumpsterOffAt = now;
        if (watched.sewersOffAt < 0.f && !sewers->activeSelf()) watched.sewersOffAt = now;
        if (watched.victoryAt < 0.f && PanelUp(tw, "VictoryPanelTutorial")) watched.victoryAt = now;
        if (!third->IsAlive() && third->gameObject().activeSelf() && BotBody::Usable(dismember))
            watched.spadeCut = true;
    };
    note();
    for (int frame = 0; frame < 60 * 60 * 5 && bot->outcome() == TutorialBot::Outcome::PLAYING; ++frame) {
        tw.Step();
        note();
    }
    return bot;
}

TEST_F(TutorialBotTest, WinsTheTutorialThroughItsThreeRoomsAndThreeDisposals) {
    test::TestWorld tw{7};
    test::Raises gameOver(EventManager::CallGameOver);
    Carried discovered(EventManager::DiscoveredCrimeObject);
    Carried pieces(EventManager::BodyBagInstantiated);
    test::Raises bagsDisposed(EventManager::DisposeBodyBag);
    test::Raises barrelsDisposed(EventManager::DisposeAcidBarrel);
    test::Raises bodiesDisposed(EventManager::DisposeBody);
    Watched watched;
    TutorialBot* bot = Play(tw, watched);
    ASSERT_NE(bot, nullptr);
    ASSERT_EQ(bot->outcome(), TutorialBot::Outcome::WON) << bot->failure() << "\n" << Journal(*bot);
    std::printf("%s", Journal(*bot).c_str());

    // The hints lead through the rooms, each step's own.
    ASSERT_FALSE(watched.hints.empty());
    EXPECT_FALSE(watched.hints.front().empty()) << "a first hint";
    const std::vector<std::string> later(watched.hints.begin() + 1, watched.hints.end());
    EXPECT_EQ(later, (std::vector<std::string>{"Dispose the bags in the dumpster", "take the keys",
                                               "Dispose the barrel into the sewer", "take the keys"}));

    // The workshop: two bags, and only the second brings the key, a second later, and closes the dumpster.
    ASSERT_EQ(bagsDisposed.times.size(), 2u);
    ASSERT_GT(watched.key0At, 0.f);
    EXPECT_NEAR(watched.key0At - bagsDisposed.times[1], 1.f, 0.05f) << "one bag reveals nothing";
    EXPECT_NEAR(watched.dumpsterOffAt, watched.key0At, 0.02f) << "the dumpster has served";
    // The boiler room: one barrel, its key and the sewer closed a second after it.
    ASSERT_EQ(barrelsDisposed.times.size(), 1u);
    ASSERT_GT(watched.key1At, 0.f);
    EXPECT_NEAR(watched.key1At - barrelsDisposed.times[0], 1.f, 0.05f);
    EXPECT_NEAR(watched.sewersOffAt, watched.key1At, 0.02f);
    ASSERT_EQ(pieces.objects.size(), 3u) << "two bags and one barrel";
    // The yard: the body buried, the victory three seconds later.
    ASSERT_EQ(bodiesDisposed.times.size(), 1u);
    EXPECT_NEAR(watched.victoryAt - bodiesDisposed.times[0], 3.f, 0.05f);
    for (int i = 1; i <= 3; ++i) {
        const GameObject* victim = Object(tw, "Victims/Victim_" + std::to_string(i));
        ASSERT_NE(victim, nullptr);
        EXPECT_FALSE(victim->GetComponent<Character>()->IsAlive()) << victim->name;
    }
    EXPECT_FALSE(Object(tw, "Victims/Victim_3")->activeSelf()) << "buried";
    EXPECT_FALSE(watched.spadeCut) << "the spade cuts nothing";
    for (const GameObject* piece : pieces.objects) EXPECT_FALSE(piece->activeSelf()) << "gone into its site";
    const KeysManager* keys = tw.world.FindObjectOfType<KeysManager>();
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys->keyArray[0] && keys->keyArray[1]) << "both keys taken";
    for (const char* door : {"Doors/Door_Workshop", "Doors/Door_BoilerRoom"})
        EXPECT_EQ(Object(tw, door)->GetComponent<SimpleDoor>()->angleOfOpen, 90.f) << door << " unlocked";

    ASSERT_NE(TimeManager::Instance(), nullptr);
    const float clock = TimeManager::Instance()->CurrentTime();
    tw.RunFor(1.f);
    EXPECT_EQ(TimeManager::Instance()->CurrentTime(), clock) << "the clock stopped";
    EXPECT_EQ(Time::timeScale(), 1.f) << "the tutorial does not pause the game";
    EXPECT_TRUE(discovered.objects.empty()) << "nobody saw a crime";
    EXPECT_TRUE(gameOver.times.empty());
    EXPECT_FALSE(GameData::SaveDataExists()) << "the tutorial saves nothing";
}

TEST_F(TutorialBotTest, TheSameSeedPlaysTheSameTutorial) {
    // Two worlds one after the other (the scene's singletons allow one at a time).
    std::vector<std::string> journals[2];
    Vector3 ends[2];
    for (int run = 0; run < 2; ++run) {
        test::TestWorld tw{7};
        Watched watched;
        TutorialBot* bot = Play(tw, watched);
        ASSERT_NE(bot, nullptr);
        ASSERT_EQ(bot->outcome(), TutorialBot::Outcome::WON) << bot->failure();
        journals[run] = bot->journal();
        ends[run] = tw.world.Find("Player")->transform().position();
    }
    EXPECT_EQ(journals[1], journals[0]);
    EXPECT_EQ(ends[1], ends[0]) << "step for step, to the bit";
}

} // namespace
} // namespace hp
