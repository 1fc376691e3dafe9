/*
 * Turns raw pointer presses, moves and releases into events on UI objects. A press picks its
 * target through the capture or a hit test, and that target is kept in the pointer's record to
 * receive the later drags and the release. Send delivers the events at once, so handlers can
 * re-enter the system in the middle of a call. The code therefore copies event data first, and
 * looks pointer records and targets up again after handlers have run. ScriptedPointer feeds the
 * same entry points from code.
 */
#include "platform/ui/EventSystem.h"

#include "platform/object/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

namespace hp {

EventSystem::EventSystem(World& world) : world_(world) {
    canvases_.reserve(16);
    sorted_.reserve(16);
    handlers_.reserve(16);
    pointers_.reserve(11); // the mouse and ten fingers
}

EventSystem::~EventSystem() = default;

EventSystem& EventSystem::Of(World& world) {
    if (EventSystem* found = world.GetSystem<EventSystem>()) return *found;
    return world.AddSystem<EventSystem>(world);
}

EventSystem* EventSystem::Find(const World& world) { return world.GetSystem<EventSystem>(); }

void EventSystem::TreeChanged(const World& world) {
    // Without an event system nothing draws the UI yet; the first pass walks the tree anyway.
    if (EventSystem* events = Find(world)) ++events->treeVersion_;
}

void EventSystem::SetScreenSize(const Vector2& pixels) {
    screenSize_ = glm::max(pixels, Vector2(1.f)); // a minimised window still lays out
}

// The finite check comes first because std::clamp would let a NaN through into every canvas's
// scale.
void EventSystem::SetUiScale(float scale) { uiScale_ = std::isfinite(scale) ? std::clamp(scale, 1.f, 2.f) : 1.f; }

void EventSystem::SetScreenDpi(float dpi) {
    if (dpi > 0.f && std::isfinite(dpi)) screenDpi_ = dpi; // a display that reports nothing keeps the last
}

// --- canvases ---

void EventSystem::AddCanvas(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.push_back(&canvas);
}

void EventSystem::RemoveCanvas(Canvas& canvas) { std::erase(canvases_, &canvas); }

// --- hit-testing ---

void EventSystem::CanvasesInDrawOrder(std::vector<Canvas*>& out) const {
    out.clear();
    // A nested canvas is left out because the walk of its root's tree already reaches it.
    for (Canvas* c : canvases_)
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        // std::sort doesn't keep the order of equal elements, so the serial settles ties and keeps
        // the order the same from call to call.
        return a->enableSerial() < b->enableSerial();
    });
}

// The margin candidate is carried across canvases: a small button on an upper canvas may be
// remembered while lower ones are searched. It wins if nothing drawn below overrules it.
GameObject* EventSystem::Raycast(const Vector2& position) {
    CanvasesInDrawOrder(sorted_);
    GameObject* margin = nullptr; // the top-most small button whose touch margin the pointer is in
    for (auto it = sorted_.rbegin(); it != sorted_.rend(); ++it)
        if (GameObject* hit = HitIn((*it)->transform(), (*it)->rootFrame(), position, margin)) return hit;
    return margin;
}

bool EventSystem::InTouchMargin(const GameObject& go, const UiFrame& frame, const Vector2& position) const {
    const Button* button = go.GetComponent<Button>();
    if (!button || !button->isActiveAndEnabled()) return false;
    // At 320 dpi the least size is 96 pixels, so a button drawn 60x120 takes presses over 96x120
    // around its centre. An axis that is already large enough stays as drawn.
    const float least = DpToPixels(kMinTouchTargetDp);
    const UiRect drawn = frame.screenRect();
    const Vector2 half = glm::max(drawn.size(), Vector2(least)) * 0.5f;
    const UiRect area{drawn.center() - half, drawn.center() + half};
    return area.Contains(position);
}

