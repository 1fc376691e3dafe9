#pragma once
// A leaf for node tests: answers a scripted series of states, then `answer` for ever, counting its
// evaluations and writing its label into an optional shared trace.

#include "behaviour_tree/Node.h"

#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace hp {
// gtest prints states by name.
inline void PrintTo(NodeState state, std::ostream* os) { *os << NodeStateName(state); }
} // namespace hp

namespace hp::test {

using Trace = std::vector<std::string>;

class ScriptedLeaf : public Node {
public:
    explicit ScriptedLeaf(NodeState always, std::string label = {}, Trace* trace = nullptr)
        : answer(always), trace_(trace) {
        name = std::move(label);
    }

    NodeState Evaluate() override {
        ++evaluations;
        if (trace_) trace_->push_back(name);
        if (script.empty()) return answer;
        const NodeState next = script.front();
        script.pop_front();
        return next;
    }

    /// Leaves that publish a state for others (the timetable guards) store it here.
    void Store(NodeState state) { _nodeState = state; }

    std::deque<NodeState> script; ///< answered first, front to back
    NodeState answer;             ///< answered once the script is used up
    int evaluations = 0;

private:
    Trace* trace_;
};

inline std::shared_ptr<ScriptedLeaf> Leaf(NodeState always, std::string label = {}, Trace* trace = nullptr) {
    return std::make_shared<ScriptedLeaf>(always, std::move(label), trace);
}

inline std::shared_ptr<ScriptedLeaf> Leaf(std::deque<NodeState> script, NodeState then,
                                          std::string label = {}, Trace* trace = nullptr) {
    auto leaf = std::make_shared<ScriptedLeaf>(then, std::move(label), trace);
    leaf->script = std::move(script);
    return leaf;
}

} // namespace hp::test
