/*
 * Turns a frame's key and stick presses into focus moves and widget actions. EndOfFrame reads a
 * direction, Tab or Use, stops if the keys are the game's, rebuilds candidates_ and then hands
 * over to Activate, Step, Adjust or Move. Move and Step search the list just built, and Move needs
 * a focused widget, so both belong after those checks.
 */
#include "platform/ui/Navigation.h"

#include "platform/input/Input.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hp {

namespace {

/// Past this much of its travel the stick moves the focus once, until it comes back.
constexpr float kStickPush = 0.6f;

Vector2 CentreOf(const Selectable& s) {
    const auto* r = s.gameObject().GetComponent<RectTransform>();
    return r ? r->screenRect().center() : Vector2(0.f);
}

bool Reachable(World& world, const Selectable& s) {
    const auto* r = s.gameObject().GetComponent<RectTransform>();
    if (!r) return false;
    GameObject* top = EventSystem::Of(world).EventTargetAt(r->screenRect().center());
    return top == &s.gameObject();
}

} // namespace

UiNavigation& UiNavigation::Of(World& world) {
    if (auto* found = world.GetSystem<UiNavigation>()) return *found;
    return world.AddSystem<UiNavigation>(world);
}

Selectable* UiNavigation::focused() const { return focused_.get(); }

// The widget is taken unchecked; at the next press EndOfFrame drops it if it is not a candidate.
void UiNavigation::SetFocus(Selectable* widget) { focused_ = widget; }

// A frame number needs no reset: the claim lapses once frameCount moves on.
void UiNavigation::GameTookTheKeys() { gameFrame_ = world_.clock().frameCount; }

// Suspension wins even over a pause, and a pause wins over a claim made this frame, so menus still
// work at time scale 0.
bool UiNavigation::keysWorkUi() const {
    if (suspended_) return false;
    if (world_.clock().timeScale <= 0.f) return true;
    return gameFrame_ != world_.clock().frameCount;
}

void UiNavigation::Candidates(std::vector<Selectable*>& out) const {
    out.clear();
    for (Selectable* s : world_.FindObjectsOfType<Selectable>())
        if (s->IsInteractable() && s->navigable && Reachable(world_, *s)) out.push_back(s);
    std::stable_sort(out.begin(), out.end(), [](const Selectable* a, const Selectable* b) {
        const Vector2 pa = CentreOf(*a), pb = CentreOf(*b);
        // rows by their height, a few pixels of slack for widgets side by side
        if (std::abs(pa.y - pb.y) > 8.f) return pa.y > pb.y;
        return pa.x < pb.x;
    });
}

void UiNavigation::EndOfFrame() {
    // The arrows and WASD come in as the move actions; the stick as the gamepad's axes.
    Vector2 direction(0.f);
    // Later tests overwrite earlier ones: forward and right pressed in the same frame give right,
    // not a diagonal.
    if (Input::GetActionDown(InputAction::MoveForward)) direction = {0.f, 1.f};
    if (Input::GetActionDown(InputAction::MoveBack)) direction = {0.f, -1.f};
    if (Input::GetActionDown(InputAction::MoveLeft)) direction = {-1.f, 0.f};
    if (Input::GetActionDown(InputAction::MoveRight)) direction = {1.f, 0.f};
    const Vector2 stick(Input::GetAxisRaw("Horizontal"), Input::GetAxisRaw("Vertical"));
    // The stick counts only in the frame it crosses the threshold, and only without a key
    // direction: 0.3 then 0.7 moves the focus, 0.7 then 0.9 does not.
    if (glm::length(direction) == 0.f && glm::length(stick) > kStickPush && glm::length(stick_) <= kStickPush)
        direction = std::abs(stick.x) > std::abs(stick.y) ? Vector2(stick.x > 0.f ? 1.f : -1.f, 0.f)
                                                          : Vector2(0.f, stick.y > 0.f ? 1.f : -1.f);
    // Stored before the returns below, so a stick held over while the game has the keys is no new
    // push when the UI gets them back.
    stick_ = stick;
    const bool tab = Input::GetKeyDown(Key::Tab);
    const bool use = Input::GetActionDown(InputAction::Use);
    if (glm::length(direction) == 0.f && !tab && !use) return;
    if (!keysWorkUi()) return;

    // Built only after a press, since it probes the screen for each interactable, navigable widget
    // in the world.
    Candidates(candidates_);
    Selectable* current = focused_.get();
    // A widget hidden, disabled or covered since the last press loses the focus here, and this
    // press then picks the first candidate instead of acting on anything.
    if (current && std::find(candidates_.begin(), candidates_.end(), current) == candidates_.end()) {
        focused_ = {};
        current = nullptr;
    }
    if (!current) {
        // The first key only shows where the focus starts.
        if (!candidates_.empty()) focused_ = candidates_.front();
        return;
    }
    // Use goes before Tab, and Tab before a direction. Up and down skip Adjust, so they can leave
    // a slider; left and right reach Move only when Adjust has no value to change.
    if (use) {
        Activate(*current);
    } else if (tab) {
        Step(Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift) ? -1 : 1);
    } else if (direction.y != 0.f || !Adjust(*current, direction.x > 0.f ? 1 : -1)) {
        Move(direction);
    }
}