// A non-null result ends the search everywhere. Null means go on, possibly with `margin` now set
// to a button whose margin holds the point; the first one found is kept, as it is the top-most.
GameObject* EventSystem::HitIn(const Transform& node, const UiFrame& frame, const Vector2& position,
                               GameObject*& margin) const {
    // Drawn depth-first, parents before children and siblings in order: the top-most is found by walking
    // the children backwards before looking at the node itself.
    const auto& children = node.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const GameObject& child = (*it)->gameObject();
        if (!child.activeInHierarchy()) continue;
        const RectTransform* rt = child.GetComponent<RectTransform>();
        // A child without a RectTransform hands its parent's frame on unchanged, so plain grouping
        // objects don't disturb the layout.
        if (GameObject* hit = HitIn(**it, rt ? rt->ChildFrame(frame) : frame, position, margin)) return hit;
    }
    GameObject& go = node.gameObject();
    for (const auto& c : go.components()) {
        const auto* graphic = dynamic_cast<const Graphic*>(c.get());
        if (!graphic || !graphic->IsRaycastable()) continue;
        if (frame.screenRect().Contains(position)) {
            if (!margin) return &go;
            // Under a button's margin: only another widget's own drawing takes the press from it.
            const GameObject* handler = HandlerObjectFor(&go);
            // A plain picture or panel here doesn't take the press from the button above it, but
            // it still ends the search.
            return handler && handler->GetComponent<Selectable>() ? &go : margin;
        }
        if (!margin && InTouchMargin(go, frame, position)) margin = &go;
        // One raycastable graphic decides for the object, since others on it would be tested
        // against the same frame.
        break;
    }
    return nullptr;
}

GameObject* EventSystem::HandlerObjectFor(GameObject* hit) const {
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (c->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) return &t->gameObject();
    return nullptr;
}

GameObject* EventSystem::EventTargetAt(const Vector2& position) {
    return HandlerObjectFor(Raycast(position));
}

// --- delivery ---

template <class F> void EventSystem::Send(GameObject& target, F&& call) {
    // Collected first, so that a handler may switch others off or add components while it runs; nested
    // sends (a handler that presses a pointer) use the space after this one's.
    const std::size_t first = handlers_.size();
    for (const auto& c : target.components())
        if (c->isActiveAndEnabled())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get())) handlers_.push_back(h);
    const std::size_t end = handlers_.size();
    for (std::size_t i = first; i < end; ++i) {
        // Read by index each time, because a nested Send may grow the vector and move its storage.
        PointerHandler* h = handlers_[i];
        // Checked again because an earlier handler in this same send may have switched this one
        // off.
        if (auto* c = dynamic_cast<Component*>(h); c && c->IsAlive() && c->isActiveAndEnabled()) call(*h);
    }
    // Drops just this call's entries; those of an outer send lie before `first` and are still in
    // use.
    handlers_.resize(first);
}

// Records are added on first use and not removed. Adding one may move the others, so a returned
// reference must not be used after handlers have run.
EventSystem::Pointer& EventSystem::PointerFor(int id) {
    for (auto& p : pointers_)
        if (p.id == id) return p;
    pointers_.push_back({});
    pointers_.back().id = id;
    return pointers_.back();
}

