/*
 * Turns lists of bindings in content into calls on live objects, and raises them together with
 * listeners added from code. Reading has two stages: the shape of a binding is checked while its
 * field is read, then a deferred function finds target, method and argument once the scene exists.
 * Until the reader's ResolveAll has run, the list that was read is therefore empty. Bindings made
 * from code go through MakeBinding instead, which finds the method at once. In both cases the
 * argument's kind is settled before a binding is stored, so raising the event makes no kind check
 * of its own.
 */
#include "platform/content/LevelEvent.h"

#include "platform/app/Log.h"
#include "platform/object/GameObject.h"

#include <climits>

namespace hp {

namespace {

// The texts complete the sentence "Type.Method takes ...", in warnings from code as well as in
// content errors. A new kind needs a text here, or messages show "?".
const char* KindName(MethodArgKind kind) {
    switch (kind) {
    case MethodArgKind::None:
        return "no argument";
    case MethodArgKind::Bool:
        return "true or false";
    case MethodArgKind::Int:
        return "a whole number";
    case MethodArgKind::Float:
        return "a number";
    case MethodArgKind::String:
        return "a text";
    case MethodArgKind::Object:
        return "a reference {\"ref\": \"path\"} or null";
    }
    return "?";
}

// The kind must match exactly, with no conversion: an int 1 is refused for a method that takes a
// float. A null reference still matches Object, because the variant then holds an empty
// Ref<Object>.
bool ArgMatches(const MethodArg& arg, MethodArgKind kind) {
    switch (kind) {
    case MethodArgKind::None:
        return std::holds_alternative<std::monostate>(arg.value);
    case MethodArgKind::Bool:
        return std::holds_alternative<bool>(arg.value);
    case MethodArgKind::Int:
        return std::holds_alternative<int>(arg.value);
    case MethodArgKind::Float:
        return std::holds_alternative<float>(arg.value);
    case MethodArgKind::String:
        return std::holds_alternative<std::string>(arg.value);
    case MethodArgKind::Object:
        return std::holds_alternative<Ref<Object>>(arg.value);
    }
    return false;
}

// The call keeps the MethodInfo pointer, so the registry's entry must outlive the binding. The
// cast to Component is unchecked: the target has to be a component whose type has this method,
// which callers ensure by looking the method up on the target's own type.
std::function<void(Object&, const MethodArg&)> CallOf(const MethodInfo* method) {
    return [method](Object& target, const MethodArg& arg) {
        method->call(static_cast<Component&>(target), arg);
    };
}

/// The methods of GameObject itself that content may bind.
struct ObjectMethod {
    const char* name;
    MethodArgKind arg;
    void (*call)(GameObject&, const MethodArg&);
};
// These calls take a GameObject, while CallOf casts to Component, so they need a table of their
// own. The error text in ReadBindings spells out SetActive by hand; a method added here has to be
// added there too.
const ObjectMethod kObjectMethods[] = {
    {"SetActive", MethodArgKind::Bool,
     [](GameObject& go, const MethodArg& arg) { go.SetActive(detail::ArgFrom<bool>(arg)); }},
};
const ObjectMethod* FindObjectMethod(std::string_view name) {
    for (const auto& m : kObjectMethods)
        if (name == m.name) return &m;
    return nullptr;
}

// Lists the type's own methods first, then those of its bases. A name registered on both levels
// appears twice.
std::string MethodList(const TypeInfo& type) {
    std::string out;
    for (const TypeInfo* t = &type; t; t = t->Base())
        for (const auto& m : t->methods)
            out += (out.empty() ? "" : ", ") + m.name;
    return out.empty() ? "none" : out;
}

// Compares TypeInfo pointers, walking from the type towards its bases. A null type gives false, so
// a component without registration is passed over in a search.
bool IsA(const TypeInfo* type, const TypeInfo* wanted) {
    for (; type; type = type->Base())
        if (type == wanted) return true;
    return false;
}

} // namespace

// --- run time ---

bool LevelEvent::AddBinding(Component& target, std::string_view method, MethodArg arg) {
    Binding b;
    // With takesValue false the value kind is not looked at, so None is just a filler. A failed
    // binding leaves the list as it was.
    if (!detail::MakeBinding(target, method, std::move(arg), false, MethodArgKind::None, b)) return false;
    bindings_.push_back(std::move(b));
    return true;
}

bool detail::MakeBinding(Component& target, std::string_view method, MethodArg arg, bool takesValue,
                         MethodArgKind valueKind, LevelEvent::Binding& out) {
    const TypeInfo* type = Registry::Find(target);
    // An unregistered component type gives null here and ends in the same warning as an unknown
    // method.
    const MethodInfo* info = type ? type->FindMethod(method) : nullptr;
    if (!info) {
        Log::Warning("LevelEvent: " + std::string(target.TypeName()) + " has no registered method \"" +
                     std::string(method) + "\"");
        return false;
    }
    // A binding that takes the raised value needs equal kinds, and None is excluded because two
    // equal Nones would leave nothing to pass. Otherwise the constant is checked: for a method
    // taking an int, MethodArg holding 3 passes and one holding 3.0f fails.
    if (takesValue ? info->arg != valueKind || valueKind == MethodArgKind::None : !ArgMatches(arg, info->arg)) {
        Log::Warning("LevelEvent: " + std::string(target.TypeName()) + "." + info->name + " takes " +
                     KindName(info->arg));
        return false;
    }
    out = {Ref<Object>(&target), info->name, std::move(arg), CallOf(info), takesValue};
    return true;
}

void detail::CallBindings(const std::vector<LevelEvent::Binding>& bindings, const MethodArg* value) {
    // A snapshot: what the calls change takes effect from the next Invoke.
    const std::vector<LevelEvent::Binding> snapshot = bindings;
    // The target is looked up just before its own call, so one destroyed by an earlier call of the
    // same round is skipped. Without a raised value the stored argument is used.
    for (const LevelEvent::Binding& b : snapshot)
        if (Object* target = b.target.get()) b.call(*target, b.takesValue && value ? *value : b.arg);
}

int LevelEvent::AddListener(std::function<void()> listener) {
    // Ids count up from 1 and a removed one is not handed out again, so an old id cannot remove a
    // newer listener.
    const int id = nextId_++;
    // Shared ownership keeps the function alive in Invoke's copy of the list while it runs, even
    // if it removes itself.
    listeners_.push_back({id, std::make_shared<std::function<void()>>(std::move(listener))});
    return id;
}

// An unknown id does nothing. A listener removed by another listener can still be called in the
// round under way, so what it captured must live until that Invoke returns.
void LevelEvent::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void LevelEvent::Invoke() {
    // Snapshots: what the calls change takes effect from the next Invoke.
    detail::CallBindings(bindings_, nullptr);
    const std::vector<Listener> listeners = listeners_;
    // An empty std::function may have been added; calling it would throw, so it is passed over.
    for (const Listener& l : listeners)
        if (*l.call) (*l.call)();
}

// --- content ---

void FieldCodec<LevelEvent>::Read(const Json& json, LevelEvent& out, FieldReader& reader) {
    // With kind None no binding can ask for the event's value, and valueName is used just in
    // messages about that value, so it may be null.
    detail::ReadBindings(json, out.bindings_, reader, MethodArgKind::None, nullptr);
}

void detail::ReadBindings(const Json& json, std::vector<LevelEvent::Binding>& out, FieldReader& reader,
                          MethodArgKind valueKind, const char* valueName) {
    // Cleared before the null check, so that null in content means no bindings rather than keeping
    // earlier ones.
    out.clear();
    if (json.is_null()) return;
    if (!json.is_array())
        reader.Fail(
            "expected a list of bindings [{\"target\": {\"ref\": \"path\"}, \"method\": \"Name\"}, ...]");
    for (std::size_t i = 0; i < json.size(); ++i) {
        const Json& b = json[i];
        const std::string where = "binding [" + std::to_string(i) + "]: ";
        if (!b.is_object())
            reader.Fail(where + "expected {\"target\": {\"ref\": \"path\"}, \"method\": \"Name\"}");
        // A misspelt "arg" would otherwise go unnoticed until the method lacked its argument.
        for (const auto& [key, value] : b.items())
            if (key != "target" && key != "component" && key != "method" && key != "arg")
                reader.Fail(where + "unknown key \"" + key +
                            "\" (a binding has target, component, method, arg)");
        // The order of these tests matters: reading a missing key of a const Json with [] is
        // undefined, so contains comes first.
        if (!b.contains("target") || !b["target"].is_object() || b["target"].size() != 1 ||
            !b["target"].contains("ref") || !b["target"]["ref"].is_string())
            reader.Fail(where + "expected \"target\": {\"ref\": \"path/of/object\"}");
        if (!b.contains("method") || !b["method"].is_string() || b["method"].get<std::string>().empty())
            reader.Fail(where + "expected \"method\": \"MethodName\"");
        std::string component;
        if (b.contains("component")) {
            if (!b["component"].is_string()) reader.Fail(where + "expected \"component\": \"TypeName\"");
            component = b["component"].get<std::string>();
            // "GameObject" names the target itself and is let through without a registry lookup.
            if (component != "GameObject" && !Registry::Find(component))
                reader.Fail(where + "unknown component type \"" + component + "\"");
        }
        const std::string path = b["target"]["ref"].get<std::string>();
        const std::string method = b["method"].get<std::string>();
        // Kept apart from the value, because a missing "arg" and "arg": null both give a null
        // Json. The first may mean the raised value, the second is a null reference.
        const bool hasArg = b.contains("arg");
        const Json arg = hasArg ? b["arg"] : Json();

        // The texts and the Json are copied, but the list is captured by reference and must stay
        // at its address until the reader resolves. valueName is a bare pointer and has to live as
        // long.
        reader.Defer([&out, where, path, method, component, hasArg, arg, valueKind,
                      valueName](ReferenceResolver& resolver, const FieldReader& r) {
            std::string problem;
            GameObject* go = resolver.ResolveObject(path, problem);
            if (!go) r.Fail(where + "target \"" + path + "\", which " + problem);

            // The callee.
            Object* target = nullptr;
            MethodArgKind kind = MethodArgKind::None;
            std::type_index argEnum = typeid(void);
            std::function<Object*(GameObject&)> pickObject;
            std::function<void(Object&, const MethodArg&)> call;
            std::string calleeName;
            // When set, the callee is the game object itself, and the block after the three
            // branches fills in target, kind and call.
            const ObjectMethod* objectMethod = nullptr;
            if (component == "GameObject") {
                objectMethod = FindObjectMethod(method);
                if (!objectMethod)
                    r.Fail(where + "GameObject has no method \"" + method +
                           "\" that content may bind (SetActive)");
            } else if (!component.empty()) {
                const TypeInfo* wanted = Registry::Find(component);
                Component* found = nullptr;
                // Takes the first component of the wanted type or a type derived from it. A second
                // such component is not tried, even if the first lacks the method.
                for (const auto& c : go->components())
                    if (IsA(Registry::Find(*c), wanted)) {
                        found = c.get();
                        break;
                    }
                if (!found) r.Fail(where + "object \"" + path + "\" has no " + component + " component");
                // The method is looked up on the component's actual type, so naming a base type
                // still reaches a method registered on the derived one.
                const TypeInfo* type = Registry::Find(*found);
                const MethodInfo* info = type->FindMethod(method);
                if (!info)
                    r.Fail(where + component + " has no method \"" + method +
                           "\" (its methods: " + MethodList(*type) + ")");
                target = found;
                kind = info->arg;
                argEnum = info->argEnum;
                pickObject = info->pickObject;
                call = CallOf(info);
                calleeName = type->name + "." + info->name;
            } else {
                for (const auto& c : go->components()) {
                    const TypeInfo* type = Registry::Find(*c);
                    const MethodInfo* info = type ? type->FindMethod(method) : nullptr;
                    if (!info) continue;
                    target = c.get();
                    kind = info->arg;
                    argEnum = info->argEnum;
                    pickObject = info->pickObject;
                    call = CallOf(info);
                    calleeName = type->name + "." + info->name;
                    break;
                }
                // The object's own methods come last: a component with a registered SetActive
                // hides the one of GameObject.
                if (!target) {
                    objectMethod = FindObjectMethod(method);
                    if (!objectMethod)
                        r.Fail(where + "no component of \"" + path + "\" has a method \"" + method + "\"");
                }
            }
            if (objectMethod) {
                target = go;
                kind = objectMethod->arg;
                auto fn = objectMethod->call;
                call = [fn](Object& o, const MethodArg& a) { fn(static_cast<GameObject&>(o), a); };
                calleeName = std::string("GameObject.") + objectMethod->name;
            }

            // The constant argument.
            MethodArg value;
            // For an event raising a float, a method taking a float gets the raised value when
            // "arg" is missing and the constant when "arg" is 0.5. A method taking an int must
            // have "arg".
            bool takesValue = false;
            const std::string needs = where + calleeName + " takes " + KindName(kind);
            if (kind == MethodArgKind::None) {
                if (hasArg && !arg.is_null()) r.Fail(needs + ", but \"arg\" is given");
            } else if (!hasArg && valueKind != MethodArgKind::None && kind == valueKind) {
                takesValue = true; // the event's own value
            } else if (!hasArg) {
                if (valueKind != MethodArgKind::None)
                    r.Fail(needs + ": add \"arg\", or bind a method that takes " + valueName + " (" +
                           KindName(valueKind) + ")");
                r.Fail(needs + ": add \"arg\"");
            } else {
                switch (kind) {
                case MethodArgKind::Bool:
                    if (!arg.is_boolean()) r.Fail(needs);
                    value.value = arg.get<bool>();
                    break;
                case MethodArgKind::Int:
                    // Enum parameters travel as int: with {"KEEP_PREVIOUS", 0} registered, the
                    // text "KEEP_PREVIOUS" stores 0. The type void marks a parameter that is no
                    // enum.
                    if (arg.is_string() && argEnum != typeid(void)) {
                        int v = 0;
                        if (!EnumNames::Parse(argEnum, arg.get<std::string>(), v))
                            r.Fail(where + "unknown value \"" + arg.get<std::string>() + "\" for " +
                                   calleeName + ", expected one of: " + EnumNames::ValuesOf(argEnum));
                        value.value = v;
                    } else {
                        if (!arg.is_number_integer())
                            r.Fail(needs + (argEnum != typeid(void) ? " (or a value's name)" : ""));
                        // Read wide first, so that 3000000000 is refused instead of being cut to
                        // fit an int.
                        const auto v = arg.get<long long>();
                        if (v < INT_MIN || v > INT_MAX) r.Fail(where + "number out of range");
                        value.value = static_cast<int>(v);
                    }
                    break;
                case MethodArgKind::Float:
                    if (!arg.is_number()) r.Fail(needs);
                    value.value = arg.get<float>();
                    break;
                case MethodArgKind::String:
                    if (!arg.is_string()) r.Fail(needs);
                    value.value = arg.get<std::string>();
                    break;
                case MethodArgKind::Object:
                    if (arg.is_null()) {
                        value.value = Ref<Object>();
                    } else {
                        if (!arg.is_object() || arg.size() != 1 || !arg.contains("ref") ||
                            !arg["ref"].is_string())
                            r.Fail(needs);
                        const std::string argPath = arg["ref"].get<std::string>();
                        GameObject* argObject = resolver.ResolveObject(argPath, problem);
                        if (!argObject) r.Fail(where + "argument \"" + argPath + "\", which " + problem);
                        // The method's parameter may be a component type; pickObject then finds
                        // that component on the named object. Without it the game object itself is
                        // passed.
                        Object* picked = pickObject ? pickObject(*argObject) : argObject;
                        if (!picked)
                            r.Fail(where + "argument \"" + argPath + "\" has no component of the type " +
                                   calleeName + " takes");
                        value.value = Ref<Object>(picked);
                    }
                    break;
                case MethodArgKind::None:
                    break;
                }
            }
            // Deferred functions run in the order they were added, so the bindings keep the order
            // of the content list.
            out.push_back({Ref<Object>(target), method, std::move(value), std::move(call), takesValue});
        });
    }
}

} // namespace hp
