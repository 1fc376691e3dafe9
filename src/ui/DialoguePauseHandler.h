#pragma once
// DialoguePauseHandler: while a conversation runs, the school-day clock stands still and the controls
// are out of the way: the heads-up display and the action buttons are switched off and the movement
// stick's images are hidden (the stick itself stays active). The conversation system outlives the level,
// so the handlers registered with it on enable are removed again on disable.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

#include <vector>

namespace hp {

class Image;
class TimeManager;

class DialoguePauseHandler : public Component {
    HP_COMPONENT(DialoguePauseHandler)
public:
    Ref<GameObject> analogButton;  ///< the on-screen movement stick
    Ref<GameObject> canvasDisplay; ///< the heads-up display
    Ref<GameObject> buttons;       ///< the action buttons
    Ref<TimeManager> timeManager;  ///< found at creation
    std::vector<Ref<Image>> images; ///< every image under analogButton, collected at creation

    void OnConversationStarted();
    void OnConversationEnded();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Show(bool shown);

    int startedListener_ = 0, endedListener_ = 0;
};

} // namespace hp
