// The tutorial played to its end by a bot, the way a player plays it: the tutorial scene loaded as the
// game loads it, the player walked by the movement axes (the scripted input source, read as the stick
// is), and every action done by pressing the on-screen buttons it is offered on. Fixed frame time and a
// seeded random source, so the run is the same every time.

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
#include "platform/packages/ActionTrigger.h"
#include "platform/object/Scene.h"
#include "platform/object/Transform.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"
#include "player/ActionButtons.h"
#include "player/PlayerController.h"
#include "support/ContentRootScope.h"
#include "support/Raises.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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

class TutorialBot : public ::testing::Test {
public:
    TutorialBot() {
        folder = fs::temp_directory_path() / ("hallpass-tutorialbot-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        Application::SetPersistentDataPath(folder.string());
        GameData::Reset();
    }
    ~TutorialBot() override {
        Input::ClearScriptedAxes();
        fs::remove_all(folder);
        GameData::Reset();
        Time::SetTimeScale(1.f);
        Log::SetEnabled(true);
    }

    /// An object of the scene by its path from a root, active or not (the keys wait inactive).
    GameObject& Object(const std::string& path) const {
        const auto slash = path.find('/');
        GameObject* go = tw.world.Find(path.substr(0, slash));
        if (go && slash != std::string::npos) {
            Transform* t = go->transform().Find(path.substr(slash + 1));
            go = t ? &t->gameObject() : nullptr;
        }
        if (!go) {
            ADD_FAILURE() << "no " << path << " in the tutorial";
            std::abort();
        }
        return *go;
    }
    Vector3 PlayerAt() const { return player->transform().position(); }
    float FlatDistance(const Vector3& to) const {
        Vector3 d = to - PlayerAt();
        d.y = 0.f;
        return glm::length(d);
    }

    /// Walks the player to `to` by the movement axes, as a stick held towards it (relative to the
    /// camera's yaw, as the controller reads it), easing off for the last metre. True when the player
    /// got within `slack` metres in the time given.
    bool WalkTo(Vector3 to, float slack = 0.2f, float seconds = 20.f) {
        to.y = 0.f;
        const Transform& camera = Object("Main Camera").transform();
        for (int frame = 0; frame < static_cast<int>(seconds / test::TestWorld::kFrame); ++frame) {
            Vector3 way = to - PlayerAt();
            way.y = 0.f;
            const float distance = glm::length(way);
            if (distance < slack) break;
            Vector3 ahead = camera.forward();
            ahead.y = 0.f;
            ahead = math::Normalized(ahead);
            const Vector3 right = glm::cross(math::Up, ahead);
            const Vector3 dir = way / distance;
            const float travel = distance > 1.f ? 1.f : 0.45f;
            Input::SetScriptedAxes(glm::dot(dir, right) * travel, glm::dot(dir, ahead) * travel);
            tw.Step();
        }
        Input::ClearScriptedAxes();
        tw.Step(6); // come to rest; the triggers notice where the player stands
        return FlatDistance(to) < slack + 0.1f;
    }

    /// The generic action button, as a touch finds it: shown, with `label` on it. Empty when it is not.
    std::string Offered() const {
        GameObject* press = tw.world.Find("HUD/ActionButtonHolder/Press");
        if (!press || !press->activeInHierarchy()) return "";
        Button* button = press->GetComponent<Button>();
        if (!button || !button->interactable() || !button->enabled()) return "";
        return press->GetComponentInChildren<Text>()->text;
    }
    /// Presses the generic action button when it offers `label`; false when it does not.
    bool PressAction(const std::string& label) {
        if (Offered() != label) {
            const ActionTrigger* offer = ActionOffers::Of(tw.world).current();
            ADD_FAILURE() << "the action button offers \"" << Offered() << "\", not \"" << label << "\" (offered: "
                          << (offer ? offer->gameObject().name + " " + offer->actionName : "nothing") << "; the player at "
                          << PlayerAt().x << ", " << PlayerAt().z << ")";
            return false;
        }
        Object("HUD/ActionButtonHolder/Press").GetComponent<Button>()->Press();
        tw.Step();
        return true;
    }
    /// One of the four action buttons of the HUD, pressed as a touch would: only when it shows and takes
    /// presses.
    static bool Usable(const GameObject& button) {
        if (!button.activeInHierarchy() || !button.GetComponentInChildren<Button>()) return false;
        for (const Image* image : button.GetComponentsInChildren<Image>())
            if (!image->enabled()) return false;
        for (const Button* b : button.GetComponentsInChildren<Button>())
            if (!b->interactable()) return false;
        return true;
    }
    bool PressHud(const GameObject& button) {
        if (!Usable(button)) {
            ADD_FAILURE() << button.name << " cannot be pressed";
            return false;
        }
        button.GetComponentInChildren<Button>()->Press();
        tw.Step();
        return true;
    }

    std::string Hint() const { return Object("HUD/Bubble/Text").GetComponent<Text>()->text; }
    std::vector<std::string> Showing() const {
        std::vector<std::string> ids;
        for (Transform* child : Object("HUD/Panels").transform().children())
            if (child->gameObject().activeSelf()) ids.push_back(child->gameObject().name);
        return ids;
    }
    Character& Victim(int i) const { return *Object("Victims/Victim_" + std::to_string(i)).GetComponent<Character>(); }

    /// Up behind the victim (each stands facing its room's far wall) and the attack button.
    void Kill(int i) {
        Character& victim = Victim(i);
        const Vector3 behind = victim.transform().position() - victim.transform().forward() * 1.f;
        ASSERT_TRUE(WalkTo(behind)) << "behind victim " << i;
        ASSERT_TRUE(victim.IsAlive());
        ASSERT_TRUE(PressHud(AttackButton::Instance()->gameObject())) << "victim " << i;
        tw.RunFor(1.5f); // the attack holds the player for a second
        ASSERT_FALSE(victim.IsAlive()) << "victim " << i;
        ASSERT_EQ(controller->state, PlayerState::IDLE);
    }
    /// The dismember button next to the body, then the fade until the screen is clear again.
    void Dismember() {
        ASSERT_TRUE(PressHud(DismemberBodyButton::Instance()->gameObject()));
        tw.RunFor(6.3f);
        ASSERT_TRUE(Showing().empty()) << "the fade is over";
    }
    /// Picks up a bag or barrel where it lies (the one whose trigger the player entered last, as the
    /// button offers) and throws it into the site whose "available" look offers `use` at `site`.
    void Carry(GameObject* evidence, const Vector3& site, const std::string& use) {
        ASSERT_TRUE(WalkTo(evidence->transform().position(), 0.3f));
        ASSERT_TRUE(PressAction("Pick up"));
        ASSERT_EQ(controller->state, PlayerState::CARRYBODYBAG) << "a barrel is carried as a bag is";
        GameObject* carried = controller->CurrentBodyBag() ? controller->CurrentBodyBag() : controller->CurrentAcidBarrel();
        ASSERT_NE(carried, nullptr);
        ASSERT_TRUE(WalkTo(site, 0.3f));
        ASSERT_TRUE(PressAction(use));
        ASSERT_FALSE(carried->activeSelf()) << "gone into the site";
        ASSERT_EQ(controller->state, PlayerState::IDLE);
    }
    /// The first of `evidence` still lying about.
    static GameObject* Left(const std::vector<GameObject*>& evidence) {
        for (GameObject* go : evidence)
            if (go->activeSelf()) return go;
        return nullptr;
    }
    /// Takes the key once its step has revealed it, unlocks the door with it and walks through.
    void Unlock(const std::string& key, int index, const std::string& door, const Vector3& beyond) {
        GameObject& k = Object("Keys/" + key);
        ASSERT_TRUE(k.activeSelf()) << key << " revealed";
        ASSERT_TRUE(WalkTo(k.transform().position()));
        ASSERT_TRUE(PressAction("Pick up"));
        tw.RunFor(1.2f);
        ASSERT_TRUE(KeysManagerOf().keyArray[index]) << key;
        ASSERT_FALSE(k.activeSelf()) << "taken";
        EXPECT_EQ(controller->state, PlayerState::IDLE);

        SimpleDoor& d = *Object("Doors/" + door).GetComponent<SimpleDoor>();
        ASSERT_EQ(d.angleOfOpen, 0.f) << door << " is locked";
        ASSERT_TRUE(WalkTo(d.transform().position() - Vector3(0.f, 0.f, 0.9f)));
        ASSERT_TRUE(PressAction("Unlock"));
        ASSERT_EQ(d.angleOfOpen, 90.f) << door << " unlocked";
        ASSERT_TRUE(WalkTo(beyond)) << "through " << door;
    }
    KeysManager& KeysManagerOf() const { return *tw.world.FindObjectOfType<KeysManager>(); }

    fs::path folder;
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR}; // before the world, so that it outlives it
    test::TestWorld tw{7};
    GameObject* player = nullptr;
    PlayerController* controller = nullptr;
};

