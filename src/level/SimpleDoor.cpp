#include "level/SimpleDoor.h"

#include "persistence/AudioManager.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/time/Time.h"

#include <algorithm>

namespace hp {

static const ::hp::detail::EnumRegistrar hpEnumRegistrar_DoorState(typeid(SimpleDoor::DoorState), "DoorState",
                                                                   {{"Closed", 0},
                                                                    {"Opened", 1},
                                                                    {"Closing", 2},
                                                                    {"Opening", 3}});

HP_REGISTER(SimpleDoor) {
    type.Field("leftDoorPivot", &SimpleDoor::leftDoorPivot);
    type.Field("RightDoorPivot", &SimpleDoor::RightDoorPivot);
    type.Field("state", &SimpleDoor::state);
    type.Field("startOpened", &SimpleDoor::startOpened);
    type.Field("autoOpen", &SimpleDoor::autoOpen);
    type.Field("autoClose", &SimpleDoor::autoClose);
    type.Field("closeOnlyWhenOpened", &SimpleDoor::closeOnlyWhenOpened);
    type.Field("angleOfOpen", &SimpleDoor::angleOfOpen);
    type.Field("minAngleToOpen", &SimpleDoor::minAngleToOpen);
    type.Field("openBothSide", &SimpleDoor::openBothSide);
    type.Field("closeSpeed", &SimpleDoor::closeSpeed);
    type.Field("openSpeed", &SimpleDoor::openSpeed);
    type.Field("timeToClose", &SimpleDoor::timeToClose);
    type.Field("tagsToOpen", &SimpleDoor::tagsToOpen);
    type.Field("onStartOpen", &SimpleDoor::onStartOpen);
    type.Field("onStartOpenRight", &SimpleDoor::onStartOpenRight);
    type.Field("onStartOpenLeft", &SimpleDoor::onStartOpenLeft);
    type.Field("onStartClose", &SimpleDoor::onStartClose);
    type.Field("onOpen", &SimpleDoor::onOpen);
    type.Field("onOpenRight", &SimpleDoor::onOpenRight);
    type.Field("onOpenLeft", &SimpleDoor::onOpenLeft);
    type.Field("onClose", &SimpleDoor::onClose);
    type.Method("SetAutoOpen", &SimpleDoor::SetAutoOpen);
    type.Method("SetAutoClose", &SimpleDoor::SetAutoClose);
    type.Method("Open", static_cast<void (SimpleDoor::*)()>(&SimpleDoor::Open));
    type.Method("Close", &SimpleDoor::Close);
    type.Method("ToggleOpenClose", &SimpleDoor::ToggleOpenClose);
    type.Method("CloseWithDelay", &SimpleDoor::CloseWithDelay);
}

void SimpleDoor::Start() {
    openSpeed *= 5.f;
    closeSpeed *= 5.f;
    if (!leftDoorPivot) {
        Log::Warning("SimpleDoor: " + gameObject().name + " has no left door pivot; the door is switched off");
        SetEnabled(false);
        return;
    }
    if (startOpened) {
        state = DoorState::Closed;
        Open();
    } else {
        onClose.Invoke();
    }
}

void SimpleDoor::SetAutoOpen(bool value) { autoOpen = value; }
void SimpleDoor::SetAutoClose(bool value) { autoClose = value; }

void SimpleDoor::Open(bool invert) {
    _invertOpenSide = invert;
    Open();
}

void SimpleDoor::Open() {
    if (state == DoorState::Opening) return;
    targetDoorAngle = invertOpenSide() ? -angleOfOpen : angleOfOpen;
    StartMovement(true);
    if (gameObject().activeInHierarchy()) StartCoroutine(CloseDoorTimer());
}

void SimpleDoor::Close() {
    if (state != DoorState::Opened && state != DoorState::Opening) return;
    targetDoorAngle = 0.f;
    if (gameObject().activeInHierarchy()) StartMovement(false);
}

void SimpleDoor::ToggleOpenClose() {
    if (state == DoorState::Closed)
        Open();
    else
        Close();
}

void SimpleDoor::CloseWithDelay() {
    CancelInvoke("Close");
    Invoke("Close", timeToClose);
}

Task SimpleDoor::CloseDoorTimer() {
    co_await Wait::Seconds(wait); // every opening closes again 5 s later, whoever stands in the doorway
    Close();
}

void SimpleDoor::StartMovement(bool opening) {
    if (!gameObject().activeInHierarchy()) return;
    movementOpens_ = opening;
    // One movement at a time: the new one ends the one before, wherever that one is in its frame.
    if (movement_) StopCoroutine(movement_);
    movement_ = StartCoroutine(HandleDoor());
}

// --- the movement ---

Task SimpleDoor::HandleDoor() {
    // 1. Opening or closing is what was asked for, not read off the target: a locked door's open angle
    //    is 0 like every closing's target, and its timer's close would be taken for another opening.
    const bool opening = movementOpens_;
    state = opening ? DoorState::Opening : DoorState::Closing;
    if (opening) {
        onStartOpen.Invoke();
        if (invertOpenSide())
            onStartOpenLeft.Invoke();
        else
            onStartOpenRight.Invoke();
    } else {
        onStartClose.Invoke();
    }
    stopDoor = true;
    co_await Wait::EndOfFrame();
    // 2. a movement still running has seen the stop and ended; this one takes over
    stopDoor = false;
    const float speed = opening ? openSpeed : closeSpeed;
    // 3. turn both leaves a step a frame until they stand at the target angle
    while (!stopDoor) {
        const float step = speed * Time::deltaTime();
        currentAngleLeftDoor.y = math::MoveTowardsAngle(currentAngleLeftDoor.y, -targetDoorAngle, step);
        currentAngleRightDoor.y = math::MoveTowardsAngle(currentAngleRightDoor.y, targetDoorAngle, step);
        // Finished once the left leaf stands at +targetDoorAngle: a closing back at 0, the opening of
        // a locked door at once; an opening's leaves are held at their open angles until a close.
        if (math::Approximately(currentAngleLeftDoor.y, targetDoorAngle)) {
            currentAngleLeftDoor.y = targetDoorAngle;
            currentAngleRightDoor.y = targetDoorAngle;
            ApplyAngles();
            break;
        }
        ApplyAngles();
        co_await Wait::NextFrame();
    }
    // 4. unless a newer movement took over, the door settles and tells its listeners
    if (stopDoor) co_return;
    movement_ = {};
    state = opening ? DoorState::Opened : DoorState::Closed;
    if (state == DoorState::Opened) {
        if (autoClose && !colliderInTrigger) CloseWithDelay();
        onOpen.Invoke();
        if (invertOpenSide())
            onOpenLeft.Invoke();
        else
            onOpenRight.Invoke();
    } else {
        onClose.Invoke();
    }
}

void SimpleDoor::ApplyAngles() {
    if (leftDoorPivot) leftDoorPivot->SetLocalEulerAngles(currentAngleLeftDoor);
    if (RightDoorPivot) RightDoorPivot->SetLocalEulerAngles(currentAngleRightDoor);
}

// --- the doorway ---

bool SimpleDoor::IsTagToOpen(const Collider& collider) const {
    return std::any_of(tagsToOpen.begin(), tagsToOpen.end(),
                       [&](const std::string& tag) { return collider.CompareTag(tag); });
}

void SimpleDoor::OnTriggerStay(Collider& other) {
    // 1. Characters other than the player open every door they stand in, whatever their facing.
    if (!other.CompareTag("Player")) Open();
    // 2. only the tags that open it, and only a door that is shut or shutting
    if (!IsTagToOpen(other) || !autoOpen) return;
    if (state != DoorState::Closed && state != DoorState::Closing) return;
    // 3. the leaves swing away from the side the mover comes from
    const Vector3 local = transform().InverseTransformPoint(other.transform().position());
    _invertOpenSide = !(local.z > 0.f);
    // 4. how far the mover faces away from walking through
    const Vector3 doorForward = local.z > 0.f ? -transform().forward() : transform().forward();
    const Vector3 moverForward = other.transform().forward();
    angle = (math::SqrMagnitude(doorForward) > 0.f && math::SqrMagnitude(moverForward) > 0.f)
                ? math::Angle(doorForward, moverForward)
                : 0.f;
    // 5. facing the door: it opens and holds on to this mover
    if (angle < minAngleToOpen) {
        if (!colliderInTrigger) colliderInTrigger = &other;
        Open();
        if (other.CompareTag("Player")) {
            if (AudioManager* audio = AudioManager::Instance())
                audio->Play("DoorOpenSound");
            else
                Log::Warning("SimpleDoor: no AudioManager to play \"DoorOpenSound\"");
        }
    }
}

void SimpleDoor::OnTriggerExit(Collider& other) {
    // 1. a door that does not close by itself stays as it is
    if (!autoClose) return;
    // 2. only the mover that opened it closes it by leaving
    if (!IsTagToOpen(other)) return;
    if (colliderInTrigger && colliderInTrigger.get() != &other) return;
    // 3. let go of the mover and close after the delay
    colliderInTrigger = {};
    if (closeOnlyWhenOpened && state != DoorState::Opened) return;
    CloseWithDelay();
}

} // namespace hp
