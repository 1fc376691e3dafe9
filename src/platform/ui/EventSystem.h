#pragma once
// Pointer and touch events for the UI. The window layer (or a ScriptedPointer) feeds pointer presses,
// moves and releases in screen pixels (origin bottom-left); each is delivered at once to the UI element
// under the pointer.
//
// Hit-testing goes from the top: canvases by sorting order, and inside a canvas later siblings above
// earlier ones and children above their parent. Only raycast-target graphics of active objects whose
// graphic is enabled are hit. The event goes to the nearest object, from the one hit up through its
// parents, that carries an active and enabled pointer handler, and to every pointer handler on it.
// Whatever is hit blocks what is below it: a non-interactable button on top of another takes the press
// and does nothing with it, as in common engines, so a greyed-out button never lets a press fall through
// to what it covers.
//
// Buttons drawn smaller than kMinTouchTargetDp on screen take presses over that much, centred on their
// drawing, so a finger can hit them on a dense phone screen. The margin sits where the button sits in
// the order, under whatever is drawn above it, and it never takes a press from the drawn area of another
// widget below it.
//
// Each pointer (the mouse, every touch by id) keeps its own press: the object that took the press gets
// the drags and the release of that pointer, and a click when the release is over the same object.
// A drag starts once the pointer has moved dragThreshold pixels from where it went down.

#include "platform/object/Math.h"
#include "platform/object/Ref.h"
#include "platform/object/World.h"

#include <vector>

namespace hp {

class Canvas;
class Component;
class GameObject;
class Transform;
struct UiFrame;

inline constexpr int kMousePointerId = -1;       ///< touches use their own ids, 0 and up
inline constexpr float kMinTouchTargetDp = 48.f; ///< smallest button a press can aim at, dp
inline constexpr float kBaselineDpi = 160.f;     ///< where one dp is one pixel

struct PointerEventData {
    int pointerId = kMousePointerId;
    Vector2 position{0.f};      ///< screen pixels
    Vector2 delta{0.f};         ///< movement since this pointer's last event, pixels
    Vector2 pressPosition{0.f}; ///< where this pointer went down, pixels
    bool dragging = false;      ///< the pointer has moved past the drag threshold since it went down
};

/// A component that takes pointer events derives from this too.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) {}
    virtual void OnPointerUp(const PointerEventData& data) {}
    virtual void OnPointerClick(const PointerEventData& data) {}
    virtual void OnBeginDrag(const PointerEventData& data) {}
    virtual void OnDrag(const PointerEventData& data) {}
    virtual void OnEndDrag(const PointerEventData& data) {}
};

class EventSystem final : public WorldSystem {
public:
    explicit EventSystem(World& world);
    ~EventSystem() override;

    /// The world's event system, made on first use.
    static EventSystem& Of(World& world);
    static EventSystem* Find(const World& world);
    /// The current world's.
    static EventSystem& current() { return Of(World::Current()); }

    float dragThreshold = 10.f; ///< movement before a press becomes a drag, screen pixels

    /// The window's size, pixels; canvases scale from it.
    Vector2 screenSize() const { return screenSize_; }
    void SetScreenSize(const Vector2& pixels);
    /// The display's density, pixels per inch (kBaselineDpi headless); a dp is screenDpi / 160 pixels.
    float screenDpi() const { return screenDpi_; }
    void SetScreenDpi(float dpi);
    /// Pixels for `dp` density-independent pixels on this display.
    float DpToPixels(float dp) const { return dp * screenDpi_ / kBaselineDpi; }
    /// The player's size for the whole UI, 1 to 2 (100 to 200 %): every canvas's scale times this (Canvas.h).
    float uiScale() const { return uiScale_; }
    void SetUiScale(float scale);

    // --- pointer input, screen pixels ---
    void PointerDown(int pointerId, const Vector2& position);
    void PointerMove(int pointerId, const Vector2& position);
    void PointerUp(int pointerId, const Vector2& position);
    /// Releases every pointer still down (window focus lost).
    void ReleaseAll();

