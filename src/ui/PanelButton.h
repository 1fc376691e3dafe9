#pragma once
// PanelButton: what ShowPanel and HidePanel share, listening to the button on their own object from their
// first frame on.

#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace hp {

class Button;

class PanelButton : public Component {
public:
    void Start() override;
    void OnDestroy() override;

protected:
    PanelButton() = default;
    virtual void Clicked() = 0;

private:
    Ref<Button> button_;
    int clickListener_ = 0;
};

} // namespace hp
