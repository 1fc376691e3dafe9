/*
 * Schedules DisableModel by its registered name; the two seconds outlast the one second that
 * CharacterPreview waits before dressing its model.
 */
#include "appearance/DisableShopModelOnStart.h"

#include "platform/object/GameObject.h"

namespace hp {

HP_REGISTER(DisableShopModelOnStart) { type.Method("DisableModel", &DisableShopModelOnStart::DisableModel); }

void DisableShopModelOnStart::Start() { Invoke("DisableModel", 2.f); }

void DisableShopModelOnStart::DisableModel() { gameObject().SetActive(false); }

} // namespace hp
