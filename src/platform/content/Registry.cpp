/*
 * Keeps one process-wide set of component type descriptions, found by name or by C++ type. Static
 * registrars add entries through Add during start-up, then fill in the returned TypeInfo. Later
 * lookups walk from a type to its registered bases to find fields and methods.
 */
#include "platform/content/Registry.h"

#include "platform/app/Log.h"

#include <algorithm>
#include <map>

namespace hp {
namespace {
struct Tables {
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::map<std::string, TypeInfo*, std::less<>> byName;
    std::map<std::type_index, TypeInfo*> byType;
};
// Built on first call, so registrars in other source files can use the tables whatever the order
// of static initialisation.
Tables& T() {
    static Tables tables;
    return tables;
}
} // namespace

TypeInfo& Registry::Add(std::string name, std::type_index type) {
    Tables& t = T();
    if (auto it = t.byName.find(name); it != t.byName.end()) {
        Log::Warning("component type \"" + name + "\" is registered twice; the first registration stays");
        return *it->second;
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = type;
    // Taken before the move empties info; the heap address stays valid as the vector grows, so
    // both maps and callers may keep it.
    TypeInfo* raw = info.get();
    t.types.push_back(std::move(info));
    t.byName.emplace(raw->name, raw);
    t.byType.emplace(type, raw);
    return *raw;
}

const TypeInfo* Registry::Find(std::string_view name) {
    auto it = T().byName.find(name);
    return it == T().byName.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) {
    auto it = T().byType.find(type);
    return it == T().byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::All() {
    std::vector<const TypeInfo*> out;
    for (const auto& t : T().types) out.push_back(t.get());
    return out;
}

namespace {
std::map<NamedKind, Registry::NamedCheck>& NamedChecks() {
    static std::map<NamedKind, Registry::NamedCheck> checks;
    return checks;
}
} // namespace

void Registry::SetNamedCheck(NamedKind kind, NamedCheck check) { NamedChecks()[kind] = std::move(check); }

const Registry::NamedCheck* Registry::FindNamedCheck(NamedKind kind) {
    auto it = NamedChecks().find(kind);
    // A kind set to an empty function counts as having no check.
    return it == NamedChecks().end() || !it->second ? nullptr : &it->second;
}

// Looked up on each call, so a base may register after its derived type; an unregistered base
// gives null and ends the walk.
const TypeInfo* TypeInfo::Base() const { return base == typeid(void) ? nullptr : Registry::Find(base); }

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    // Starts at the most derived type, so its field hides a base field of the same name.
    for (const TypeInfo* t = this; t; t = t->Base())
        for (const auto& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    for (const TypeInfo* t = this; t; t = t->Base())
        for (const auto& m : t->methods)
            if (m.name == methodName) return &m;
    return nullptr;
}

} // namespace hp