const EventSystem::Pointer* EventSystem::FindPointer(int id) const {
    for (const auto& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

PointerEventData EventSystem::DataFor(const Pointer& p, const Vector2& delta) const {
    PointerEventData d;
    d.pointerId = p.id;
    d.position = p.position;
    d.delta = delta;
    d.pressPosition = p.pressPosition;
    d.dragging = p.dragging;
    return d;
}

GameObject* EventSystem::pressTarget(int pointerId) const {
    const Pointer* p = FindPointer(pointerId);
    return p && p->down ? p->target.get() : nullptr;
}

bool EventSystem::IsPointerDown(int pointerId) const {
    const Pointer* p = FindPointer(pointerId);
    return p && p->down;
}

bool EventSystem::AnyPointerDown() const {
    return std::any_of(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return p.down; });
}

void EventSystem::PointerDown(int pointerId, const Vector2& position) {
    if (IsPointerDown(pointerId)) PointerUp(pointerId, position); // a lost release: finish the old press
    {
        Pointer& p = PointerFor(pointerId);
        p.down = true;
        p.position = position;
        p.pressPosition = position;
        p.dragging = false;
        p.captured = false;
        p.target = nullptr;
        // An active capture skips the hit test. The flag is stored with the press, so the release
        // still counts as a click for the captor even if the capture has been cleared by then.
        if (Component* c = capture(); c && c->isActiveAndEnabled()) {
            p.target = &c->gameObject();
            p.captured = true;
        } else {
            p.target = EventTargetAt(position);
        }
    }
    // The pointer list may grow while handlers run (another finger pressed from a callback): look it up
    // again.
    const Pointer& p = PointerFor(pointerId);
    if (GameObject* target = p.target.get()) {
        // The data is a copy, so it stays the same for all handlers whatever they do to the
        // pointer list.
        const PointerEventData data = DataFor(p, Vector2(0.f));
        Send(*target, [&](PointerHandler& h) { h.OnPointerDown(data); });
    }
}

void EventSystem::PointerMove(int pointerId, const Vector2& position) {
    Pointer& p = PointerFor(pointerId);
    const Vector2 delta = position - p.position;
    // Stored even when nothing is pressed, so the next delta is measured from the latest position.
    p.position = position;
    GameObject* target = p.target.get();
    if (!p.down || !target) return;
    bool begins = false;
    // With the default threshold of 10, a press at (100, 100) moved to (106, 108) is exactly 10
    // away and begins a drag. Once begun it stays a drag, even if the pointer returns to the press
    // point.
    if (!p.dragging && glm::length(position - p.pressPosition) >= dragThreshold) p.dragging = begins = true;
    if (!p.dragging) return;
    const PointerEventData data = DataFor(p, delta);
    if (begins) Send(*target, [&](PointerHandler& h) { h.OnBeginDrag(data); });
    // The begin-drag handler may have released the pointer or destroyed the target, so the target
    // is read again. The move that begins a drag also sends the first OnDrag.
    if (GameObject* still = FindPointer(pointerId)->target.get())
        Send(*still, [&](PointerHandler& h) { h.OnDrag(data); });
}

void EventSystem::PointerUp(int pointerId, const Vector2& position) {
    if (!IsPointerDown(pointerId)) {
        PointerFor(pointerId).position = position;
        return;
    }
    // A release at a new place is first played as a move, so a drag receives its last stretch, or
    // even begins, before it ends.
    if (PointerFor(pointerId).position != position) PointerMove(pointerId, position);

    Pointer& p = PointerFor(pointerId);
    p.down = false;
    GameObject* target = p.target.get();
    const bool captured = p.captured;
    // Taken before the dragging flag is cleared, as the end-drag decision below reads it from this
    // copy.
    const PointerEventData data = DataFor(p, Vector2(0.f));
    // The record is reset before any handler runs, so a handler sees the pointer as up and can
    // press it again.
    p.target = nullptr;
    p.dragging = false;
    if (!target) return;

    // Any of the three sends may destroy the target; the Ref is tested before each later one.
    Ref<GameObject> keep = target;
    Send(*target, [&](PointerHandler& h) { h.OnPointerUp(data); });
    // A click is a release over the object that took the press (a captured press is the captor's anyway).
    if (keep && (captured || EventTargetAt(position) == keep.get()))
        Send(*keep, [&](PointerHandler& h) { h.OnPointerClick(data); });
    // Comes after the click. A drag released over its own target therefore gets both, with
    // `dragging` true in the click's data.
    if (keep && data.dragging) Send(*keep, [&](PointerHandler& h) { h.OnEndDrag(data); });
}

void EventSystem::ReleaseAll() {
    // Each release takes the full PointerUp path, so a pointer still over its target also sends a
    // click.
    for (std::size_t i = 0; i < pointers_.size(); ++i)
        if (pointers_[i].down) PointerUp(pointers_[i].id, pointers_[i].position);
}

// --- scripted pointer ---

EventSystem& ScriptedPointer::events() const {
    // Without a fixed world, the current one is looked up at every call, so the pointer follows a
    // change of world.
    return world_ ? EventSystem::Of(*world_) : EventSystem::current();
}

void ScriptedPointer::Press(const Vector2& position) {
    position_ = position;
    pressed_ = true;
    events().PointerDown(id_, position);
}

void ScriptedPointer::Move(const Vector2& position) {
    position_ = position;
    events().PointerMove(id_, position);
}

void ScriptedPointer::Release() { Release(position_); }

void ScriptedPointer::Release(const Vector2& position) {
    position_ = position;
    pressed_ = false;
    events().PointerUp(id_, position);
}

void ScriptedPointer::Click(const Vector2& position) {
    Press(position);
    Release(position);
}

void ScriptedPointer::Drag(const Vector2& from, const Vector2& to, int steps) {
    Press(from);
    // Zero or negative counts become one move. Dragging from (0, 0) to (100, 0) in 4 steps moves
    // to x = 25, 50, 75 and 100, so the release at the end point adds no further move.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i)
        Move(glm::mix(from, to, static_cast<float>(i) / static_cast<float>(steps)));
    Release(to);
}

} // namespace hp
