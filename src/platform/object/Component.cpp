/*
 * Passes a component's requests on to its game object, its world and the world's scheduler,
 * keeping only the checks that must come first. Delayed calls and coroutines are handed to the
 * scheduler together with the component they belong to. gameObject_ is dereferenced unchecked, so
 * the component must be attached to an object before these calls are made.
 */
#include "platform/object/Component.h"

#include "platform/app/Log.h"
#include "platform/content/Registry.h"
#include "platform/object/World.h"
#include "platform/time/Scheduler.h"

#include <cxxabi.h>
#include <cstdlib>
#include <map>
#include <memory>
#include <typeindex>

namespace hp {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }

std::string_view Component::TypeName() const {
    if (const TypeInfo* info = Registry::Find(*this)) return info->name;
    // Unregistered (test) components: the demangled C++ name without namespaces, kept per type.
    static std::map<std::type_index, std::string> names;
    // typeid sees the dynamic type, so each derived class gets its own entry. Map nodes don't
    // move, so a view returned earlier stays valid as more types are added.
    auto [it, inserted] = names.try_emplace(typeid(*this));
    if (inserted) {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> demangled(
            abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status), std::free);
        std::string name = status == 0 && demangled ? demangled.get() : typeid(*this).name();
        if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
        it->second = std::move(name);
    }
    return it->second;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The new flag is already stored; on an inactive object or before Awake nothing more happens
    // here, and the world isn't called.
    if (!gameObject_->activeInHierarchy() || !(flags_ & kAwoken)) return;
    if (enabled)
        world().EnableComponent(*this);
    else
        world().DisableComponent(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

Coroutine Component::StartCoroutine(Task task) {
    if (!gameObject_->activeInHierarchy()) {
        Log::Warning("Coroutine couldn't be started because the game object '" + gameObject_->name +
                     "' is inactive!");
        // The task was taken by value, so it ends here unstarted and the caller gets a default
        // Coroutine.
        return {};
    }
    return world().scheduler().Start(*this, std::move(task));
}

void Component::StopCoroutine(const Coroutine& coroutine) { world().scheduler().Stop(coroutine); }
void Component::StopAllCoroutines() { world().scheduler().StopAll(*this); }

void Component::Invoke(std::string_view method, float delay) { world().scheduler().Invoke(*this, method, delay, -1.f); }

void Component::InvokeRepeating(std::string_view method, float delay, float repeatRate) {
    if (repeatRate <= 0.f) {
        Log::Warning("InvokeRepeating of " + std::string(method) + " needs a repeat rate above 0; called once");
        // -1 is what Invoke passes for a single call, so a rate of 0 still runs the method once
        // after the delay.
        repeatRate = -1.f;
    }
    world().scheduler().Invoke(*this, method, delay, repeatRate);
}

void Component::CancelInvoke() { world().scheduler().CancelInvoke(*this); }
void Component::CancelInvoke(std::string_view method) { world().scheduler().CancelInvoke(*this, method); }
bool Component::IsInvoking(std::string_view method) const { return world().scheduler().IsInvoking(*this, method); }

} // namespace hp
