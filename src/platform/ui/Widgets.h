#pragma once
// The interactive widgets: buttons, sliders, the drop-down, toggles, and the event trigger for presses.
// A widget takes pointer events on its object (see EventSystem.h); when it is not interactable it still
// takes them, so it blocks what lies below, but it acts on none.
//
// Widgets tint their target graphic for the renderer: the normal colour, the pressed colour while a
// pointer holds the widget, the disabled colour while it is not interactable.
//
// Value widgets raise onValueChanged, with the new value, only when the value really changes; the
// ...WithoutNotify setters never raise it, so a listener may set its own widget without calling itself
// again. Content binds it like a click, and a bound method that takes the widget's kind of value gets the
// new value (see LevelValueEvent); code adds listeners that receive it too.

#include "platform/content/LevelEvent.h"
#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvent.h"

#include <string>
#include <vector>

namespace hp {

class Selectable : public Component, public PointerHandler {
    HP_COMPONENT(Selectable)
public:
    Color normalColor = colors::White;
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// The graphic tinted by the widget's state; the graphic on the widget's own object when not set.
    Ref<Graphic> targetGraphic;
    /// Takes the keyboard's and the gamepad's focus (Navigation.h); off for the controls of play.
    bool navigable = true;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool interactable);
    /// Interactable, enabled and on an active object: whether a press would do anything now.
    bool IsInteractable() const { return interactable_ && isActiveAndEnabled(); }
    /// A pointer holds the widget down and it is interactable.
    bool pressed() const { return pointerDown_ && IsInteractable(); }
    /// The tint for the widget's state.
    const Color& currentColor() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;

protected:
    Selectable() = default;
    void RefreshTint();

private:
    bool interactable_ = true;
    bool pointerDown_ = false;
    int downPointer_ = 0; ///< the pointer holding the widget, while pointerDown_
};

class Button final : public Selectable {
    HP_COMPONENT(Button)
public:
    /// Bound in content, and listened to by code (AddListener).
    LevelEvent onClick;

    /// What a click does: raises onClick when the button is interactable.
    void Press();
    void OnPointerClick(const PointerEventData& data) override;
};

/// A horizontal slider, from minValue at its left end to maxValue at its right end. The range may be
/// given backwards (minValue above maxValue); the value stays between the two either way.
class Slider final : public Selectable {
    HP_COMPONENT(Slider)
public:
    /// Stretched from the left of its parent to the value (its anchorMax.x follows the normalised value).
    Ref<RectTransform> fillRect;
    /// Anchored at the value along its parent (its anchors' x follow the normalised value).
    Ref<RectTransform> handleRect;
    /// The fill the UI pass draws when there is no fillRect (times the widget's tint).
    Color fillColor{0.3f, 0.62f, 1.f, 1.f};
    LevelValueEvent<float> onValueChanged;

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    /// Changing the range or the rounding clamps the value into it, with notification.
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool whole);

    float value() const { return value_; }
    /// Clamped to the range, rounded when wholeNumbers (halves to the even neighbour); NaN is ignored.
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    /// 0 at minValue, 1 at maxValue; 0 when the range is empty.
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void Awake() override;
    void OnEnable() override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;

private:
    void Set(float v, bool notify);
    float Clamped(float v) const;
    void UpdateVisuals();
    void SetFromPointer(const Vector2& screenPoint);

    float minValue_ = 0.f;
    float maxValue_ = 1.f;
    bool wholeNumbers_ = false;
    float value_ = 0.f;
};

/// A drop-down list of text options. A click opens the list below the drop-down (above it when the list
/// would leave the screen), one row of the drop-down's height per option; the next click picks the row it
/// lands on, or closes the list anywhere else.
class Dropdown final : public Selectable {
    HP_COMPONENT(Dropdown)
public:
    std::vector<std::string> options;
    /// Shows the chosen option's text.
    Ref<Text> captionText;
    LevelValueEvent<int> onValueChanged;

    int value() const { return value_; }
    /// Clamped to the options (0 when there are none).
    void SetValue(int index) { Set(index, true); }
    void SetValueWithoutNotify(int index) { Set(index, false); }
    void AddOptions(const std::vector<std::string>& more);
    void ClearOptions();
    /// Clamps the value to the options and shows its text (after the options were changed).
    void RefreshShownValue();

    bool expanded() const { return expanded_; }
    void Show();
    void Hide();
    /// Where the option's row is while the list is open, screen pixels.
    UiRect OptionScreenRect(int index) const;

    void Awake() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEventData& data) override;

private:
    void Set(int index, bool notify);
    int Clamped(int index) const;

    int value_ = 0;
    bool expanded_ = false;
};

class Toggle final : public Selectable {
    HP_COMPONENT(Toggle)
public:
    /// The check mark: enabled while the toggle is on.
    Ref<Graphic> graphic;
    LevelValueEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    void Awake() override;
    void OnPointerClick(const PointerEventData& data) override;

private:
    void Set(bool on, bool notify);
    bool isOn_ = true;
};

/// Raises events for presses on its object, interactable or not (a button that acts on the press rather
/// than on the click carries one beside it).
class EventTrigger final : public Component, public PointerHandler {
    HP_COMPONENT(EventTrigger)
public:
    LevelEvent onPointerDown;
    LevelEvent onPointerUp;
    LevelEvent onPointerClick;

    void OnPointerDown(const PointerEventData&) override { onPointerDown.Invoke(); }
    void OnPointerUp(const PointerEventData&) override { onPointerUp.Invoke(); }
    void OnPointerClick(const PointerEventData&) override { onPointerClick.Invoke(); }
};

} // namespace hp
