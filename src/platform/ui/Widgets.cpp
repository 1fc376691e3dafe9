/*
 * Runs the state of the interactive widgets: press tracking and tint in Selectable, and a value
 * with its visuals and notification in Slider, Dropdown and Toggle. Changes made through the
 * setters of those three pass through a private Set, which stores the new value before it raises
 * onValueChanged, so a listener reading the widget sees the new state. A slider press or drag goes
 * from screen position to track fraction to Set. A dropdown click opens the list and takes the
 * EventSystem's capture, and the next click picks or closes. Overrides of Awake and OnEnable call
 * Selectable's version first.
 */
#include "platform/ui/Widgets.h"

#include "platform/object/Transform.h"

#include <algorithm>
#include <cmath>

namespace hp {

HP_REGISTER(Selectable) {
    type.Field("interactable", &Selectable::interactable_);
    type.Field("normalColor", &Selectable::normalColor);
    type.Field("pressedColor", &Selectable::pressedColor);
    type.Field("disabledColor", &Selectable::disabledColor);
    type.Field("navigable", &Selectable::navigable);
    type.Field("targetGraphic", &Selectable::targetGraphic);
    type.Method("SetInteractable", &Selectable::SetInteractable);
}

HP_REGISTER(Button) {
    type.Base<Selectable>();
    type.Field("onClick", &Button::onClick);
    type.Method("Press", &Button::Press);
}

HP_REGISTER(Slider) {
    type.Base<Selectable>();
    type.Field("fillColor", &Slider::fillColor);
    type.Field("minValue", &Slider::minValue_);
    type.Field("maxValue", &Slider::maxValue_);
    type.Field("wholeNumbers", &Slider::wholeNumbers_);
    // Bound to the field itself and not to SetValue, so loaded content skips the clamp; Awake
    // makes up for it.
    type.Field("value", &Slider::value_);
    type.Field("fillRect", &Slider::fillRect);
    type.Field("handleRect", &Slider::handleRect);
    type.Field("onValueChanged", &Slider::onValueChanged);
    type.Method("SetValue", &Slider::SetValue);
}

HP_REGISTER(Dropdown) {
    type.Base<Selectable>();
    type.Field("options", &Dropdown::options);
    type.Field("value", &Dropdown::value_);
    type.Field("captionText", &Dropdown::captionText);
    type.Field("onValueChanged", &Dropdown::onValueChanged);
    type.Method("SetValue", &Dropdown::SetValue);
    type.Method("Show", &Dropdown::Show);
    type.Method("Hide", &Dropdown::Hide);
}

HP_REGISTER(Toggle) {
    type.Base<Selectable>();
    type.Field("isOn", &Toggle::isOn_);
    type.Field("graphic", &Toggle::graphic);
    type.Field("onValueChanged", &Toggle::onValueChanged);
    type.Method("SetIsOn", &Toggle::SetIsOn);
}

HP_REGISTER(EventTrigger) {
    type.Field("onPointerDown", &EventTrigger::onPointerDown);
    type.Field("onPointerUp", &EventTrigger::onPointerUp);
    type.Field("onPointerClick", &EventTrigger::onPointerClick);
}

// --- Selectable ---

void Selectable::SetInteractable(bool interactable) {
    interactable_ = interactable;
    RefreshTint();
}

const Color& Selectable::currentColor() const {
    // Disabled wins over held: a widget switched off under a finger shows disabledColor at once,
    // while pointerDown_ stays set until the release.
    if (!interactable_) return disabledColor;
    return pointerDown_ ? pressedColor : normalColor;
}

void Selectable::RefreshTint() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>(); // the graphic may come after the widget
    if (Graphic* g = targetGraphic.get()) g->SetTint(currentColor());
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    RefreshTint();
    EventSystem::TreeChanged(world());
}

void Selectable::OnDisable() {
    EventSystem::TreeChanged(world());
    // Forgets the hold, so the widget does not come back looking pressed, and a late release of
    // that pointer is ignored by OnPointerUp.
    pointerDown_ = false;
    if (Graphic* g = targetGraphic.get()) g->SetTint(interactable_ ? normalColor : disabledColor);
}

void Selectable::OnPointerDown(const PointerEventData& data) {
    if (pointerDown_) return; // a second finger on a held widget changes nothing
    pointerDown_ = true;
    downPointer_ = data.pointerId;
    RefreshTint();
}

void Selectable::OnPointerUp(const PointerEventData& data) {
    // Only the pointer that began the hold ends it: if pointer 1 holds the widget, lifting pointer
    // 2 leaves it pressed.
    if (!pointerDown_ || data.pointerId != downPointer_) return;
    pointerDown_ = false;
    RefreshTint();
}

// --- Button ---

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

// --- Slider ---

