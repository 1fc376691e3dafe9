#include "core/ObjectPool.h"

#include "platform/app/Log.h"
#include "platform/object/GameObject.h"

#include <algorithm>

namespace hp {

HP_REGISTER(ObjectPool) {
    type.Field("templates", &ObjectPool::templates);
    type.Method("PoolObject", &ObjectPool::PoolObject);
}

GameObject* ObjectPool::GetObjectFromPool(const std::string& objectName) {
    // An instance destroyed while parked can never be handed out again.
    std::erase_if(_pooledObjects, [](const Ref<GameObject>& parked) { return !parked; });

    // 1. A parked instance of that name, the one parked first.
    auto parked = std::find_if(_pooledObjects.begin(), _pooledObjects.end(),
                               [&](const Ref<GameObject>& o) { return o->name == objectName; });
    if (parked != _pooledObjects.end()) {
        GameObject* object = parked->get();
        _pooledObjects.erase(parked);
        object->SetActive(true);
        return object;
    }

    // 2. The template of that name.
    auto source = std::find_if(templates.begin(), templates.end(),
                               [&](const Template& t) { return t.name == objectName; });
    if (source == templates.end()) {
        Log::Warning("ObjectPool: there is no pooled object or template named \"" + objectName + "\"");
        return nullptr;
    }

    // 3. A new instance under the pool, named so that it is found once parked; it keeps the template's
    // active state.
    GameObject* object = source->Instantiate(Vector3(0.f), math::Identity, &transform());
    if (!object) return nullptr; // the template reported why
    object->name = objectName;
    object->transform().SetLocalPosition(Vector3(0.f));
    return object;
}

void ObjectPool::PoolObject(GameObject* obj) {
    if (!obj) return;
    obj->SetActive(false);
    // Parked twice, one instance would be handed to two users.
    if (std::find(_pooledObjects.begin(), _pooledObjects.end(), Ref<GameObject>(obj)) != _pooledObjects.end())
        return;
    _pooledObjects.emplace_back(obj);
}

} // namespace hp
