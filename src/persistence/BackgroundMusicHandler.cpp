/*
 * Keeps the first handler to wake alive across scene loads and has it start its theme through a
 * delayed call by name.
 */
#include "persistence/BackgroundMusicHandler.h"

#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"

namespace hp {

// Awake passes this same name to Invoke, so rename both together.
HP_REGISTER(BackgroundMusicHandler) { type.Method("PlayMainTheme", &BackgroundMusicHandler::PlayMainTheme); }

void BackgroundMusicHandler::Awake() {
    // Returning here keeps a duplicate from scheduling the theme.
    if (instance_) {
        world().Destroy(gameObject());
        return;
    }
    instance_ = this;
    world().DontDestroyOnLoad(gameObject());
    Invoke("PlayMainTheme", 2.f); // the theme waits for the first scene to settle
}

void BackgroundMusicHandler::PlayMainTheme() {
    mainTheme = GetComponent<AudioSource>();
    if (AudioSource* theme = mainTheme.get())
        theme->Play();
    else
        Log::Warning("BackgroundMusicHandler on \"" + gameObject().name + "\" has no audio source to play");
}

} // namespace hp
