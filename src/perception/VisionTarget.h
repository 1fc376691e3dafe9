#pragma once
// VisionTarget: something watchers can see (the player, every murdered character, level objects whose
// template carries one). Every target joins the one shared registry, target_list, when it is created;
// watchers walk that list in order and take the first target they can see, so insertion order is the
// tie-break. The registry lives for the whole run: targets destroyed with an earlier scene stay in it
// (their handles read as empty) and are skipped by whoever walks it. Only the player's target and
// dismembered bodies are ever taken out (PlayerVisionTarget).

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

#include <vector>

namespace hp {

class VisionTarget : public Component {
    HP_COMPONENT(VisionTarget)
public:
    /// A target whose flag is false is never seen; nothing in the game clears it, a template may.
    bool visible = true;

    bool CanBeSeen() const { return visible; }
    /// The registry, in insertion order.
    static std::vector<Ref<VisionTarget>>& GetAll() { return target_list; }

    /// Joins the registry. The player's target overrides this: it joins on its first status check.
    void Awake() override;

protected:
    /// Whether `target` has an entry.
    static bool IsRegistered(const VisionTarget* target);
    /// Takes out the first entry of `target`, if any.
    static void Unregister(const VisionTarget* target);

    static inline std::vector<Ref<VisionTarget>> target_list;
};

} // namespace hp
