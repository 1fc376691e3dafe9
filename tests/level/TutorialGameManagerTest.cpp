#include "level/TutorialGameManager.h"

#include "core/EventManager.h"
#include "level/LevelFlowScene.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

/// The tutorial's objectives with its two sets of keys (inactive), its dumpster, its sewer opening and the
/// player's speech bubble; after the first frame.
class TutorialGameManagerTest : public test::LevelFlowScene {
public:
    TutorialGameManagerTest() {
        keys = &tw.Create("Keys");
        keys->SetActive(false);
        keys_1 = &tw.Create("Keys_1");
        keys_1->SetActive(false);
        dumpster = &tw.Create("Dumpster");
        sewers = &tw.Create("Sewers");
        bubble = tw.Create("Bubble").AddComponent<Text>();
        bubble->text = "Kill the student";
        tutorial = tw.Create("TutorialGameManager").AddComponent<TutorialGameManager>();
        tutorial->keys = keys;
        tutorial->dumpster = dumpster;
        tutorial->playerBubbleText = bubble;
        tutorial->keys_1 = keys_1;
        tutorial->sewers = sewers;
        tw.Step();
        audio->Play("MainMusic");
    }
    /// Which of keys, keys_1, dumpster, sewers are active, as four letters (K, k, D, S; '-' for off).
    std::string Sites() const {
        return std::string{keys->activeSelf() ? 'K' : '-', keys_1->activeSelf() ? 'k' : '-',
                           dumpster->activeSelf() ? 'D' : '-', sewers->activeSelf() ? 'S' : '-'};
    }

    GameObject *keys = nullptr, *keys_1 = nullptr, *dumpster = nullptr, *sewers = nullptr;
    Text* bubble = nullptr;
    TutorialGameManager* tutorial = nullptr;
};

// The order the tutorial teaches: two bags into the dumpster, a barrel into the sewer, a body into the
// ground, each step with its hint, its keys and its site switched off.
TEST_F(TutorialGameManagerTest, EachDisposalEndsItsStep) {
    GameObject& body = tw.Create("Body");
    EventManager::EnemyKilled.Raise(&body); // heard and ignored
    EventManager::AddTarget.Raise();
    EXPECT_EQ(bubble->text, "Kill the student");

    EventManager::BodyDismemberedWithTools.Raise(&body);
    EXPECT_EQ(bubble->text, "Dispose the bags in the dumpster");
    EventManager::DisposeBodyBag.Raise();
    tw.RunFor(2.f);
    EXPECT_EQ(Sites(), "--DS") << "one bag reveals nothing";
    EXPECT_EQ(tutorial->bodyBagDisposed, 1);

    EventManager::DisposeBodyBag.Raise();
    tw.RunFor(0.9f);
    EXPECT_EQ(Sites(), "--DS");
    tw.RunFor(0.2f);
    EXPECT_EQ(Sites(), "K--S") << "the second bag, a second later";
    EXPECT_EQ(bubble->text, "take the keys");

    EventManager::BodyDismemberedWithAcid.Raise(&body);
    EXPECT_EQ(bubble->text, "Dispose the barrel into the sewer");
    EventManager::DisposeAcidBarrel.Raise();
    tw.RunFor(0.9f);
    EXPECT_EQ(Sites(), "K--S");
    tw.RunFor(0.2f);
    EXPECT_EQ(Sites(), "Kk--");
    EXPECT_EQ(bubble->text, "take the keys");

    EventManager::DisposeBody.Raise();
    tw.RunFor(2.9f);
    EXPECT_TRUE(Showing().empty());
    tw.RunFor(0.2f);
    EXPECT_EQ(Showing(), std::vector<std::string>{"VictoryPanelTutorial"});
    EXPECT_TRUE(IsPlaying("VictoryMusic"));
    EXPECT_FALSE(IsPlaying("MainMusic"));
    EXPECT_EQ(Time::timeScale(), 1.f) << "the tutorial is not frozen";
    const float clockAtVictory = clock->CurrentTime();
    tw.Step(10);
    EXPECT_EQ(clock->CurrentTime(), clockAtVictory) << "the clock is";
    EXPECT_FALSE(GameData::SaveDataExists()) << "the tutorial saves nothing";
    EXPECT_FALSE(GameData::IsSet(GameData::ground, 0));
}

// Whatever order the player takes: burying a body first still wins 3 s later, and a third bag schedules
// nothing more.
TEST_F(TutorialGameManagerTest, BurialWinsInAnyOrderAndExtraBagsDoNothing) {
    EventManager::DisposeBody.Raise();
    tw.RunFor(3.1f);
    EXPECT_EQ(Showing(), std::vector<std::string>{"VictoryPanelTutorial"});
    EXPECT_EQ(Sites(), "--DS");

    EventManager::DisposeBodyBag.Raise();
    EventManager::DisposeBodyBag.Raise();
    tw.RunFor(1.1f);
    EXPECT_EQ(Sites(), "K--S");
    keys->SetActive(false); // taken
    EventManager::DisposeBodyBag.Raise();
    tw.RunFor(2.f);
    EXPECT_EQ(tutorial->bodyBagDisposed, 3);
    EXPECT_EQ(Sites(), "---S") << "a third bag does not run the step again";
}

} // namespace
} // namespace hp
