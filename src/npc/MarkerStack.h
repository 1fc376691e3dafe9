#pragma once
// MarkerStack: markers of one kind waiting to be handed out, the last pushed on top. A character takes
// the top marker and keeps it. A stack may hold empty entries (a toilet visit cancelled before its
// places were taken pushes what it holds, taken or not); taking one gives none, as a failed take.

#include "platform/object/Ref.h"
#include "platform/object/Transform.h"

#include <string>
#include <vector>

namespace hp {

class MarkerStack {
public:
    explicit MarkerStack(std::string stackName) : name(std::move(stackName)) {}

    /// Puts the marker on top; an empty one too.
    void Push(Transform* marker) { items_.emplace_back(marker); }
    /// Takes the top marker. An empty stack gives none, with a warning: the level has fewer markers of
    /// this kind than characters who take one.
    Transform* Pop();
    /// The top marker without taking it; none when the stack is empty.
    Transform* Peek() const { return items_.empty() ? nullptr : items_.back().get(); }
    int Count() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    void Clear() { items_.clear(); }

    const std::string name; ///< for the log

private:
    std::vector<Ref<Transform>> items_; ///< bottom first
};

} // namespace hp
