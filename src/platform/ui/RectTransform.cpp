/*
 * Works out where UI elements lie on the screen. FrameOf climbs the parents to a root canvas or
 * the topmost object, and ChildFrame then places each element inside its parent's frame on the way
 * back down. The size, screen and pivot queries all start from that result. No frame is stored
 * here, so a changed field shows in the next query, at the price of a new climb.
 */
#include "platform/ui/RectTransform.h"

#include "platform/object/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

namespace hp {

HP_REGISTER(RectTransform) {
    type.Field("anchorMin", &RectTransform::anchorMin);
    type.Field("anchorMax", &RectTransform::anchorMax);
    type.Field("pivot", &RectTransform::pivot);
    type.Field("anchoredPosition", &RectTransform::anchoredPosition);
    type.Field("sizeDelta", &RectTransform::sizeDelta);
}

void RectTransform::OnEnable() { EventSystem::TreeChanged(world()); }
void RectTransform::OnDisable() { EventSystem::TreeChanged(world()); }
void RectTransform::OnDestroy() { EventSystem::TreeChanged(world()); }

// --- frames ---

UiRect UiFrame::screenRect() const {
    const Vector2 a = origin;
    const Vector2 b = origin + scale * size;
    // A negative scale swaps the corners, so they are sorted again per axis.
    return {glm::min(a, b), glm::max(a, b)};
}

Vector2 UiFrame::ToLocal(const Vector2& screen) const {
    const Vector2 d = screen - origin;
    return {scale.x != 0.f ? d.x / scale.x : 0.f, scale.y != 0.f ? d.y / scale.y : 0.f};
}

UiFrame RectTransform::ChildFrame(const UiFrame& parent) const {
    const Vector2 anchorLow = anchorMin * parent.size;
    const Vector2 anchorHigh = anchorMax * parent.size;
    // With anchors 0 and 1 in a parent 200 wide, a sizeDelta of -20 gives 180.
    const Vector2 size = (anchorHigh - anchorLow) + sizeDelta;
    const Vector2 pivotInParent = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
    const Vector3& s = transform().localScale();

    UiFrame f;
    f.size = size;
    f.scale = parent.scale * Vector2(s.x, s.y);
    // The local scale works about the pivot, so the pivot stays where the layout puts it.
    f.origin = parent.ToScreen(pivotInParent) - f.scale * (pivot * size);
    return f;
}

UiFrame RectTransform::FrameOf(const Transform& t) {
    const GameObject& go = t.gameObject();
    // A root canvas ends the climb; its own RectTransform and parents are not consulted.
    if (const Canvas* canvas = go.GetComponent<Canvas>(); canvas && canvas->isRootCanvas())
        return canvas->rootFrame();
    UiFrame parentFrame;
    if (const Transform* parent = t.parent()) {
        parentFrame = FrameOf(*parent);
    } else {
        const EventSystem* events = EventSystem::Find(go.world());
        parentFrame.size = events ? events->screenSize() : Vector2(1920.f, 1080.f);
    }
    const RectTransform* rt = go.GetComponent<RectTransform>();
    return rt ? rt->ChildFrame(parentFrame) : parentFrame;
}

UiFrame RectTransform::frame() const { return FrameOf(transform()); }

UiRect RectTransform::screenRect() const { return frame().screenRect(); }

UiRect RectTransform::rect() const {
    const Vector2 size = frame().size;
    // A width of 100 with pivot 0.25 runs from -25 to 75.
    return {-pivot * size, (Vector2(1.f) - pivot) * size};
}

Vector2 RectTransform::screenPosition() const {
    const UiFrame f = frame();
    return f.ToScreen(pivot * f.size);
}

void RectTransform::SetScreenPosition(const Vector2& screenPoint) {
    // Only the parent's scale matters: anchoredPosition moves the pivot in the parent's units.
    UiFrame parentFrame;
    if (const Transform* parent = transform().parent()) parentFrame = FrameOf(*parent);
    const Vector2 from = screenPosition();
    const Vector2 d = screenPoint - from;
    // Pixels become parent units: 30 pixels under a parent scale of 1.5 add 20. An axis of scale
    // zero is left alone, as no offset could move it.
    anchoredPosition += Vector2(parentFrame.scale.x != 0.f ? d.x / parentFrame.scale.x : 0.f,
                                parentFrame.scale.y != 0.f ? d.y / parentFrame.scale.y : 0.f);
}

// --- offsets ---

void RectTransform::SetOffsetMin(const Vector2& offset) {
    // Raising the corner by 10 at pivot 0.5 takes 10 off the size and moves the pivot by 5, which
    // leaves offsetMax() unchanged.
    const Vector2 d = offset - offsetMin();
    sizeDelta -= d;
    anchoredPosition += d * (Vector2(1.f) - pivot);
}

void RectTransform::SetOffsetMax(const Vector2& offset) {
    const Vector2 d = offset - offsetMax();
    sizeDelta += d;
    // The pivot takes its share of the growth: none at pivot 0, all of it at pivot 1.
    anchoredPosition += d * pivot;
}

// The pivot is kept, since with zero offsets the element fills its parent whatever the pivot.
void RectTransform::Stretch() {
    anchorMin = Vector2(0.f);
    anchorMax = Vector2(1.f);
    anchoredPosition = Vector2(0.f);
    sizeDelta = Vector2(0.f);
}

} // namespace hp