void UiNavigation::Move(const Vector2& direction) {
    Selectable* current = focused_.get();
    const Vector2 from = CentreOf(*current);
    Selectable* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Selectable* s : candidates_) {
        if (s == current) continue;
        const Vector2 d = CentreOf(*s) - from;
        const float along = glm::dot(d, direction);
        // Widgets level with the focus or behind it are passed over; if none remains, the focus
        // stays where it is.
        if (along <= 1.f) continue;
        // nearest that way, the ones straight ahead first
        const float across = std::abs(d.x * direction.y - d.y * direction.x);
        // Going right, a widget 100 ahead and 60 aside scores 220 and loses to one 200 straight
        // ahead, which scores 200.
        const float score = along + across * 2.f;
        if (score < bestScore) {
            bestScore = score;
            best = s;
        }
    }
    if (best) focused_ = best;
}

void UiNavigation::Step(int by) {
    const auto at = std::find(candidates_.begin(), candidates_.end(), focused_.get());
    const int n = static_cast<int>(candidates_.size());
    if (at == candidates_.end() || n == 0) return;
    // Adding n keeps a step back from the first widget in range: with 5 widgets, -1 becomes 4, the
    // last.
    const int next = ((static_cast<int>(at - candidates_.begin()) + by) % n + n) % n;
    focused_ = candidates_[static_cast<std::size_t>(next)];
}

void UiNavigation::Activate(Selectable& widget) {
    if (auto* button = dynamic_cast<Button*>(&widget)) {
        button->Press();
    } else if (auto* toggle = dynamic_cast<Toggle*>(&widget)) {
        toggle->SetIsOn(!toggle->isOn());
    } else if (auto* dropdown = dynamic_cast<Dropdown*>(&widget)) {
        const int n = static_cast<int>(dropdown->options.size());
        // Wraps from the last option to the first; an empty list must be skipped, as a remainder
        // by zero is undefined.
        if (n > 0) dropdown->SetValue((dropdown->value() + 1) % n);
    }
}

bool UiNavigation::Adjust(Selectable& widget, int by) {
    if (auto* slider = dynamic_cast<Slider*>(&widget)) {
        // a twentieth of the range a press, at least one whole step
        float step = (slider->maxValue() - slider->minValue()) / 20.f;
        // A range of 0 to 5 gives 0.25, which rounds to 0 and is raised to 1; copysign keeps the
        // direction when the maximum lies below the minimum.
        if (slider->wholeNumbers()) step = std::copysign(std::max(std::abs(std::round(step)), 1.f), step);
        slider->SetValue(slider->value() + step * static_cast<float>(by));
        return true;
    }
    if (auto* dropdown = dynamic_cast<Dropdown*>(&widget)) {
        const int n = static_cast<int>(dropdown->options.size());
        if (n > 0) dropdown->SetValue(((dropdown->value() + by) % n + n) % n);
        // True even without options, so the press is used up and the focus does not move away.
        return true;
    }
    return false;
}

} // namespace hp
