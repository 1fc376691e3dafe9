#pragma once
// The behaviour-tree node model: the result of an evaluation and the abstract node that every
// composite and every leaf (conditions and actions of the characters) derives from.
//
// Trees are built once by an agent and live as long as it. A node can sit in several child lists
// (the doubled lists of the sequences always put it in two places), so lists hold shared pointers;
// the evaluation path only follows raw pointers and allocates nothing.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hp {

enum class NodeState : int {
    RUNNING = 0,
    SUCCESS = 1,
    FAILURE = 2,
};

/// "RUNNING", "SUCCESS" or "FAILURE", as log lines write them.
std::string_view NodeStateName(NodeState state);

class Node {
public:
    Node() = default;
    virtual ~Node() = default;
    // A node is shared by pointer wherever it stands in a tree; a copy would split its state.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    virtual NodeState Evaluate() = 0;

    /// The node's class name, used by the log lines of the sequences. The default reads it from the
    /// run-time type (namespaces dropped); a leaf may override it to give its own text.
    virtual std::string_view TypeName() const;

    /// The state this node stored for others to read; only a few leaves store into it.
    NodeState nodeState() const { return _nodeState; }

    std::string name; ///< label for log lines; empty unless a constructor sets it

protected:
    NodeState _nodeState = NodeState::RUNNING;
};

using NodePtr = std::shared_ptr<Node>;
using NodeList = std::vector<NodePtr>;

} // namespace hp
