#include "player/WeaponManager.h"

#include "persistence/GameData.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/render/Renderers.h"
#include "player/PickUpWeaponEvent.h"

#include <algorithm>
#include <string>

namespace hp {

HP_REGISTER(WeaponManager) {
    type.Field("selectedWeapon", &WeaponManager::selectedWeapon);
    type.Field("weaponList", &WeaponManager::weaponList);
    type.Field("weaponHolder", &WeaponManager::weaponHolder);
    type.Field("weaponHandList", &WeaponManager::weaponHandList);
    type.Method("SetWeaponIndex", &WeaponManager::SetWeaponIndex);
    type.Method("StartEnableWeapon", &WeaponManager::StartEnableWeapon);
}

void WeaponManager::Start() { AttachHolderToHand(); }

void WeaponManager::OnEnable() { PickUpWeaponEvent::WeaponPickedUp.Subscribe(this, &WeaponManager::SetWeaponIndex); }

void WeaponManager::OnDisable() {
    PickUpWeaponEvent::WeaponPickedUp.Unsubscribe(this, &WeaponManager::SetWeaponIndex);
}

void WeaponManager::AttachHolderToHand() {
    // 1. The bones in the order of their names: the costumes' order, whatever order the level lists them in.
    std::stable_sort(weaponHandList.begin(), weaponHandList.end(), [](const Ref<Transform>& a, const Ref<Transform>& b) {
        if (!a || !b) return static_cast<bool>(a) && !b; // missing bones last
        return a->gameObject().name < b->gameObject().name;
    });
    // 2. The worn costume's bone holds the weapons, at its origin and unturned.
    const int costume = GameData::currentCostumeIndex;
    if (!weaponHolder) {
        Log::Warning("WeaponManager: " + gameObject().name + " has no weapon holder");
        return;
    }
    if (costume < 0 || costume >= static_cast<int>(weaponHandList.size()) || !weaponHandList[costume]) {
        Log::Warning("WeaponManager: no hand bone for costume " + std::to_string(costume));
        return;
    }
    weaponHolder->SetParent(weaponHandList[costume].get());
    weaponHolder->SetLocalPosition(Vector3{0.f});
    weaponHolder->SetLocalEulerAngles(Vector3{0.f});
}

void WeaponManager::SetWeaponIndex(int index) {
    // A level whose pick-up point names a weapon the hand does not hold keeps the weapon it had.
    if (index < 0 || index >= static_cast<int>(weaponList.size())) {
        Log::Warning("WeaponManager: no weapon model " + std::to_string(index));
        return;
    }
    selectedWeapon = weaponList[index];
}

void WeaponManager::StartEnableWeapon() { StartCoroutine(EnableWeapon()); }

bool WeaponManager::IsSelected(const GameObject& weapon) const {
    return selectedWeapon && weapon.name == selectedWeapon->name;
}

Task WeaponManager::EnableWeapon() {
    // 1. Every model of the selected weapon shows, and 0.5 s later its effect plays.
    for (std::size_t i = 0; i < weaponList.size(); ++i) {
        GameObject* weapon = weaponList[i].get();
        if (!weapon || !IsSelected(*weapon)) continue;
        weapon->SetActive(true);
        co_await Wait::Seconds(0.5f);
        if (!weaponList[i]) continue;
        if (auto* effect = weaponList[i]->GetComponentInChildren<ParticleSystem>())
            effect->Play();
        else
            Log::Warning("WeaponManager: the weapon " + weaponList[i]->name + " has no effect");
    }
    // 2. shown for 3 s
    co_await Wait::Seconds(3.f);
    // 3. then hidden again
    for (const Ref<GameObject>& weapon : weaponList)
        if (weapon && IsSelected(*weapon)) weapon->SetActive(false);
}

} // namespace hp