    /// The object of the top-most raycast-target graphic at `position` (a small button's touch margin
    /// included), or null.
    GameObject* Raycast(const Vector2& position);
    /// The object that would take a press at `position` (the handler object for the top-most hit), or null.
    GameObject* EventTargetAt(const Vector2& position);
    /// Whether the pointer is over any raycast target (so that a press there is the UI's, not the game's).
    bool IsPointerOverGameObject(const Vector2& position) { return Raycast(position) != nullptr; }
    /// The object that took the press of this pointer, while it is down.
    GameObject* pressTarget(int pointerId) const;
    bool IsPointerDown(int pointerId) const;
    /// Some pointer (the mouse's button, a finger) is down.
    bool AnyPointerDown() const;

    /// While set, every new press goes to this handler whatever it is over (an open drop-down list takes
    /// the next press, inside or outside of it). Cleared by passing null or when the component is gone.
    void SetCapture(Component* handler) { capture_ = handler; }
    Component* capture() const { return capture_.get(); }

    // --- what the UI tree draws ---
    /// Counts the changes to what the UI tree draws: UI components enabled, disabled or gone (objects
    /// activated, made and destroyed with them). With Transform::hierarchyChangeCount it tells the UI
    /// pass when to walk the tree again.
    std::uint64_t treeVersion() const { return treeVersion_; }
    /// Called from the UI components' enable, disable and destroy hooks.
    static void TreeChanged(const World& world);

    // --- canvases, registered while enabled ---
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    std::uint64_t NextCanvasSerial() { return ++canvasSerial_; }
    /// The active root canvases from the bottom to the top: the order they are drawn in, and the reverse
    /// of the order pointers hit them in.
    void CanvasesInDrawOrder(std::vector<Canvas*>& out) const;

private:
    struct Pointer {
        int id = 0;
        bool down = false;
        Vector2 position{0.f};
        Vector2 pressPosition{0.f};
        bool dragging = false;
        bool captured = false; ///< the press went to the capture, not to what was under it
        Ref<GameObject> target;
    };
    Pointer& PointerFor(int id);
    const Pointer* FindPointer(int id) const;
    GameObject* HitIn(const Transform& node, const UiFrame& frame, const Vector2& position,
                      GameObject*& margin) const;
    bool InTouchMargin(const GameObject& go, const UiFrame& frame, const Vector2& position) const;
    GameObject* HandlerObjectFor(GameObject* hit) const;
    template <class F> void Send(GameObject& target, F&& call);
    PointerEventData DataFor(const Pointer& p, const Vector2& delta) const;

    World& world_;
    Vector2 screenSize_{1920.f, 1080.f};
    float screenDpi_ = kBaselineDpi;
    float uiScale_ = 1.f;
    std::vector<Canvas*> canvases_;
    std::vector<Canvas*> sorted_;           ///< reused by every raycast
    std::vector<PointerHandler*> handlers_; ///< reused by every send
    std::vector<Pointer> pointers_;
    Ref<Component> capture_;
    std::uint64_t canvasSerial_ = 0;
    std::uint64_t treeVersion_ = 0;
};

/// A pointer driven by code: bots and tests press, move and release it in screen pixels.
///
///   ScriptedPointer pointer;
///   pointer.Click({960, 540});
class ScriptedPointer {
public:
    explicit ScriptedPointer(int pointerId = kMousePointerId) : id_(pointerId) {}
    /// The pointer of another world than the current one.
    ScriptedPointer(World& world, int pointerId) : world_(&world), id_(pointerId) {}

    void Press(const Vector2& position);
    void Move(const Vector2& position);
    /// Releases where the pointer is.
    void Release();
    void Release(const Vector2& position);
    /// Press and release at the same point.
    void Click(const Vector2& position);
    /// Press at `from`, move to `to` in `steps` equal moves, release there.
    void Drag(const Vector2& from, const Vector2& to, int steps = 4);

    bool pressed() const { return pressed_; }
    const Vector2& position() const { return position_; }
    int pointerId() const { return id_; }

private:
    EventSystem& events() const;
    World* world_ = nullptr;
    int id_;
    bool pressed_ = false;
    Vector2 position_{0.f};
};

} // namespace hp
