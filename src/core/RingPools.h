#pragma once
// Ring pools: a fixed number of copies of one template, made on the level's first frame and handed out
// in turn, the oldest first, for ever. A copy is reused after poolSize takes whether or not it is still
// in use. Every take deactivates and re-activates the copy, so its components see a disable and an
// enable and start their life again.
//
//   AcidBarrelPool::Take(position);  AcidBarrelPool::AcidBarrel()   dismemberment with acid
//   BodyBagPool::Take(position);     BodyBagPool::BodyBag()         dismemberment with tools
//   BroomPool::Take()                                               cleaning students and the maid
//   FoodPool::Take()                                                students in the cafeteria
//   DecoyPool::Take(position);       DecoyPool::Decoy()             a radio switched on
//   TrapPool::Take(position);        TrapPool::Trap()               a trap the player sets
//
// Level objects reach the last two through PlaceAt(spot): the next copy where the spot stands.

#include "core/Singleton.h"
#include "platform/content/Registry.h"
#include "platform/content/Template.h"
#include "platform/object/Math.h"

#include <vector>

namespace hp {

class GameObject;

/// The ring shared by the four pools; T names the pool class, whose Instance the static operations use.
template <class T> class RingPool : public StaticSingleton<T> {
public:
    /// Makes the copies, inactive, under the registered pool's object.
    void Start() override;

protected:
    /// The object copied; each pool names its own field.
    virtual const Template& PoolTemplate() const = 0;

    /// The registered pool, or null with a warning.
    static T* Live();
    /// Moves the ring on and returns the copy at the new index (null if there is none).
    GameObject* Advance();
    /// The copy handed out last.
    GameObject* Current() const;
    /// Hands out the next copy at `position`, restarted.
    void TakeAt(const Vector3& position);
    /// Hands out the next copy where it is, restarted.
    GameObject* TakeHere();

    int poolSize = 20;                 ///< number of copies; set in the level
    std::vector<Ref<GameObject>> pool; ///< the copies, made on the first frame
    int currentPoolIndex = 0;          ///< index of the copy handed out last
};

class AcidBarrelPool : public RingPool<AcidBarrelPool> {
    HP_COMPONENT(AcidBarrelPool)
public:
    /// Places the next barrel at `position` (world position, rotation unchanged).
    static void Take(const Vector3& position);
    /// The barrel placed last.
    static GameObject* AcidBarrel();

protected:
    const Template& PoolTemplate() const override { return acidBarrel; }

private:
    Template acidBarrel;
};

class BodyBagPool : public RingPool<BodyBagPool> {
    HP_COMPONENT(BodyBagPool)
public:
    /// Places the next bag at `position` (world position, rotation unchanged).
    static void Take(const Vector3& position);
    /// The bag placed last.
    static GameObject* BodyBag();

protected:
    const Template& PoolTemplate() const override { return bodyBag; }

private:
    Template bodyBag;
};

class BroomPool : public RingPool<BroomPool> {
    HP_COMPONENT(BroomPool)
public:
    Template broom;

    /// The next broom, restarted where it lies.
    static GameObject* Take();

protected:
    const Template& PoolTemplate() const override { return broom; }
};

class FoodPool : public RingPool<FoodPool> {
    HP_COMPONENT(FoodPool)
public:
    Template food;

    /// The next food tray, restarted where it lies.
    static GameObject* Take();

protected:
    const Template& PoolTemplate() const override { return food; }
};

class DecoyPool : public RingPool<DecoyPool> {
    HP_COMPONENT(DecoyPool)
public:
    Template decoy;

    /// Places the next decoy at `position` (world position, rotation unchanged), restarted.
    static void Take(const Vector3& position);
    /// The decoy placed last.
    static GameObject* Decoy();
    /// For level objects: the next decoy where `spot` stands.
    void PlaceAt(GameObject* spot);

protected:
    const Template& PoolTemplate() const override { return decoy; }
};

class TrapPool : public RingPool<TrapPool> {
    HP_COMPONENT(TrapPool)
public:
    Template trap;

    /// Places the next trap at `position` (world position, rotation unchanged), restarted.
    static void Take(const Vector3& position);
    /// The trap placed last.
    static GameObject* Trap();
    /// For level objects: the next trap where `spot` stands.
    void PlaceAt(GameObject* spot);

protected:
    const Template& PoolTemplate() const override { return trap; }
};

} // namespace hp
