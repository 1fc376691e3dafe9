#pragma once
// ObjectPool: named instances made on demand from a list of templates and parked when no longer
// needed. The panel manager keeps its panels here. Instances are made lazily and never destroyed.

#include "core/Singleton.h"
#include "platform/content/Registry.h"
#include "platform/content/Template.h"

#include <string>
#include <vector>

namespace hp {

class GameObject;

class ObjectPool : public Singleton<ObjectPool> {
    HP_COMPONENT(ObjectPool)
public:
    /// What this pool can instantiate, looked up by template name; set in the level.
    std::vector<Template> templates;

    /// The instance parked first under `objectName`, activated; else a new instance of the template of
    /// that name, named `objectName`; else null, with a warning.
    GameObject* GetObjectFromPool(const std::string& objectName);
    /// Deactivates `obj` and parks it for GetObjectFromPool.
    void PoolObject(GameObject* obj);

private:
    std::vector<Ref<GameObject>> _pooledObjects; ///< inactive, in the order they were parked
};

} // namespace hp
