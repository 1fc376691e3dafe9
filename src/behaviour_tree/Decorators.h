#pragma once
// Nodes that wrap a single child.

#include "behaviour_tree/Node.h"

#include <utility>

namespace hp {

/// Swaps SUCCESS and FAILURE of its child; RUNNING stays RUNNING. Writes "Invert: " and the child's
/// stored state to the engine log on every evaluation.
class Inverter : public Node {
public:
    explicit Inverter(NodePtr childNode) : child(std::move(childNode)) {}

    NodeState Evaluate() override;
    std::string_view TypeName() const override { return "Inverter"; }

private:
    NodePtr child;
};

/// Evaluates its child up to `numRepeats` times in all, several times in one evaluation while the
/// child finishes at once; a RUNNING child holds the count. The count is never restored, so an
/// exhausted repeater answers FAILURE for good.
class RepeaterNode : public Node {
public:
    RepeaterNode(int repeats, NodePtr child)
        : numRepeats(repeats), repeatsLeft(repeats), childNode(std::move(child)) {}

    NodeState Evaluate() override;
    std::string_view TypeName() const override { return "RepeaterNode"; }

private:
    [[maybe_unused]] int numRepeats; ///< finished child evaluations allowed in all
    int repeatsLeft;                 ///< finished child evaluations still allowed
    NodePtr childNode;
};

} // namespace hp
