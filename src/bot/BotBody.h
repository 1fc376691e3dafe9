#pragma once
// What a bot does, through the player's own input only: it holds the movement axes as a stick would
// (relative to the camera's yaw), follows paths found on the navigation mesh, and presses the HUD's
// buttons (the action button and the attack, dismember and put-down buttons) only while a person could:
// shown, lit and taking presses. It never moves an object or calls the game.

#include "platform/object/Math.h"
#include "platform/object/Ref.h"

#include <memory>
#include <string>
#include <vector>

class dtNavMeshQuery;
class dtNavMesh;

namespace hp {

class Button;
class GameObject;
class PlayerController;
class ThirdPersonController;
class World;

class BotBody {
public:
    BotBody();
    ~BotBody();
    BotBody(const BotBody&) = delete;
    BotBody& operator=(const BotBody&) = delete;

    /// Finds the player and the HUD's buttons in `world`; empty when all are there, else what is missing.
    std::string Bind(World& world);
    bool bound() const;

    PlayerController& player() const;
    Vector3 position() const;

    // --- walking ---
    /// One frame of walking towards `goal` along the navigation mesh; stands once within `stopAt` metres
    /// (on the floor plan). True when there.
    bool Go(const Vector3& goal, float stopAt);
    /// Lets go of the stick.
    void Stand();
    /// Where the walk of the last Go heads, `metres` ahead of the player along the way (less at its end).
    Vector3 Ahead(float metres) const;
    /// A path on the navigation mesh from `from` to `to` as its corners; false when there is none.
    bool Path(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners);
    /// Length of the path from the player to `to`, metres; a large number when there is none.
    float PathLength(const Vector3& to);

    // --- pressing ---
    /// The label the action button shows now, or empty when it shows nothing a touch could press.
    std::string Offered() const;
    /// Presses the action button when it offers an action of `owner` (or of one of its children), and
    /// stands still for it. `blocked` says why not when the offer is there but the button is not usable.
    bool PressActionOf(const GameObject& owner, std::string* blocked = nullptr);
    /// Presses the action button when it shows `label`.
    bool PressAction(const std::string& label);
    bool Attack();
    bool Dismember();
    bool PutDownBody();
    bool PutDownBag();
    /// Presses the HUD's lesson-skip button, shown only while a lesson can be skipped.
    bool SkipLesson();
    bool CanAttack() const;
    bool CanDismember() const;
    /// Presses the usable button under `root` (shown, lit) whose label reads `label`, as a tap on it would:
    /// the menu's, a panel's. False when there is none.
    static bool PressButtonLabelled(const GameObject& root, const std::string& label);
    /// Presses `button` when a person could (shown, every image lit, taking presses).
    static bool PressIfUsable(Button* button);
    static bool Usable(const Button* button);

private:
    void ThroughDoors(const Vector3& from, std::vector<Vector3>& corners) const;

    World* world_ = nullptr;
    Ref<PlayerController> player_;
    Ref<ThirdPersonController> movement_;
    Ref<Button> actionPress_, attackPress_, dismemberPress_, putDownBodyPress_, putDownBagPress_;

    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query_;
    const dtNavMesh* queryMesh_ = nullptr;
    std::vector<Vector3> corners_;
    std::size_t corner_ = 0;
    Vector3 pathGoal_{1e9f};
    float pathAt_ = -1e9f;
    Vector3 stuckFrom_{1e9f};
    float stuckAt_ = 0.f, sidestepUntil_ = -1.f, sidestepSign_ = 1.f;
};

/// Distance on the floor plan, metres.
float FlatDistance(const Vector3& a, const Vector3& b);

} // namespace hp
