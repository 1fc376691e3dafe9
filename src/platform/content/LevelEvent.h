#pragma once
// LevelEvent: an event whose listeners are partly bound in content (a button's click, an action
// trigger's start, a door's opening) and partly added at run time, like the events of common engines.
//
// In content, a list of bindings, each a target object, an optional component type, a method of that
// type's registered method table and a constant argument when the method takes one:
//
//   "onClick": [
//     { "target": {"ref": "Canvas/PanelManager"}, "method": "ShowPanel", "arg": "VictoryPanel" },
//     { "target": {"ref": "Canvas/Shop"}, "component": "GameObject", "method": "SetActive", "arg": false } ]
//
// Without "component", the first component of the target that has the method is called; "GameObject"
// names the object's own methods (SetActive). The argument is written as the method's parameter is
// typed: true/false, a whole number (or an enum value's name), a number, a text, or {"ref": path} / null
// for a game object or component. An unknown method, or an argument of the wrong kind, is a content error.
//
// Invoke() calls the bound methods in order, then the run-time listeners in the order they were added.
// A binding whose target has been destroyed is skipped. Listeners added or removed during Invoke take
// part from the next Invoke on.

#include "platform/content/Registry.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hp {

class LevelEvent {
public:
    struct Binding {
        Ref<Object> target; ///< the component called (or the game object, for its own methods)
        std::string method;
        MethodArg arg;
        std::function<void(Object&, const MethodArg&)> call;
    };

    /// Binds a registered method of `target` from code. False (with a warning) when the component's type
    /// has no such method or `arg` is not of the kind the method takes.
    bool AddBinding(Component& target, std::string_view method, MethodArg arg = {});
    void ClearBindings() { bindings_.clear(); }
    const std::vector<Binding>& bindings() const { return bindings_; }

    /// Adds a run-time listener; the id removes it again.
    int AddListener(std::function<void()> listener);
    void RemoveListener(int id);
    /// Removes the run-time listeners; the content bindings stay.
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }

    void Invoke();

private:
    friend struct FieldCodec<LevelEvent>;
    struct Listener {
        int id;
        std::shared_ptr<std::function<void()>> call;
    };
    std::vector<Binding> bindings_;
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

template <> struct FieldCodec<LevelEvent> {
    static void Read(const Json& json, LevelEvent& out, FieldReader& reader);
};

} // namespace hp
