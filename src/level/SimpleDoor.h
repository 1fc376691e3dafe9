#pragma once
// SimpleDoor: a school door that opens by itself in front of whoever walks through it. Its object has a
// trigger volume around the doorway: any character other than the player opens it by standing in it,
// the player (a mover tagged in `tagsToOpen`) by facing it within `minAngleToOpen`. Every opening starts
// a 5-s timer that closes the door again, whoever is still in the doorway; the mover who opened it
// closes it `timeToClose` seconds after leaving.
//
// The two leaves swing about their pivots' local y: the left one to -targetDoorAngle, the right one to
// +targetDoorAngle. One movement task runs at a time; a new Open or Close ends the one before. A
// movement is finished when the left leaf's angle equals +targetDoorAngle, so a closing ends with both
// leaves back at 0, while an opening holds its leaves at their open angles and stays `Opening` until
// the door is closed again. A locked door has `angleOfOpen` 0: its opening finishes at once, in
// `Opened`, without moving the leaves.

#include "platform/content/LevelEvent.h"
#include "platform/content/Registry.h"
#include "platform/object/Math.h"
#include "platform/object/Ref.h"
#include "platform/time/Task.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hp {

class Collider;
class Transform;

class SimpleDoor : public Component {
    HP_COMPONENT(SimpleDoor)
public:
    enum class DoorState : std::int32_t { Closed = 0, Opened = 1, Closing = 2, Opening = 3 };

    Ref<Transform> leftDoorPivot;  ///< hinge of the left leaf; without it the door switches itself off
    Ref<Transform> RightDoorPivot; ///< hinge of the right leaf (a one-leaf door has none)
    DoorState state = DoorState::Closed;
    bool startOpened = false;          ///< open the door on its first frame
    bool autoOpen = true;              ///< the tagged mover may open the door by facing it
    bool autoClose = true;             ///< close after the mover has left
    bool closeOnlyWhenOpened = false;  ///< close on leaving only if the state is Opened
    float angleOfOpen = 90.f;          ///< opening angle of each leaf, degrees; 0 keeps the door shut
    float minAngleToOpen = 45.f;       ///< the mover must face the door within this, degrees
    bool openBothSide = true;          ///< the door may swing to either side
    float closeSpeed = 20.f;           ///< set in the level; times 5 on the first frame, then degrees per second
    float openSpeed = 20.f;            ///< set in the level; times 5 on the first frame, then degrees per second
    float timeToClose = 1.f;           ///< delay of a close after the mover has left, seconds
    std::vector<std::string> tagsToOpen{"Player"}; ///< movers that open the door by facing it
    Vector3 currentAngleLeftDoor{0.f};  ///< the left leaf's local Euler angles; only y changes
    Vector3 currentAngleRightDoor{0.f}; ///< the right leaf's
    float angle = 0.f;                  ///< the last facing angle measured, degrees
    Ref<Collider> colliderInTrigger;    ///< the mover that opened the door
    LevelEvent onStartOpen;
    LevelEvent onStartOpenRight;
    LevelEvent onStartOpenLeft;
    LevelEvent onStartClose;
    LevelEvent onOpen;
    LevelEvent onOpenRight;
    LevelEvent onOpenLeft;
    LevelEvent onClose;
    float wait = 5.f;             ///< the auto-close delay after any opening, seconds
    float targetDoorAngle = 0.f;  ///< the angle the current movement heads for, degrees
    bool stopDoor = false;        ///< set by a new movement to end the one before

    /// Speeds times 5; a door without a left pivot switches itself off; then opens or reports closed.
    void Start() override;

    virtual void SetAutoOpen(bool value);
    virtual void SetAutoClose(bool value);
    /// Opens towards the other side when `invert` (and the door swings both ways).
    virtual void Open(bool invert);
    /// Starts an opening and the 5-s timer that closes the door again; nothing while already opening.
    virtual void Open();
    /// Starts a closing, only while the door is open or opening.
    virtual void Close();
    virtual void ToggleOpenClose();
    /// One movement of the leaves towards targetDoorAngle.
    virtual Task HandleDoor();
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    /// Swing the other way: the mover came from the door's front, and the door swings both ways.
    virtual bool invertOpenSide() const { return _invertOpenSide && openBothSide; }
    /// Closes `timeToClose` seconds from now, replacing a close already pending.
    virtual void CloseWithDelay();

private:
    Task CloseDoorTimer();
    void StartMovement(bool opening);
    bool IsTagToOpen(const Collider& collider) const;
    void ApplyAngles();

    bool _invertOpenSide = false; ///< the mover stands behind the door's plane or on it
    Coroutine movement_;          ///< the running movement task
    bool movementOpens_ = false;  ///< the movement started last was asked for by Open
};

} // namespace hp
