/*
 * Connects the button on its own object to the virtual Clicked, which derived classes fill in.
 */
#include "ui/PanelButton.h"

#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/ui/Widgets.h"

#include <string>

namespace hp {

void PanelButton::Start() {
    Button* button = GetComponent<Button>();
    if (!button) {
        Log::Warning(std::string(TypeName()) + " on \"" + gameObject().name +
                     "\" has no button to listen to");
        return;
    }
    // The lambda holds a bare this, which is why OnDestroy has to remove it; without a button,
    // button_ stays empty and nothing is removed.
    clickListener_ = button->onClick.AddListener([this] { Clicked(); });
    button_ = button;
}

void PanelButton::OnDestroy() {
    // The button may outlive this component; its listener must not.
    if (Button* button = button_.get()) button->onClick.RemoveListener(clickListener_);
}

} // namespace hp
