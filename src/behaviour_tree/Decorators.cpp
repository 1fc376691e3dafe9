#include "behaviour_tree/Decorators.h"

#include "platform/app/Log.h"

#include <string_view>

namespace hp {

// --- Inverter ---

NodeState Inverter::Evaluate() {
    const NodeState state = child->Evaluate();
    // The line names the child's stored state, not the result it just gave; fixed texts, no allocation.
    static constexpr std::string_view kLines[] = {"Invert: RUNNING", "Invert: SUCCESS", "Invert: FAILURE"};
    Log::Info(kLines[static_cast<int>(child->nodeState())]);
    switch (state) {
    case NodeState::SUCCESS:
        return NodeState::FAILURE;
    case NodeState::FAILURE:
        return NodeState::SUCCESS;
    case NodeState::RUNNING:
        break;
    }
    return NodeState::RUNNING;
}

// --- RepeaterNode ---

NodeState RepeaterNode::Evaluate() {
    if (repeatsLeft <= 0) return NodeState::FAILURE;
    while (repeatsLeft > 0) {
        const NodeState state = childNode->Evaluate();
        if (state == NodeState::RUNNING) return NodeState::RUNNING;
        if (--repeatsLeft == 0) return state; // the last finished evaluation decides
    }
    return NodeState::FAILURE; // not reached: the loop only ends through the returns above
}

} // namespace hp
