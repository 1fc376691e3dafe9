/*
 * Checks the order in which a state switch runs the hooks, also when one state switches again from
 * its own Enter, and that setting the state enum publishes the value. The note states write each
 * hook to one shared journal, which is compared whole, so a missing, extra or misplaced call
 * fails. A listening component collects the published values.
 */
#include "core/EventManager.h"
#include "player/PlayerController.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

std::vector<std::string> journal;

/// A state that writes its hooks and may switch from inside one of them.
class NoteState : public State {
public:
    NoteState(PlayerController& c, std::string name, std::function<void()> onEnter = {})
        : State(c), name_(std::move(name)), onEnter_(std::move(onEnter)) {}
    void Enter() override {
        journal.push_back(name_ + ".Enter");
        // Runs after the note above, so a switch made in here is logged behind this state's own
        // Enter.
        if (onEnter_) onEnter_();
    }
    void Tick(float) override { journal.push_back(name_ + ".Tick"); }
    void Exit() override { journal.push_back(name_ + ".Exit"); }

private:
    std::string name_;
    std::function<void()> onEnter_;
};

class Listener : public Component {
public:
    std::vector<PlayerState> heard;
    void OnEnable() override { EventManager::PlayerStateChanged.Subscribe(this, &Listener::Heard); }
    void OnDisable() override { EventManager::PlayerStateChanged.Unsubscribe(this, &Listener::Heard); }
    void Heard(PlayerState s) { heard.push_back(s); }
};

TEST(StateMachineTest, SwitchExitsThenEntersAndNestedSwitchesRunAtOnce) {
    // The journal is global and outlives a test, so it is emptied before use.
    journal.clear();
    test::TestWorld tw;
    auto* pc = tw.Create("Player").AddComponent<PlayerController>();
    tw.Step(); // the controller's first frame enters idle
    pc->SwitchState(std::make_unique<NoteState>(*pc, "A"));
    tw.Step();
    // B's Enter switches to C at once: B is left (exited) before the outer switch returns.
    pc->SwitchState(std::make_unique<NoteState>(*pc, "B", [pc] { pc->SwitchState(std::make_unique<NoteState>(*pc, "C")); }));
    // C alone ticks in this frame, since B was already left during the switch.
    tw.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Enter", "A.Tick", "A.Exit", "B.Enter", "B.Exit", "C.Enter",
                                                  "C.Tick"}));
}

TEST(StateMachineTest, ChangeStateEnumPublishesTheState) {
    test::TestWorld tw;
    auto* listener = tw.Create("Listener").AddComponent<Listener>();
    auto* pc = tw.Create("Player").AddComponent<PlayerController>();
    pc->ChangeStateEnum(PlayerState::CARRYBODY);
    EXPECT_EQ(pc->state, PlayerState::CARRYBODY);
    // Comparing the whole list also proves that the value was published once, and without a frame
    // having run.
    EXPECT_EQ(listener->heard, std::vector<PlayerState>{PlayerState::CARRYBODY});
}

} // namespace
} // namespace hp
