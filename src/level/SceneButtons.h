#pragma once
// The buttons that change scene. LoadTutorial and the level buttons (LevelSettings) only choose what the
// load button loads; LoadLevel, on the "LoadSceneWindow" panel, loads it. Every load goes through the
// SceneLoader of the start-up scene: in a scene started on its own (without it) the buttons only click.
//
//   LoadLevel          its own button: loads GameData.sceneToLoad
//   LoadTutorial       its own button: the load button will load the tutorial
//   LoadSceneByIndex   LoadScene() bound in the scene: loads sceneIndex
//   ReloadScene        Reload() bound in the scene: loads the active scene again (the same level)
//   QuitGame           Quit() bound in the scene: ends the application

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "ui/OwnButtonListener.h"

namespace hp {

class LoadLevel : public Component {
    HP_COMPONENT(LoadLevel)
public:
    void Load();
    void Start() override;
    void OnDestroy() override { click_.Release(); }

private:
    OwnButtonListener click_;
};

class LoadTutorial : public Component {
    HP_COMPONENT(LoadTutorial)
public:
    void Load();
    void Start() override;
    void OnDestroy() override { click_.Release(); }

private:
    OwnButtonListener click_;
};

class LoadSceneByIndex : public Component {
    HP_COMPONENT(LoadSceneByIndex)
public:
    int sceneIndex = 0; ///< the build index this button loads

    void LoadScene();
};

class ReloadScene : public Component {
    HP_COMPONENT(ReloadScene)
public:
    void Reload();
};

class QuitGame : public Component {
    HP_COMPONENT(QuitGame)
public:
    void Quit();
};

} // namespace hp
