#pragma once
// PanelManager: the scene's stack of panels (victory, game over, fades, pause...). Panels are asked for by
// id, the name of their template in the scene's ObjectPool; hiding always takes the top panel off, parks
// it in the pool and uncovers the panel below.
//
//   PanelManager::Instance()->ShowPanel("VictoryPanel", PanelShowBehaviour::HIDE_PREVIOUS);
//
// A panel's components see an enable each time it is shown or uncovered and a disable each time it is
// hidden or covered; the fades start from that.

#include "core/ObjectPool.h"
#include "core/Singleton.h"
#include "platform/content/Registry.h"
#include "ui/PanelInstanceModel.h"
#include "ui/PanelShowBehaviour.h"

#include <string>
#include <vector>

namespace hp {

class PanelManager : public StaticSingleton<PanelManager> {
    HP_COMPONENT(PanelManager)
public:
    void ShowPanel(const std::string& panelId, PanelShowBehaviour behaviour);
    /// Nothing happens when no panel is showing.
    void HideLastPanel();
    bool AnyPanelShowing() const { return !_panelInstanceModels.empty(); }
    int GetAmountPanelsInQueue() const { return static_cast<int>(_panelInstanceModels.size()); }
    /// The id of the panel on top; empty when none is showing.
    std::string TopPanelId() const;
    /// Whether a panel of that id is on the stack, on top or covered.
    bool IsOnStack(const std::string& panelId) const;

    /// Takes the scene's pool.
    void Start() override;

private:
    std::vector<PanelInstanceModel> _panelInstanceModels; ///< the stack, bottom first
    Ref<ObjectPool> _objectPool;
};

} // namespace hp
