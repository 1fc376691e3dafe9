#include "behaviour_tree/Composite.h"

#include "platform/app/Log.h"

#include <string>

namespace hp {

NodeList CompositeNode::Doubled(NodeList children) {
    const std::size_t given = children.size();
    children.reserve(given * 2); // no reallocation below, so the entries read stay valid
    for (std::size_t i = 0; i < given; ++i)
        children.push_back(children[i]);
    return children;
}

void CompositeNode::WriteLogLine(std::string_view text, NodeState state) {
    static std::string line; // reused, so a logged tree does not allocate once it has warmed up
    line.clear();
    line.append(text);
    line.push_back(' ');
    line.append(NodeStateName(state));
    Log::Info(line);
}

} // namespace hp
