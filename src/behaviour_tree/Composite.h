#pragma once
// The common part of the composites that keep a cursor over a child list and may log each child's
// result: the sequences and the selectors. Child lists are trusted as built: no entry may be empty.

#include "behaviour_tree/Logger.h"
#include "behaviour_tree/Node.h"
#include "platform/object/Ref.h"

#include <string_view>

namespace hp {

class CompositeNode : public Node {
public:
    /// The node's own child list (doubled for the sequences, so entries repeat).
    const NodeList& children() const { return childrens; }
    /// Index of the child the next evaluation starts with.
    int currentChild() const { return _currentChild; }
    /// The logger given at construction; empty when none was given or it has been destroyed.
    Logger* logger() const { return _logger.get(); }

protected:
    CompositeNode(NodeList children, Ref<Logger> logger)
        : childrens(std::move(children)), _logger(std::move(logger)) {}

    /// The given children followed by the same node objects again: (a, b) becomes (a, b, a, b).
    static NodeList Doubled(NodeList children);

    int count() const { return static_cast<int>(childrens.size()); }

    // One engine-log line "<text> <STATE>" after a child's evaluation, when a logger was given and
    // still exists (its _showLogs does not matter). The text is looked up only when a line is due.
    void LogChildClass(const Node& child, NodeState state) const {
        if (_logger) WriteLogLine(child.TypeName(), state);
    }
    void LogChildName(const Node& child, NodeState state) const {
        if (_logger) WriteLogLine(child.name, state);
    }

    NodeList childrens;
    Ref<Logger> _logger;
    int _currentChild = 0;

private:
    static void WriteLogLine(std::string_view text, NodeState state);
};

} // namespace hp
