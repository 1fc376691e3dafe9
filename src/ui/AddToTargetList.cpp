/*
 * Looks up the scene's Targeter at start and appends its own object to that list, or logs a
 * warning when there is none.
 */
#include "ui/AddToTargetList.h"

#include "platform/app/Log.h"
#include "platform/object/World.h"
#include "player/Targeter.h"

namespace hp {

HP_REGISTER(AddToTargetList) {}

void AddToTargetList::Start() {
    targeter = world().FindObjectOfType<Targeter>();
    if (Targeter* t = targeter.get())
        t->AddTargetToList(&gameObject());
    else
        Log::Warning("AddToTargetList on \"" + gameObject().name + "\": there is no Targeter in the scene");
}

} // namespace hp
