/*
 * Splits a scene change into a choice, kept in GameData::sceneToLoad, and a load, handed to the
 * SceneLoader instance. LoadLevel and LoadTutorial listen to their own button from Start; the
 * other classes rely on their registered methods being bound in the scene.
 */
#include "level/SceneButtons.h"

#include "level/SceneLoader.h"
#include "persistence/AudioManager.h"
#include "persistence/GameData.h"
#include "platform/app/Application.h"
#include "platform/app/SceneManager.h"
#include "platform/object/Scene.h"

namespace hp {

HP_REGISTER(LoadLevel) { type.Method("Load", &LoadLevel::Load); }
HP_REGISTER(LoadTutorial) { type.Method("Load", &LoadTutorial::Load); }
HP_REGISTER(LoadSceneByIndex) {
    type.Field("sceneIndex", &LoadSceneByIndex::sceneIndex);
    type.Method("LoadScene", &LoadSceneByIndex::LoadScene);
}
HP_REGISTER(ReloadScene) { type.Method("Reload", &ReloadScene::Reload); }
HP_REGISTER(QuitGame) { type.Method("Quit", &QuitGame::Quit); }

namespace {
constexpr int kTutorialScene = 3;

void Click() {
    if (AudioManager* audio = AudioManager::Instance()) audio->Play("ButtonSound");
}

void LoadThroughLoader(int buildIndex) {
    if (SceneLoader* loader = SceneLoader::Instance()) loader->LoadSceneByIndex(buildIndex);
}
} // namespace

void LoadLevel::Start() { click_.Listen(*this, [this] { Load(); }); }

void LoadLevel::Load() {
    Click();
    // Read at the click, so the last choice made before it wins.
    LoadThroughLoader(GameData::sceneToLoad);
}

void LoadTutorial::Start() { click_.Listen(*this, [this] { Load(); }); }

// Neither clicks nor loads; picking a level afterwards overwrites this choice.
void LoadTutorial::Load() { GameData::sceneToLoad = kTutorialScene; }

void LoadSceneByIndex::LoadScene() {
    Click();
    LoadThroughLoader(sceneIndex);
}

void ReloadScene::Reload() {
    Click();
    // GameData::currentLevel is left alone, so a reloaded level scene picks the same level again.
    LoadThroughLoader(SceneManager::Current().GetActiveScene().buildIndex());
}

void QuitGame::Quit() { Application::Quit(); }

} // namespace hp
