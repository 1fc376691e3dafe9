/*
 * Ties the start and end of a conversation to the clock's stop flag and the visibility of the
 * controls. Awake gathers the references, OnEnable registers the two listeners, and both handlers
 * end in Show with opposite values.
 */
#include "ui/DialoguePauseHandler.h"

#include "core/TimeManager.h"
#include "platform/app/Log.h"
#include "platform/object/World.h"
#include "platform/packages/Conversation.h"
#include "platform/ui/Graphic.h"

namespace hp {

HP_REGISTER(DialoguePauseHandler) {
    type.Field("analogButton", &DialoguePauseHandler::analogButton);
    type.Field("canvasDisplay", &DialoguePauseHandler::canvasDisplay);
    type.Field("buttons", &DialoguePauseHandler::buttons);
}

void DialoguePauseHandler::Awake() {
    timeManager = world().FindObjectOfType<TimeManager>();
    images.clear();
    if (GameObject* stick = analogButton.get())
        for (Image* image : stick->GetComponentsInChildren<Image>(true)) images.emplace_back(image);
}

void DialoguePauseHandler::OnEnable() {
    // The lambdas capture this component, so the returned ids are kept: OnDisable needs them to
    // take the listeners off before the component can go away.
    startedListener_ = Conversations::AddStartedListener([this] { OnConversationStarted(); });
    endedListener_ = Conversations::AddEndedListener([this] { OnConversationEnded(); });
}

void DialoguePauseHandler::OnDisable() {
    Conversations::RemoveListener(startedListener_);
    Conversations::RemoveListener(endedListener_);
    startedListener_ = endedListener_ = 0;
}

void DialoguePauseHandler::OnConversationStarted() {
    if (TimeManager* clock = timeManager.get()) clock->Stop(true);
    Show(false);
}

void DialoguePauseHandler::OnConversationEnded() {
    if (TimeManager* clock = timeManager.get()) clock->Stop(false);
    Show(true);
}

// Sets the state outright and remembers none: the end of a conversation switches everything on,
// including a part that was off before it began.
void DialoguePauseHandler::Show(bool shown) {
    if (GameObject* hud = canvasDisplay.get()) hud->SetActive(shown);
    if (GameObject* actions = buttons.get()) actions->SetActive(shown);
    for (const Ref<Image>& image : images)
        if (Image* i = image.get()) i->SetEnabled(shown);
}

} // namespace hp
