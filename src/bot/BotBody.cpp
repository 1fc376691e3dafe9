/*
 * Turns "be there" and "press that" into movement axes and button presses. Bind looks up the
 * player and the HUD's buttons and has to run first, because walking reads the player without a
 * check. Go is called frame after frame: it keeps a route in corners_, passes its corners one by
 * one and writes the stick for that frame. Path gets the route from Detour and hands it to
 * ThroughDoors, which adds points at the doorways. Presses end in PressIfUsable, which refuses a
 * null, hidden or inactive button.
 */
#include "bot/BotBody.h"

#include "level/SimpleDoor.h"
#include "level/SkipTime.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMesh.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/packages/ActionButton.h"
#include "platform/packages/ActionTrigger.h"
#include "platform/packages/ThirdPersonController.h"
#include "platform/time/Time.h"
#include "platform/ui/Widgets.h"
#include "player/ActionButtons.h"
#include "player/PlayerController.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>

namespace hp {

namespace {

constexpr float kReplanEvery = 0.5f;   ///< paths are found again this often while walking, seconds
constexpr float kCornerReached = 0.3f; ///< a path corner this close counts as passed, metres
constexpr float kDoorHalfWidth = 0.9f;  ///< a path crossing a door's line this near its middle goes through it
constexpr float kDoorApproach = 1.f;    ///< doors are walked through square, from this far before to after
constexpr float kStuckAfter = 1.f;      ///< walking that moved less than kStuckMoved in this long is stuck, s
constexpr float kStuckMoved = 0.1f;     ///< metres
constexpr float kSidestep = 0.5f;       ///< a stuck walker steps aside this long, seconds

// T must offer a static Instance(). With no instance, or no Button beneath it, the result is null,
// which Usable refuses, so a press then just returns false.
template <class T> Button* ButtonOf() {
    T* holder = T::Instance();
    return holder ? holder->gameObject().template GetComponentInChildren<Button>(true) : nullptr;
}

} // namespace

// Height is left out: (0, 0, 0) and (3, 7, 4) are 5 m apart here.
float FlatDistance(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

// Detour allocates the query with its own allocator, so it has to go back through
// dtFreeNavMeshQuery and not through delete.
BotBody::BotBody() : query_(nullptr, [](dtNavMeshQuery* q) { dtFreeNavMeshQuery(q); }) {}
BotBody::~BotBody() = default;

std::string BotBody::Bind(World& world) {
    world_ = &world;
    player_ = world.FindObjectOfType<PlayerController>();
    movement_ = player_ ? player_->GetComponent<ThirdPersonController>() : nullptr;
    // The action button's face is hidden while nothing is offered, so it is found through its component.
    actionPress_ = nullptr;
    // The component may name its Button in `button`; when it names none, the first Button beneath
    // it is taken.
    if (GameObject* holder = world.Find("HUD/ActionButtonHolder"))
        if (ActionButton* action = holder->GetComponentInChildren<ActionButton>(true))
            actionPress_ = action->button ? action->button.get() : action->gameObject().GetComponentInChildren<Button>(true);
    attackPress_ = ButtonOf<AttackButton>();
    dismemberPress_ = ButtonOf<DismemberBodyButton>();
    putDownBodyPress_ = ButtonOf<PutDownBodyButton>();
    putDownBagPress_ = ButtonOf<PutDownBagButton>();
    std::string missing;
    // Builds a list such as "the player, the attack button". The put-down buttons are not asked
    // for here; without them PutDownBody and PutDownBag return false.
    for (const auto& [found, what] : {std::pair{bool(player_), "the player"}, {bool(movement_), "the player's movement"},
                                      {bool(actionPress_), "the action button"}, {bool(attackPress_), "the attack button"},
                                      {bool(dismemberPress_), "the dismember button"}})
        if (!found) missing += std::string(missing.empty() ? "" : ", ") + what;
    return missing;
}

bool BotBody::bound() const { return player_ && movement_; }
PlayerController& BotBody::player() const { return *player_; }
Vector3 BotBody::position() const { return player_->transform().position(); }

// --- walking ---

void BotBody::Stand() {
    Input::SetScriptedAxes(0.f, 0.f);
    // A point this far off makes the next Go see the player as moved, which restarts the stuck
    // timer.
    stuckFrom_ = Vector3(1e9f); // standing on purpose is not being stuck
}

// Reads the route left by the last Go and stops at the corner being walked to: with that corner
// 0.8 m away, asking for 2 m gives the point at 0.8 m. Before there is a route it gives the
// player's own position.
Vector3 BotBody::Ahead(float metres) const {
    const Vector3 me = position();
    if (corner_ >= corners_.size()) return me;
    Vector3 d = corners_[corner_] - me;
    d.y = 0.f;
    const float length = glm::length(d);
    return length < 1e-4f ? me : me + d * (std::min(metres, length) / length);
}

bool BotBody::Go(const Vector3& goal, float stopAt) {
    const Vector3 me = position();
    if (FlatDistance(me, goal) <= stopAt) {
        Stand();
        return true;
    }
    const float now = Time::time();
    // Pressed against a jamb or a table: step aside a moment, then find the way again.
    if (FlatDistance(me, stuckFrom_) > kStuckMoved || now < stuckAt_) {
        // Each move of more than kStuckMoved starts the count again from here. During a sidestep
        // the old mark is kept, so the sideways movement itself does not count as progress.
        if (now >= sidestepUntil_) stuckFrom_ = me, stuckAt_ = now;
    } else if (now - stuckAt_ > kStuckAfter) {
        sidestepUntil_ = now + kSidestep;
        // The side changes with each attempt, so if one side is blocked too, the next attempt goes
        // the other way. The sign starts at 1 and is flipped before use, so the first step is to
        // the left.
        sidestepSign_ = -sidestepSign_;
        stuckFrom_ = me, stuckAt_ = now;
        // Makes the test below find a new route in this same frame.
        pathAt_ = -1e9f;
    }
    if (now - pathAt_ > kReplanEvery || FlatDistance(goal, pathGoal_) > 0.5f || corner_ >= corners_.size()) {
        pathAt_ = now;
        pathGoal_ = goal;
        corner_ = 0;
        // Either way corners_ now holds at least one point, as Path returns true only with a
        // non-empty list. The indexing below rests on that.
        if (!Path(me, goal, corners_)) corners_ = {goal}; // off the mesh: head straight for it
    }
    while (corner_ + 1 < corners_.size() && FlatDistance(me, corners_[corner_]) < kCornerReached) ++corner_;
    const Vector3 towards = corners_[corner_] - me;
    Vector3 d(towards.x, 0.f, towards.z);
    // Right on the corner there is no direction to normalize. The goal itself was not reached, so
    // the answer stays false.
    if (math::SqrMagnitude(d) < 1e-8f) {
        Stand();
        return false;
    }
    d = math::Normalized(d);
    // Mostly sideways with a little forward: 0.3 ahead to 1 across is about 73 degrees off the
    // way.
    if (now < sidestepUntil_) d = math::Normalized(d * 0.3f + glm::cross(math::Up, d) * sidestepSign_);

    // The stick is read relative to the camera's yaw, as the controller reads it.
    Vector3 forward = math::Forward, right = math::Right;
    if (const Transform* camera = movement_->cameraTransform.get()) {
        Vector3 ahead = camera->forward();
        ahead.y = 0.f;
        // A camera looking straight up or down has no yaw to speak of; the world's axes serve
        // instead.
        if (math::SqrMagnitude(ahead) > 1e-6f) {
            forward = math::Normalized(ahead);
            right = glm::cross(math::Up, forward);
        }
    }
    // Run, and ease off over the last metre so as not to overshoot a small trigger.
    const float left = FlatDistance(me, goal) - stopAt;
    // With 3 m left the stick is full, with 0.5 m left it is at 0.5, and below 0.35 it stays at
    // 0.35 so that the player still arrives.
    const float travel = std::clamp(left, 0.35f, 1.f);
    // Splits the direction into its shares along the camera's right and forward. With the camera
    // facing +X, a walk towards +X gives the axes (0, 1).
    Input::SetScriptedAxes(glm::dot(d, right) * travel, glm::dot(d, forward) * travel);
    return false;
}

bool BotBody::Path(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners) {
    const NavMesh* nav = world_ ? world_->GetSystem<NavMesh>() : nullptr;
    const dtNavMesh* mesh = nav ? nav->detourNavMesh() : nullptr;
    if (!mesh) return false;
    // A query belongs to the mesh it was initialised with, so another mesh needs a new one.
    // queryMesh_ is set only after init succeeds, so that a failed attempt is repeated on the next
    // call.
    if (mesh != queryMesh_ || !query_) {
        query_.reset(dtAllocNavMeshQuery());
        if (!query_ || dtStatusFailed(query_->init(mesh, 4096))) return false;
        queryMesh_ = mesh;
    }
    dtQueryFilter filter;
    // Half sizes of the search box: either end may lie up to 2 m sideways and 4 m up or down from
    // the mesh. With no polygon in the box the reference stays 0 and there is no path.
    const float extents[3] = {2.f, 4.f, 2.f};
    dtPolyRef start = 0, end = 0;
    float startAt[3], endAt[3];
    query_->findNearestPoly(&from.x, extents, &filter, &start, startAt);
    query_->findNearestPoly(&to.x, extents, &filter, &end, endAt);
    if (!start || !end) return false;
    constexpr int kMaxPolys = 1024, kMaxCorners = 128;
    dtPolyRef polys[kMaxPolys];
    int polyCount = 0;
    // Detour also reports success for a route that only gets part of the way; it then ends at the
    // polygon nearest to the goal.
    if (dtStatusFailed(query_->findPath(start, end, startAt, endAt, &filter, polys, &polyCount, kMaxPolys)) ||
        polyCount == 0)
        return false;
    float straight[kMaxCorners * 3];
    int cornerCount = 0;
    // Pulls the chain of polygons tight into the few points where the way turns. The first is the
    // start itself, which Go passes at once as already reached.
    query_->findStraightPath(startAt, endAt, polys, polyCount, straight, nullptr, nullptr, &cornerCount,
                             kMaxCorners);
    corners.clear();
    for (int i = 0; i < cornerCount; ++i)
        corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    ThroughDoors(from, corners);
    return !corners.empty();
}

void BotBody::ThroughDoors(const Vector3& from, std::vector<Vector3>& corners) const {
    // A door opens only for a player who faces it: where the way crosses a doorway, it goes through square.
    const std::vector<SimpleDoor*> doors = world_->FindObjectsOfType<SimpleDoor>();
    std::vector<Vector3> way;
    Vector3 at = from;
    for (const Vector3& next : corners) {
        for (const SimpleDoor* door : doors) {
            const Transform& t = door->transform();
            const Vector3 o = t.position(), f = t.forward(), r = t.right();
            const float za = glm::dot(at - o, f), zb = glm::dot(next - o, f);
            // za and zb are the signed distances of the leg's ends from the door's plane. With the
            // same sign the leg stays on one side; with almost no difference it runs along the
            // plane, and the division below would blow up.
            if ((za > 0.f) == (zb > 0.f) || std::abs(za - zb) < 1e-4f) continue;
            // From 2 m in front to 3 m behind, the fraction is 2 / (2 + 3) = 0.4 of the leg.
            const Vector3 cross = at + (next - at) * (za / (za - zb));
            if (std::abs(glm::dot(cross - o, r)) > kDoorHalfWidth) continue;
            // The side the leg comes from. Coming from the front, the way gets a point 1 m before
            // the door and one 1 m behind it, both on its middle line.
            const float side = za > 0.f ? 1.f : -1.f;
            // Already in the doorway and in line: straight on.
            if (std::abs(za) > kDoorApproach * 0.8f || std::abs(glm::dot(at - o, r)) > 0.3f)
                way.push_back(o + f * (side * kDoorApproach));
            // The near point may be left out but the far one is added for each crossing. As the
            // route is found again twice a second, a near point added while standing in the
            // doorway would pull the player back.
            way.push_back(o - f * (side * kDoorApproach));
        }
        way.push_back(next);
        at = next;
    }
    corners = std::move(way);
}

// Works on a list of its own, so measuring does not disturb the walk under way. The 1e9 for no
// path sorts behind any real route.
float BotBody::PathLength(const Vector3& to) {
    std::vector<Vector3> corners;
    if (!Path(position(), to, corners)) return 1e9f;
    float length = 0.f;
    Vector3 at = position();
    for (const Vector3& c : corners) length += FlatDistance(at, c), at = c;
    return length;
}

// --- pressing ---

bool BotBody::Usable(const Button* button) {
    // A person presses only what is on the screen and takes presses.
    if (!button || !button->IsInteractable() || !button->gameObject().activeInHierarchy()) return false;
    // A single switched-off image under the button is enough to refuse it.
    for (const Image* image : button->gameObject().GetComponentsInChildren<Image>())
        if (!image->enabled()) return false;
    return true;
}

bool BotBody::PressIfUsable(Button* button) {
    if (!Usable(button)) return false;
    button->Press();
    return true;
}

bool BotBody::PressButtonLabelled(const GameObject& root, const std::string& label) {
    for (Button* button : root.GetComponentsInChildren<Button>()) {
        const Text* text = button->gameObject().GetComponentInChildren<Text>();
        // The label has to match exactly. A match that cannot be pressed does not end the search,
        // as a later button may carry the same label.
        if (text && text->text == label && PressIfUsable(button)) return true;
    }
    return false;
}

std::string BotBody::Offered() const {
    if (!Usable(actionPress_.get())) return "";
    const Text* label = actionPress_->gameObject().GetComponentInChildren<Text>();
    return label ? label->text : "";
}

// `blocked` is written only when the offer belongs to `owner` and the press failed; with no such
// offer it keeps its old content. The player stops walking in both of the latter cases where the
// offer is there, pressed or not.
bool BotBody::PressActionOf(const GameObject& owner, std::string* blocked) {
    ActionTrigger* offered = ActionOffers::Of(*world_).current();
    if (!offered || !offered->transform().IsChildOf(owner.transform())) return false;
    Stand();
    if (PressIfUsable(actionPress_.get())) return true;
    if (blocked) {
        std::string why = "greyed out";
        if (!actionPress_->gameObject().activeInHierarchy()) {
            const GameObject* off = &actionPress_->gameObject();
            // Goes on up to the root, so the last one found, the highest switched-off object, is
            // the one named.
            for (const Transform* t = &off->transform(); t; t = t->parent())
                if (!t->gameObject().activeSelf()) off = &t->gameObject();
            why = off->name + " is switched off";
        }
        *blocked = owner.name + " offers \"" + offered->actionName + "\" but the action button cannot be pressed (" +
                   why + ")";
    }
    return false;
}

bool BotBody::PressAction(const std::string& label) {
    // Offered gives "" when nothing can be pressed, so an empty label would match it; hence the
    // first test.
    if (label.empty() || Offered() != label) return false;
    Stand();
    return PressIfUsable(actionPress_.get());
}

bool BotBody::Attack() { return PressIfUsable(attackPress_.get()); }
bool BotBody::Dismember() { return PressIfUsable(dismemberPress_.get()); }
bool BotBody::PutDownBody() { return PressIfUsable(putDownBodyPress_.get()); }
bool BotBody::PutDownBag() { return PressIfUsable(putDownBagPress_.get()); }
bool BotBody::SkipLesson() {
    // The HUD's skip shows a button; the lesson seats offer an action instead, which Go and PressAction reach.
    for (CallSkipTimePanel* skip : world_->FindObjectsOfType<CallSkipTimePanel>())
        if (GameObject* shown = skip->logic.get())
            if (PressIfUsable(shown->GetComponent<Button>())) return true;
    return false;
}

// The same test as Attack makes, without the press.
bool BotBody::CanAttack() const { return Usable(attackPress_.get()); }
bool BotBody::CanDismember() const { return Usable(dismemberPress_.get()); }

} // namespace hp
