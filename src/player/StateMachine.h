#pragma once
// The player's state machine: one state object per entry into a state, dropped after its exit.

#include "platform/object/Component.h"

#include <memory>
#include <vector>

namespace hp {

class PlayerController;

class State {
public:
    explicit State(PlayerController& controller) : playerController(controller) {}
    virtual ~State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    virtual void Enter() = 0;
    virtual void Tick(float time) = 0;
    virtual void Exit() = 0;

protected:
    PlayerController& playerController; ///< the machine that owns the state
};

class StateMachine : public Component {
public:
    /// Exits the current state, then enters `newState` (none allowed). A switch asked for from inside a
    /// state's Enter, Tick or Exit, or from a channel's raise, runs at once, nested.
    void SwitchState(std::unique_ptr<State> newState);
    State* currentState() const { return currentState_.get(); }

    void Update() override;

private:
    std::unique_ptr<State> currentState_;
    /// States switched away from: one may still be running (a Tick that switches), so they are freed
    /// at the next frame, never under their own feet.
    std::vector<std::unique_ptr<State>> retired_;
};

} // namespace hp
