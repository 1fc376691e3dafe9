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
//
// LevelValueEvent<T> is the same for an event that carries a value (a slider's float, a toggle's bool, a
// drop-down's int). A binding without "arg" whose method takes that kind of value gets the value raised:
//
//   "onValueChanged": [ { "target": {"ref": "Settings"}, "method": "SetMasterVolume" } ]
//
// A binding with "arg", or to a method without parameter, is called as in a LevelEvent.

#include "platform/content/Registry.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace hp {

class LevelEvent {
public:
    struct Binding {
        Ref<Object> target; ///< the component called (or the game object, for its own methods)
        std::string method;
        MethodArg arg;
        std::function<void(Object&, const MethodArg&)> call;
        bool takesValue = false; ///< gets the value the event raises instead of `arg`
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

namespace detail {
/// Reads a list of bindings into `out`; `valueKind` is the kind of value the event raises (None for a
/// LevelEvent), `valueName` what content calls it in messages ("the slider's value").
void ReadBindings(const Json& json, std::vector<LevelEvent::Binding>& out, FieldReader& reader,
                  MethodArgKind valueKind, const char* valueName);
/// The binding of a registered method from code; false (with a warning) as LevelEvent::AddBinding.
bool MakeBinding(Component& target, std::string_view method, MethodArg arg, bool takesValue,
                 MethodArgKind valueKind, LevelEvent::Binding& out);
void CallBindings(const std::vector<LevelEvent::Binding>& bindings, const MethodArg* value);

template <class T> constexpr const char* ValueName() {
    if constexpr (std::is_same_v<T, float>) return "the widget's number";
    else if constexpr (std::is_same_v<T, int>) return "the widget's whole number";
    else if constexpr (std::is_same_v<T, bool>) return "the widget's true or false";
    else return "the event's value";
}
} // namespace detail

/// A level event that carries a value of type T (float, int, bool or std::string) to the methods bound
/// to take it, and to its run-time listeners.
template <class T> class LevelValueEvent {
public:
    using Listener = std::function<void(T)>;
    static constexpr MethodArgKind kValueKind = detail::ArgKindOf<T>();

    /// Binds a registered method of `target` from code with a constant argument (or none).
    bool AddBinding(Component& target, std::string_view method, MethodArg arg = {}) {
        LevelEvent::Binding b;
        if (!detail::MakeBinding(target, method, std::move(arg), false, kValueKind, b)) return false;
        bindings_.push_back(std::move(b));
        return true;
    }
    /// Binds a registered method of `target` that takes the raised value.
    bool AddValueBinding(Component& target, std::string_view method) {
        LevelEvent::Binding b;
        if (!detail::MakeBinding(target, method, {}, true, kValueKind, b)) return false;
        bindings_.push_back(std::move(b));
        return true;
    }
    void ClearBindings() { bindings_.clear(); }
    const std::vector<LevelEvent::Binding>& bindings() const { return bindings_; }

    /// Adds a run-time listener; the id removes it again.
    int AddListener(Listener listener) {
        const int id = nextId_++;
        listeners_.push_back({id, std::make_shared<Listener>(std::move(listener))});
        return id;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    /// Removes the run-time listeners; the content bindings stay.
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }

    void Invoke(T value) {
        // Snapshots, as LevelEvent: what the calls change takes effect from the next Invoke.
        const MethodArg arg{value};
        detail::CallBindings(bindings_, &arg);
        const std::vector<Entry> listeners = listeners_;
        for (const Entry& e : listeners)
            if (*e.call) (*e.call)(value);
    }

private:
    friend struct FieldCodec<LevelValueEvent<T>>;
    struct Entry {
        int id;
        std::shared_ptr<Listener> call;
    };
    std::vector<LevelEvent::Binding> bindings_;
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};

template <class T> struct FieldCodec<LevelValueEvent<T>> {
    static void Read(const Json& json, LevelValueEvent<T>& out, FieldReader& reader) {
        detail::ReadBindings(json, out.bindings_, reader, LevelValueEvent<T>::kValueKind, detail::ValueName<T>());
    }
};

} // namespace hp
