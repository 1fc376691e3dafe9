#include "ui/PanelManager.h"

#include "platform/app/Log.h"
#include "platform/object/GameObject.h"

#include <algorithm>

namespace hp {

HP_ENUM(PanelShowBehaviour, {"KEEP_PREVIOUS", 0}, {"HIDE_PREVIOUS", 1});

HP_REGISTER(PanelManager) { type.Method("HideLastPanel", &PanelManager::HideLastPanel); }

void PanelManager::Start() { _objectPool = ObjectPool::Instance(); }

std::string PanelManager::TopPanelId() const {
    return _panelInstanceModels.empty() ? std::string() : _panelInstanceModels.back().PanelId;
}

bool PanelManager::IsOnStack(const std::string& panelId) const {
    return std::any_of(_panelInstanceModels.begin(), _panelInstanceModels.end(),
                       [&](const PanelInstanceModel& model) { return model.PanelId == panelId; });
}

void PanelManager::ShowPanel(const std::string& panelId, PanelShowBehaviour behaviour) {
    // A panel asked for before this manager's first frame still finds the pool.
    if (!_objectPool) _objectPool = ObjectPool::Instance();

    // 1. A parked instance, or a new one from the template.
    GameObject* instance = _objectPool ? _objectPool->GetObjectFromPool(panelId) : nullptr;
    // 2. No such panel: the stack and the screen stay as they are.
    if (!instance) {
        Log::Warning("Trying to use panelId = " + panelId + ", but this is not found in the ObjectPool");
        return;
    }
    // 3. Cover the top panel; it stays on the stack.
    if (behaviour == PanelShowBehaviour::HIDE_PREVIOUS && !_panelInstanceModels.empty())
        if (GameObject* top = _panelInstanceModels.back().PanelInstance.get()) top->SetActive(false);
    // 4. Push.
    _panelInstanceModels.push_back({panelId, Ref<GameObject>(instance)});
}

void PanelManager::HideLastPanel() {
    // 1. Nothing on show.
    if (_panelInstanceModels.empty()) return;
    // 2. Park the top panel for the next request of its id.
    PanelInstanceModel last = std::move(_panelInstanceModels.back());
    _panelInstanceModels.pop_back();
    if (GameObject* instance = last.PanelInstance.get()) {
        if (ObjectPool* pool = _objectPool.get())
            pool->PoolObject(instance);
        else
            instance->SetActive(false); // the pool went with its scene; the panel still leaves the screen
    }
    // 3. Uncover the new top panel if it was hidden.
    if (!_panelInstanceModels.empty())
        if (GameObject* top = _panelInstanceModels.back().PanelInstance.get(); top && !top->activeSelf())
            top->SetActive(true);
}

} // namespace hp
