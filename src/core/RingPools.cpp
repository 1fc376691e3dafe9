/*
 * Copies one template poolSize times in Start, then recycles those copies in a circle, so a take
 * itself instantiates nothing. The static operations find the registered pool through Live and do
 * nothing, or return null, without one. TakeAt and TakeHere step currentPoolIndex through Advance
 * and restart that copy; Current reads the same index without moving it. Until Start has run the
 * ring is empty and a take yields nothing.
 */
#include "core/RingPools.h"

#include "platform/app/Log.h"
#include "platform/object/GameObject.h"

#include <algorithm>
#include <string>

namespace hp {

HP_REGISTER(AcidBarrelPool) {
    type.Field("acidBarrel", &AcidBarrelPool::acidBarrel);
    type.Field<int>("poolSize", &AcidBarrelPool::poolSize);
}
HP_REGISTER(BodyBagPool) {
    type.Field("bodyBag", &BodyBagPool::bodyBag);
    type.Field<int>("poolSize", &BodyBagPool::poolSize);
}
HP_REGISTER(BroomPool) {
    type.Field("broom", &BroomPool::broom);
    type.Field<int>("poolSize", &BroomPool::poolSize);
}
HP_REGISTER(FoodPool) {
    type.Field("food", &FoodPool::food);
    type.Field<int>("poolSize", &FoodPool::poolSize);
}

HP_REGISTER(DecoyPool) {
    type.Field("decoy", &DecoyPool::decoy);
    type.Field<int>("poolSize", &DecoyPool::poolSize);
    type.Method("PlaceAt", &DecoyPool::PlaceAt);
}
HP_REGISTER(TrapPool) {
    type.Field("trap", &TrapPool::trap);
    type.Field<int>("poolSize", &TrapPool::poolSize);
    type.Method("PlaceAt", &TrapPool::PlaceAt);
}

// --- the ring ---

template <class T> void RingPool<T>::Start() {
    // With two pools of one class alive, both put their copies under the registered one's object,
    // yet each fills its own ring.
    T* registered = T::Instance();
    Transform& parent = registered ? registered->transform() : this->transform();
    // Clamped before the cast, which would turn -1 into a huge count. Slots begin null and stay
    // null where copying fails.
    pool.assign(static_cast<std::size_t>(std::max(0, poolSize)), Ref<GameObject>());
    const Template& source = PoolTemplate();
    if (!source) {
        Log::Warning(std::string(this->TypeName()) + " has no template to copy");
        return;
    }
    for (Ref<GameObject>& slot : pool) {
        GameObject* copy = source.Instantiate(&parent);
        if (!copy) continue; // the template reported why
        copy->SetActive(false);
        slot = copy;
    }
}

template <class T> T* RingPool<T>::Live() {
    T* registered = T::Instance();
    if (!registered) {
        const TypeInfo* info = Registry::Find(typeid(T));
        Log::Warning((info ? info->name : std::string("a ring pool")) +
                     " was asked for a copy, but none is in the scene");
    }
    return registered;
}

// The step comes before the read: with three copies, successive takes use index 1, 2, 0, 1. A null
// slot still uses up its turn, so that take yields nothing and the next one moves on.
template <class T> GameObject* RingPool<T>::Advance() {
    if (pool.empty()) return nullptr; // a pool of size 0 has nothing to hand out
    ++currentPoolIndex;
    if (currentPoolIndex >= static_cast<int>(pool.size())) currentPoolIndex = 0;
    return pool[static_cast<std::size_t>(currentPoolIndex)].get();
}

// Before any take the index is 0, so this gives the inactive copy 0 rather than null.
template <class T> GameObject* RingPool<T>::Current() const {
    if (currentPoolIndex < 0 || currentPoolIndex >= static_cast<int>(pool.size())) return nullptr;
    return pool[static_cast<std::size_t>(currentPoolIndex)].get();
}

template <class T> void RingPool<T>::TakeAt(const Vector3& position) {
    GameObject* copy = Advance();
    if (!copy) return;
    // Moved while inactive, so whatever runs on enable already sees the new position.
    copy->SetActive(false);
    copy->transform().SetPosition(position);
    copy->SetActive(true);
}

template <class T> GameObject* RingPool<T>::TakeHere() {
    GameObject* copy = Advance();
    if (!copy) return nullptr;
    copy->SetActive(false);
    copy->SetActive(true);
    return copy;
}

// The template bodies are defined in this source file, so other files link against these
// instantiations; a new pool class needs its own line.
template class RingPool<AcidBarrelPool>;
template class RingPool<BodyBagPool>;
template class RingPool<BroomPool>;
template class RingPool<FoodPool>;
template class RingPool<DecoyPool>;
template class RingPool<TrapPool>;

// --- the pools ---

void AcidBarrelPool::Take(const Vector3& position) {
    if (AcidBarrelPool* p = Live()) p->TakeAt(position);
}
GameObject* AcidBarrelPool::AcidBarrel() {
    AcidBarrelPool* p = Live();
    return p ? p->Current() : nullptr;
}

void BodyBagPool::Take(const Vector3& position) {
    if (BodyBagPool* p = Live()) p->TakeAt(position);
}
GameObject* BodyBagPool::BodyBag() {
    BodyBagPool* p = Live();
    return p ? p->Current() : nullptr;
}

GameObject* BroomPool::Take() {
    BroomPool* p = Live();
    return p ? p->TakeHere() : nullptr;
}

GameObject* FoodPool::Take() {
    FoodPool* p = Live();
    return p ? p->TakeHere() : nullptr;
}

void DecoyPool::Take(const Vector3& position) {
    if (DecoyPool* p = Live()) p->TakeAt(position);
}
GameObject* DecoyPool::Decoy() {
    DecoyPool* p = Live();
    return p ? p->Current() : nullptr;
}
void DecoyPool::PlaceAt(GameObject* spot) {
    if (!spot) {
        Log::Warning("DecoyPool: no spot to place a decoy at");
        return;
    }
    // Take goes through Live, so the copy comes from the registered pool even when this is another
    // instance.
    Take(spot->transform().position());
}

void TrapPool::Take(const Vector3& position) {
    if (TrapPool* p = Live()) p->TakeAt(position);
}
GameObject* TrapPool::Trap() {
    TrapPool* p = Live();
    return p ? p->Current() : nullptr;
}
void TrapPool::PlaceAt(GameObject* spot) {
    if (!spot) {
        Log::Warning("TrapPool: no spot to place a trap at");
        return;
    }
    Take(spot->transform().position());
}

} // namespace hp
