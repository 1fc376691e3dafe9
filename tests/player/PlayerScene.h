#pragma once
// A small school for the player's tests: a 20 m x 20 m floor with its navigation mesh, the player from its
// template, the HUD's four action buttons from theirs under a canvas, and students from theirs.

#include "core/EventManager.h"
#include "npc/Character.h"
#include "perception/VisionTarget.h"
#include "persistence/GameData.h"
#include "platform/content/Template.h"
#include "platform/nav/NavMesh.h"
#include "platform/object/Transform.h"
#include "platform/packages/ThirdPersonController.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"
#include "player/ActionButtons.h"
#include "player/PlayerController.h"
#include "player/Targeter.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace hp::test {

/// Every ButtonCommand sent while it lives, with the name of the addressed object.
struct CommandLog {
    CommandLog() { PlayerController::ButtonCommand.Subscribe(this, &CommandLog::On); }
    ~CommandLog() { PlayerController::ButtonCommand.Unsubscribe(this, &CommandLog::On); }
    CommandLog(const CommandLog&) = delete;
    CommandLog& operator=(const CommandLog&) = delete;
    void On(GameObject* button, ButtonCommand command) { sent.emplace_back(button ? button->name : "", command); }
    /// The commands sent to `button`, in order.
    std::vector<ButtonCommand> To(const std::string& button) const {
        std::vector<ButtonCommand> out;
        for (const auto& [name, command] : sent)
            if (name == button) out.push_back(command);
        return out;
    }
    std::vector<std::pair<std::string, ButtonCommand>> sent;
};

/// Every value published on a bool channel while it lives.
struct BoolLog {
    explicit BoolLog(Channel<bool>& c) : channel(c) { channel.Subscribe(this, &BoolLog::On); }
    ~BoolLog() { channel.Unsubscribe(this, &BoolLog::On); }
    BoolLog(const BoolLog&) = delete;
    BoolLog& operator=(const BoolLog&) = delete;
    void On(bool value) { values.push_back(value); }
    Channel<bool>& channel;
    std::vector<bool> values;
};

inline float DistanceSqr(const Vector3& a, const Vector3& b) { return glm::dot(a - b, a - b); }

class PlayerScene {
public:
    explicit PlayerScene(std::uint32_t seed = 1) : tw(seed) {
        VisionTarget::GetAll().clear();
        GameData::currentCostumeIndex = 0;
        GameObject& floor = tw.Create("Floor");
        floor.AddComponent<NavFloor>()->size = {20.f, 0.f, 20.f};
        EXPECT_EQ(NavMesh::Build(tw.world.activeScene()), "");
        GameObject* p = Template("Player").Instantiate(Vector3(0.f), math::Identity);
        EXPECT_NE(p, nullptr);
        player = p;
        controller = p->GetComponent<PlayerController>();
        movement = p->GetComponent<ThirdPersonController>();
    }
    ~PlayerScene() { VisionTarget::GetAll().clear(); }

    /// The HUD: a canvas with the attack, dismember and two put-down buttons.
    void Hud() {
        GameObject& canvas = tw.Create("Canvas");
        canvas.AddComponent<Canvas>();
        for (const char* name : {"AttackButton", "DismemberBodyButton", "PutDownBodyButton", "PutDownBagButton"})
            EXPECT_NE(Template(name).Instantiate(&canvas.transform()), nullptr) << name;
    }

    /// A student from its template at `at`, facing +Z; listed by the targeter 3 s into the level.
    Character& Student(const Vector3& at) {
        GameObject* go = Template("Student").Instantiate(at, math::Identity);
        EXPECT_NE(go, nullptr);
        return *go->GetComponent<Character>();
    }

    /// The button singleton's own object, as the idle state addresses it.
    static GameObject& Attack() { return AttackButton::Instance()->gameObject(); }
    static GameObject& Dismember() { return DismemberBodyButton::Instance()->gameObject(); }
    static GameObject& PutDownBody() { return PutDownBodyButton::Instance()->gameObject(); }
    static GameObject& PutDownBag() { return PutDownBagButton::Instance()->gameObject(); }

    /// Every image of the button's object shows, and every button of it takes presses.
    static bool Visible(const GameObject& button) {
        for (const Image* image : button.GetComponentsInChildren<Image>())
            if (!image->enabled()) return false;
        return true;
    }
    static bool Interactable(const GameObject& button) {
        for (const Button* b : button.GetComponentsInChildren<Button>())
            if (!b->interactable()) return false;
        return true;
    }
    static Button& PressOf(const GameObject& button) { return *button.GetComponentInChildren<Button>(); }

    Vector3 PlayerAt() const { return player->transform().position(); }

    TestWorld tw;
    GameObject* player = nullptr;
    PlayerController* controller = nullptr;
    ThirdPersonController* movement = nullptr;
};

} // namespace hp::test
