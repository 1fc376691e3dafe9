#pragma once
// Singleton bases: one globally reachable Instance() per component class T.
//
//   StaticSingleton<T>     the instance created last takes the slot;
//   Singleton<T>           a second live instance destroys its own object and leaves the first registered;
//   PersistentSingleton<T> as Singleton, and the registered instance's object survives scene loads.
//
// Registration happens in Awake (before the first frame). The slot is a Ref, so an instance destroyed
// with its scene reads as none until the next scene's instance is created. At application quit the
// instance clears the slot and destroys its own object.

#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/object/World.h"

namespace hp {

template <class T> class StaticSingleton : public Component {
public:
    /// The registered instance, or null before any was created and after it was destroyed.
    static T* Instance() { return instance_.get(); }

    void Awake() override { instance_ = static_cast<T*>(this); }

    void OnApplicationQuit() override {
        instance_.reset();
        world().Destroy(gameObject());
    }

protected:
    static inline Ref<T> instance_;
};

template <class T> class Singleton : public StaticSingleton<T> {
public:
    void Awake() override {
        if (T* live = StaticSingleton<T>::Instance(); live && live != this) {
            this->world().Destroy(this->gameObject());
            return;
        }
        StaticSingleton<T>::Awake();
    }
};

template <class T> class PersistentSingleton : public Singleton<T> {
public:
    void Awake() override {
        Singleton<T>::Awake();
        // Only the registered copy is kept: a duplicate is on its way out, and moving it would take its
        // whole hierarchy root into the persistent scene with it.
        if (StaticSingleton<T>::Instance() == this) this->world().DontDestroyOnLoad(this->gameObject());
    }
};

} // namespace hp