TEST_F(TutorialBot, WinsTheTutorialThroughItsThreeRoomsAndThreeDisposals) {
    ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(kTutorial)) << SceneManager::Of(tw.world).lastError();
    player = &Object("Player");
    controller = player->GetComponent<PlayerController>();
    test::Raises gameOver(EventManager::CallGameOver);
    Carried discovered(EventManager::DiscoveredCrimeObject);
    Carried bags(EventManager::BodyBagInstantiated);
    test::Raises bagsDisposed(EventManager::DisposeBodyBag);
    test::Raises barrelsDisposed(EventManager::DisposeAcidBarrel);
    test::Raises bodiesDisposed(EventManager::DisposeBody);
    tw.RunFor(3.5f); // the targeter lists the victims 3 s in; the victims have taken their places
    EXPECT_FALSE(Hint().empty()) << "a first hint";
    EXPECT_FALSE(Object("Keys/Key_0").activeSelf());
    EXPECT_FALSE(Object("Keys/Key_1").activeSelf());

    // --- the workshop: the knife and the tools, the first victim cut into two bags, the dumpster ---
    ASSERT_TRUE(WalkTo(Object("Props/WeaponPickUp").transform().position()));
    ASSERT_TRUE(PressAction("Pick up"));
    tw.RunFor(1.7f);
    ASSERT_TRUE(controller->IsGotWeapon());
    ASSERT_TRUE(WalkTo(Object("Props/ToolsPickUp").transform().position()));
    ASSERT_TRUE(PressAction("Take the tools"));
    ASSERT_TRUE(controller->IsGotTools());
    ASSERT_NO_FATAL_FAILURE(Kill(1));
    ASSERT_NO_FATAL_FAILURE(Dismember());
    ASSERT_EQ(bags.objects.size(), 2u);
    EXPECT_EQ(Hint(), "Dispose the bags in the dumpster");
    const Vector3 dumpster = Object("Props/Dumpster").transform().position() + Vector3(0.f, 0.f, 1.6f);
    ASSERT_NO_FATAL_FAILURE(Carry(Left(bags.objects), dumpster, "Throw away"));
    tw.RunFor(1.5f);
    EXPECT_FALSE(Object("Keys/Key_0").activeSelf()) << "one bag reveals nothing";
    ASSERT_NE(Left(bags.objects), nullptr);
    ASSERT_NO_FATAL_FAILURE(Carry(Left(bags.objects), dumpster, "Throw away"));
    EXPECT_EQ(Left(bags.objects), nullptr);
    EXPECT_EQ(bagsDisposed.times.size(), 2u);
    tw.RunFor(1.1f);
    EXPECT_EQ(Hint(), "take the keys");
    EXPECT_FALSE(Object("Props/Dumpster").activeSelf()) << "the dumpster has served";
    ASSERT_NO_FATAL_FAILURE(Unlock("Key_0", 0, "Door_Workshop", {5.f, 0.f, 12.f}));

    // --- the boiler room: the acid, the second victim dissolved into a barrel, the sewer ---
    ASSERT_TRUE(WalkTo(Object("Props/AcidPickUp").transform().position()));
    ASSERT_TRUE(PressAction("Take the acid"));
    ASSERT_TRUE(controller->IsGotAcid());
    ASSERT_NO_FATAL_FAILURE(Kill(2));
    ASSERT_NO_FATAL_FAILURE(Dismember());
    ASSERT_EQ(bags.objects.size(), 3u) << "one barrel";
    EXPECT_EQ(Hint(), "Dispose the barrel into the sewer");
    ASSERT_NO_FATAL_FAILURE(Carry(bags.objects[2], Object("Props/Sewers").transform().position(), "Pour away"));
    EXPECT_EQ(barrelsDisposed.times.size(), 1u);
    tw.RunFor(1.1f);
    EXPECT_EQ(Hint(), "take the keys");
    EXPECT_FALSE(Object("Props/Sewers").activeSelf());
    ASSERT_NO_FATAL_FAILURE(Unlock("Key_1", 1, "Door_BoilerRoom", {5.f, 0.f, 22.f}));

    // --- the yard: the spade, the third victim carried to the ground hole ---
    ASSERT_TRUE(WalkTo(Object("Props/SpadePickUp").transform().position()));
    ASSERT_TRUE(PressAction("Take the spade"));
    ASSERT_TRUE(controller->IsGotSpade());
    ASSERT_NO_FATAL_FAILURE(Kill(3));
    EXPECT_FALSE(Usable(DismemberBodyButton::Instance()->gameObject())) << "the spade cuts nothing";
    ASSERT_TRUE(PressAction("Pick up"));
    tw.RunFor(4.2f);
    ASSERT_EQ(controller->state, PlayerState::CARRYBODY);
    ASSERT_TRUE(WalkTo(Object("Props/GroundHole").transform().position(), 0.3f));
    ASSERT_TRUE(PressAction("Bury"));
    EXPECT_EQ(bodiesDisposed.times.size(), 1u);
    EXPECT_FALSE(Victim(3).gameObject().activeSelf()) << "buried";

    tw.RunFor(2.8f);
    EXPECT_TRUE(Showing().empty()) << "the victory comes 3 s after the burial";
    tw.RunFor(0.4f);
    EXPECT_EQ(Showing(), std::vector<std::string>{"VictoryPanelTutorial"});
    ASSERT_NE(TimeManager::Instance(), nullptr);
    const float clock = TimeManager::Instance()->CurrentTime();
    tw.RunFor(1.f);
    EXPECT_EQ(TimeManager::Instance()->CurrentTime(), clock) << "the clock stopped";
    EXPECT_EQ(Time::timeScale(), 1.f) << "the tutorial does not pause the game";

    EXPECT_TRUE(discovered.objects.empty()) << "nobody saw a crime";
    EXPECT_TRUE(gameOver.times.empty());
    EXPECT_FALSE(GameData::SaveDataExists()) << "the tutorial saves nothing";
}

} // namespace
} // namespace hp
