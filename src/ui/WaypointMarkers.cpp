/*
 * Projects world points to the screen each frame and places pooled markers there. Start builds the
 * pool and collects indicators and characters once; LateUpdate then walks both lists and calls
 * Show for each point to be marked. Show takes the next free slot and puts it either over the
 * point or at the screen's edge, where Separate moves it off the boxes already in edgeRects_. The
 * count shown_ and edgeRects_ start afresh each frame, and slots left over are hidden at its end.
 */
#include "ui/WaypointMarkers.h"

#include "core/EventManager.h"
#include "npc/Character.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/packages/WaypointIndicator.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

namespace hp {

HP_REGISTER(WaypointMarkers) {
    type.Field("marker", &WaypointMarkers::marker);
    type.Field("poolSize", &WaypointMarkers::poolSize);
    type.Field("witnessHeight", &WaypointMarkers::witnessHeight);
    type.Field("edgeGap", &WaypointMarkers::edgeGap);
    type.Field("topInset", &WaypointMarkers::topInset);
    type.Field("crimeColor", &WaypointMarkers::crimeColor);
    type.Field("suspectColor", &WaypointMarkers::suspectColor);
}

std::string WaypointMarkers::EdgeCaption(const std::string& label, float angle) {
    // Eight arrows, one per 45 degrees starting at +X, counter-clockwise (the screen's y is up).
    static const char* const kArrows[8] = {"\u2192", "\u2197", "\u2191", "\u2196", "\u2190", "\u2199", "\u2193", "\u2198"};
    // Rounds to the nearest eighth of a turn, and the mask wraps the result, negative ones too:
    // 350 degrees gives 8 and so 0, right; -90 gives -2 and so 6, down.
    const int sector = static_cast<int>(std::lround(angle / 45.f)) & 7;
    const std::string arrow = kArrows[sector];
    if (label.empty()) return arrow;
    // Sectors 7, 0 and 1 point to the right, so their arrow follows the label; the others,
    // straight up and down included, have it in front.
    const bool right = sector == 0 || sector == 1 || sector == 7;
    return right ? label + " " + arrow : arrow + " " + label;
}

void WaypointMarkers::Start() {
    // A negative size would turn into a huge one in the cast for reserve.
    const int count = std::max(poolSize, 0);
    slots_.reserve(static_cast<std::size_t>(count));
    edgeRects_.reserve(static_cast<std::size_t>(count));
    // Without a template no slots are made, and Show then returns false.
    for (int i = 0; i < count && marker; ++i) {
        GameObject* go = marker.Instantiate(&transform());
        if (!go) break;
        Slot slot;
        slot.object = go;
        slot.rect = go->GetComponent<RectTransform>();
        if (Transform* label = go->transform().Find("Label")) slot.label = label->gameObject().GetComponent<Text>();
        // The pointer is optional, unlike the RectTransform and the label, so Show checks for it
        // before use.
        if (Transform* pointer = go->transform().Find("Pointer")) {
            slot.pointer = &pointer->gameObject();
            slot.pointerImage = pointer->gameObject().GetComponent<Image>();
        }
        go->SetActive(false);
        if (!slot.rect || !slot.label) {
            Log::Warning("WaypointMarkers: the marker \"" + marker.name + "\" needs a RectTransform and a Label text");
            go->SetActive(false);
            // Further copies of the same template would lack the same parts, so the first failure
            // ends the loop.
            break;
        }
        slots_.push_back(slot);
    }
    for (WaypointIndicator* indicator : world().FindObjectsOfType<WaypointIndicator>(true)) {
        // Both lists grow in step: owners_[i] belongs to indicators_[i], also when no character is
        // found, and LateUpdate relies on that.
        indicators_.push_back(indicator);
        owners_.push_back(indicator->GetComponentInParent<Character>(true));
    }
    for (Character* character : world().FindObjectsOfType<Character>(true)) watchers_.push_back(character);
}

void WaypointMarkers::OnEnable() {
    EventManager::DiscoveredCrimeObject.Subscribe(this, &WaypointMarkers::CrimeDiscovered);
    EventManager::CallGameOver.Subscribe(this, &WaypointMarkers::GameOver);
}

void WaypointMarkers::OnDisable() {
    EventManager::DiscoveredCrimeObject.Unsubscribe(this, &WaypointMarkers::CrimeDiscovered);
    EventManager::CallGameOver.Unsubscribe(this, &WaypointMarkers::GameOver);
}

// From then on LateUpdate places nothing and hides the markers still up.
void WaypointMarkers::CrimeDiscovered(GameObject*) { over_ = true; }
void WaypointMarkers::GameOver() { over_ = true; }

bool WaypointMarkers::Show(const Vector3& world, const std::string& label, const Vector4& color,
                           const Matrix4& viewProjection, const Vector2& screen, float edgeMargin) {
    // shown_ is both the number of markers placed this frame and the index of the next free slot,
    // so the used slots lie at the front.
    if (shown_ >= static_cast<int>(slots_.size())) return false;
    Slot& slot = slots_[static_cast<std::size_t>(shown_)];
    RectTransform* rect = slot.rect.get();
    Text* text = slot.label.get();
    if (!rect || !text) return false;
    ++shown_;
    if (!slot.object->activeSelf()) slot.object->SetActive(true);

    // Off the screen the whole marker stays inside it, however large the UI is drawn.
    const Vector2 size = rect->screenRect().size();
    // Measured from the marker's centre, by its larger side: 100 by 40 pixels with a gap of 12
    // needs 62. An indicator's own margin counts only if it is larger.
    const float margin = std::max(edgeMargin, 0.5f * std::max(size.x, size.y) + edgeGap);
    const IndicatorPlacement at = WaypointIndicator::PlacePoint(world, viewProjection, screen, margin);
    if (at.onScreen) {
        // Standing on the point, the dot beneath the caption marks it; near the screen's edge the caption
        // slides along to stay whole.
        Vector2 foot = at.position + Vector2(0.f, 0.5f * size.y);
        // On a screen 1920 wide, a marker 100 wide with a gap of 12 keeps its middle between 62
        // and 1858. The inner max keeps the upper bound from falling below the lower on a narrow
        // screen, as std::clamp requires.
        foot.x = std::clamp(foot.x, 0.5f * size.x + edgeGap, std::max(0.5f * size.x + edgeGap, screen.x - 0.5f * size.x - edgeGap));
        foot.y = std::min(foot.y, screen.y - size.y - edgeGap);
        // Set each time, because the slot may have been centred at the edge in the frame before;
        // with the pivot at the bottom, `foot` is the marker's lower middle.
        rect->pivot = {0.5f, 0.f};
        rect->SetScreenPosition(foot);
        if (text->text != label) text->text = label;
    } else {
        // Below the top row of the HUD; markers on the same edge line up instead of piling up.
        const float scale = size.y > 0.f && rect->sizeDelta.y > 0.f ? size.y / rect->sizeDelta.y : 1.f;
        Vector2 centre = at.position;
        // topInset is in canvas units and scale turns it into pixels: a marker 40 units high drawn
        // 60 pixels high gives 1.5, so 250 units become 375 pixels.
        centre.y = std::min(centre.y, screen.y - topInset * scale - 0.5f * size.y);
        // True at the left or right edge, with a pixel to spare for rounding: at 1920 wide and a
        // margin of 62, from 897 pixels off the middle. Such markers are stacked downwards; those
        // at the top or bottom move towards the middle.
        const bool sideways = std::abs(centre.x - 0.5f * screen.x) >= 0.5f * screen.x - margin - 1.f;
        UiRect r{centre - 0.5f * size, centre + 0.5f * size};
        r = Separate(r, sideways ? Vector2(0.f, -1.f) : Vector2(centre.x < 0.5f * screen.x ? 1.f : -1.f, 0.f), screen);
        // Stored after the move, so that later markers avoid the place really taken.
        edgeRects_.push_back(r);
        rect->pivot = {0.5f, 0.5f};
        rect->SetScreenPosition(r.center());
        const std::string caption = EdgeCaption(label, at.angle);
        if (text->text != caption) text->text = caption;
    }
    text->color = color;
    if (GameObject* pointer = slot.pointer.get()) {
        // The dot belongs to a marker standing on its point; at the edge the caption's arrow does
        // that work.
        if (pointer->activeSelf() != at.onScreen) pointer->SetActive(at.onScreen);
        if (Image* dot = slot.pointerImage.get()) dot->color = color;
    }
    return true;
}

UiRect WaypointMarkers::Separate(UiRect r, const Vector2& along, const Vector2& screen) const {
    const float gap = 6.f;
    // A step may land on another box, so the search starts over, eight times at most. Boxes that
    // merely touch do not count as a hit.
    for (int tries = 0; tries < 8; ++tries) {
        const UiRect* hit = nullptr;
        for (const UiRect& other : edgeRects_)
            if (r.min.x < other.max.x && other.min.x < r.max.x && r.min.y < other.max.y && other.min.y < r.max.y)
                hit = &other;
        if (!hit) break;
        // Past the one it meets, along the edge.
        const Vector2 step = along.x != 0.f ? Vector2(along.x > 0.f ? hit->max.x - r.min.x + gap : hit->min.x - r.max.x - gap, 0.f)
                                            : Vector2(0.f, along.y > 0.f ? hit->max.y - r.min.y + gap : hit->min.y - r.max.y - gap);
        // Moving down, a box from y 510 to 550 that meets one from 500 to 540 steps by 500 - 550 -
        // 6 = -56 and ends at 454 to 494, 6 pixels below it.
        r.min += step;
        r.max += step;
        if (r.min.x < 0.f || r.min.y < 0.f || r.max.x > screen.x || r.max.y > screen.y) break; // no room: overlap
    }
    return r;
}

void WaypointMarkers::LateUpdate() {
    // Reset before the camera test: without a camera, or once the day is lost, the count stays 0
    // and the last loop hides every slot.
    shown_ = 0;
    edgeRects_.clear();
    const Camera* camera = Camera::main();
    if (camera && !over_) {
        const Matrix4 viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
        const Vector2 screen(static_cast<float>(camera->pixelWidth()), static_cast<float>(camera->pixelHeight()));

        // Warnings first: they matter most when the pool runs short.
        for (const Ref<Character>& ref : watchers_) {
            const Character* c = ref.get();
            // A watcher who has already detected the player gets no warning any more.
            if (!c || !c->IsAlive() || !c->gameObject().activeInHierarchy() || c->CrimeDetectedPlayer()) continue;
            if (!c->SeeSuspicious() && !c->SeeDecoy()) continue;
            const Vector3 over = c->transform().position() + Vector3(0.f, witnessHeight, 0.f);
            static const std::string kCrime = "!", kSuspect = "?";
            // When both signs hold, the crime decides the mark and its colour.
            const bool crime = c->SeeSuspicious();
            Show(over, crime ? kCrime : kSuspect, crime ? crimeColor : suspectColor, viewProjection, screen, 0.f);
        }
        for (std::size_t i = 0; i < indicators_.size(); ++i) {
            WaypointIndicator* indicator = indicators_[i].get();
            if (!indicator || !indicator->isActiveAndEnabled()) continue;
            // A target that has died needs no more showing: its marker goes for good.
            if (const Character* owner = owners_[i].get(); owner && !owner->IsAlive()) {
                indicator->gameObject().SetActive(false);
                continue;
            }
            // Without a target of its own, an indicator marks the place where it stands.
            const Transform& t = indicator->target ? *indicator->target : indicator->transform();
            // The result is not needed: once the pool is used up, the remaining indicators go
            // unmarked for this frame.
            Show(t.position(), indicator->label, indicator->color, viewProjection, screen, indicator->edgeMargin);
        }
    }
    for (std::size_t i = static_cast<std::size_t>(shown_); i < slots_.size(); ++i)
        if (GameObject* go = slots_[i].object.get(); go && go->activeSelf()) go->SetActive(false);
}

} // namespace hp