float Slider::Clamped(float v) const {
    // std::clamp needs its low bound first, so a backwards range such as 10 to 0 is sorted into 0
    // to 10 here.
    v = std::clamp(v, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
    return wholeNumbers_ ? std::nearbyint(v) : v;
}

void Slider::Set(float v, bool notify) {
    // NaN compares false with everything, so it would slip through both the clamp and the equality
    // test below and be stored.
    if (std::isnan(v)) return;
    v = Clamped(v);
    // Compared after clamping: on a 0 to 1 slider already at 1, setting 1.7 gives 1 again and
    // raises nothing.
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetMinValue(float v) {
    if (std::isnan(v)) return;
    minValue_ = v;
    Set(value_, true);
    // Set returns early when the value itself is unchanged, yet its place in the range has moved:
    // with value 5, going from 0..10 to 4..10 shifts the handle from 0.5 to about 0.17.
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    if (std::isnan(v)) return;
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    Set(value_, true);
}

float Slider::normalizedValue() const {
    const float span = maxValue_ - minValue_;
    // An empty range would otherwise divide zero by zero.
    if (span == 0.f) return 0.f;
    // A backwards range works because both signs flip: from 10 to 0 with value 7, -3 / -10 gives
    // 0.3.
    return math::Clamp01((value_ - minValue_) / span);
}

void Slider::SetNormalizedValue(float t) {
    if (std::isnan(t)) return;
    SetValue(math::Lerp(minValue_, maxValue_, math::Clamp01(t)));
}

void Slider::Awake() {
    Selectable::Awake();
    // Content may give a value outside the range: it is brought in quietly, as at authoring time.
    if (std::isnan(value_)) value_ = minValue_;
    // Written straight to the field, so no listener is called; the fill and handle follow when
    // OnEnable calls UpdateVisuals.
    value_ = Clamped(value_);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        fill->anchorMin.x = 0.f;
        fill->anchorMax.x = t;
    }
    if (RectTransform* handle = handleRect.get()) {
        handle->anchorMin.x = t;
        handle->anchorMax.x = t;
    }
}

void Slider::SetFromPointer(const Vector2& screenPoint) {
    // The track is the area the handle moves in, else the area the fill grows in, else the slider itself.
    const RectTransform* track = nullptr;
    // The handle is tried first; the fill's parent counts only if the handle gave no track.
    for (const RectTransform* part : {handleRect.get(), fillRect.get()})
        if (!track && part && part->transform().parent())
            track = part->transform().parent()->gameObject().GetComponent<RectTransform>();
    const UiRect r = track ? track->screenRect() : RectTransform::FrameOf(transform()).screenRect();
    // A track without width has no positions to tell apart, and the division below would fail.
    if (r.width() <= 0.f) return;
    // On a track from x = 100 to 300, a press at 150 gives 0.25; points beyond the ends are
    // clamped by SetNormalizedValue.
    SetNormalizedValue((screenPoint.x - r.min.x) / r.width());
}

void Slider::OnPointerDown(const PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsInteractable()) SetFromPointer(data.position);
}

void Slider::OnDrag(const PointerEventData& data) {
    if (IsInteractable()) SetFromPointer(data.position);
}

// --- Dropdown ---

int Dropdown::Clamped(int index) const {
    // Without options the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    if (options.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::Set(int index, bool notify) {
    index = Clamped(index);
    const bool changed = index != value_;
    value_ = index;
    // Runs even when the index is the same, since the text of that option may have been edited.
    RefreshShownValue();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // Must come before the lookup below: if the options shrink to three while value_ is 5, it
    // becomes 2. Listeners are not told.
    value_ = Clamped(value_);
    if (Text* caption = captionText.get()) caption->text = options.empty() ? std::string() : options[value_];
}

void Dropdown::Awake() {
    Selectable::Awake();
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    // Closes the list first, so that a disabled dropdown does not keep the capture.
    Hide();
    Selectable::OnDisable();
}

void Dropdown::Show() {
    if (expanded_ || !IsInteractable() || options.empty()) return;
    expanded_ = true;
    // The capture brings the next click here even when it lands outside the header, which is how
    // OnPointerClick can pick a row or close the list.
    EventSystem::Of(world()).SetCapture(this);
}

void Dropdown::Hide() {
    if (!expanded_) return;
    expanded_ = false;
    EventSystem* events = EventSystem::Find(world());
    // Clears the capture only if it is still this dropdown's, leaving one taken since by another
    // handler alone.
    if (events && events->capture() == this) events->SetCapture(nullptr);
}

UiRect Dropdown::OptionScreenRect(int index) const {
    const UiRect header = RectTransform::FrameOf(transform()).screenRect();
    const float row = header.height();
    const float rows = static_cast<float>(options.size());
    // Screen y grows upwards. With five rows of 40, a header at y 300..340 has room below, so row
    // 0 is 260..300. A header at 100..140 would need -100, so the list starts at 340 and row 4
    // ends at 140, on the header's top edge.
    const float top = header.min.y - rows * row >= 0.f ? header.min.y : header.max.y + rows * row;
    const float i = static_cast<float>(index);
    return {{header.min.x, top - (i + 1.f) * row}, {header.max.x, top - i * row}};
}

void Dropdown::OnPointerClick(const PointerEventData& data) {
    if (!expanded_) {
        Show();
        return;
    }
    // The list was open and took this press, wherever it was.
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
        if (OptionScreenRect(i).Contains(data.position)) {
            // Closed before the value is set, so listeners find the list shut and the capture
            // released.
            Hide();
            SetValue(i);
            return;
        }
    }
    Hide();
}

// --- Toggle ---

void Toggle::Set(bool on, bool notify) {
    const bool changed = on != isOn_;
    isOn_ = on;
    // Applied even when the state is unchanged, which brings a check mark altered elsewhere back
    // in line.
    if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
    if (changed && notify) onValueChanged.Invoke(isOn_);
}

void Toggle::Awake() {
    Selectable::Awake();
    // Shows the loaded state without going through Set, so starting up raises no event.
    if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

} // namespace hp
