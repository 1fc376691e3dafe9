#include "player/StateMachine.h"

#include "platform/time/Time.h"

namespace hp {

void StateMachine::SwitchState(std::unique_ptr<State> newState) {
    // Exactly exit, replace, enter: a switch from inside Exit or Enter nests, as the states expect.
    if (currentState_) currentState_->Exit();
    if (currentState_) retired_.push_back(std::move(currentState_));
    currentState_ = std::move(newState);
    if (currentState_) currentState_->Enter();
}

void StateMachine::Update() {
    retired_.clear();
    if (State* s = currentState_.get()) s->Tick(Time::deltaTime());
}

} // namespace hp
