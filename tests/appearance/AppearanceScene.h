#pragma once
// Scenes for the appearance tests: a character model set up as content sets one up (costume models with
// their own avatar and hat anchor, colour materials, hats), a save folder of the test's own, and shop
// pages of preview buttons with their equip buttons.

#include "appearance/CharacterPreview.h"
#include "persistence/AudioManager.h"
#include "persistence/GameData.h"
#include "platform/anim/Animator.h"
#include "platform/app/Application.h"
#include "platform/audio/Audio.h"
#include "platform/object/Transform.h"
#include "platform/render/Humanoid.h"
#include "platform/render/Material.h"
#include "platform/render/Renderers.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hp::test {

/// The test's own data folder and a store at its start values, for the life of the scope.
class SaveFolderScope {
public:
    SaveFolderScope() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("hallpass-looks-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
                  info->name());
        std::filesystem::remove_all(folder);
        Application::SetPersistentDataPath(folder.string());
        GameData::Reset();
    }
    ~SaveFolderScope() {
        GameData::Reset();
        std::filesystem::remove_all(folder);
    }
    SaveFolderScope(const SaveFolderScope&) = delete;
    SaveFolderScope& operator=(const SaveFolderScope&) = delete;

    std::filesystem::path folder;
};

/// What a model is made of.
struct ModelShape {
    int costumes = 4;
    int hairColors = 3;
    int eyesColors = 3;
    int hats = 4;
    /// Costumes dressed by the real rig; otherwise each costume's body is a small mesh of its own with the
    /// materials `bodyMaterials` gives it (by costume index), which is quicker and lets a test name them.
    bool rigs = true;
    std::function<std::vector<std::string>(int)> bodyMaterials;
};

/// A character model: "Model" (animator with the player's controller, CharacterPreview), its costumes
/// "Costume_k" (an animator with avatar "Costume_k", a rig or a hand-made body, and the hat anchor
/// "HatPos_k"), the parking places "Costumes" and "Hats", and hats "Hat_k". Costume 0 is worn at the
/// start, the others are parked inactive, as content has it.
struct TestModel {
    GameObject* root = nullptr;
    CharacterPreview* preview = nullptr;
    GameObject* costumesHolder = nullptr;
    GameObject* hatsHolder = nullptr;
    std::vector<GameObject*> costumes, hats, anchors;
    std::vector<std::shared_ptr<Material>> hair, eyes;

    SkinnedMeshRenderer* Body(int costume) const {
        return costumes[costume]->GetComponentInChildren<SkinnedMeshRenderer>(true);
    }
    /// Names of the materials the costume's body holds now.
    std::vector<std::string> MaterialNames(int costume) const {
        std::vector<std::string> names;
        for (const auto& m : Body(costume)->materials) names.push_back(m ? m->name : "");
        return names;
    }
    bool Holds(int costume, const std::shared_ptr<Material>& material) const {
        for (const auto& m : Body(costume)->materials)
            if (m == material) return true;
        return false;
    }
    /// Costumes and hats active now, by index.
    std::vector<int> Worn(const std::vector<GameObject*>& items) const {
        std::vector<int> out;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->activeSelf()) out.push_back(static_cast<int>(i));
        return out;
    }
};

inline TestModel MakeModel(TestWorld& tw, const ModelShape& shape = {}) {
    TestModel m;
    GameObject& root = tw.Create("Model");
    root.SetActive(false);
    root.AddComponent<Animator>()->SetController("Player");
    m.root = &root;
    m.costumesHolder = &tw.Create("Costumes", &root.transform());
    m.hatsHolder = &tw.Create("Hats", &root.transform());
    for (int k = 0; k < shape.costumes; ++k) {
        const std::string n = std::to_string(k);
        GameObject& costume = tw.Create("Costume_" + n, k == 0 ? &root.transform() : &m.costumesHolder->transform());
        costume.transform().SetLocalPosition(Vector3(0.f, 0.f, 0.01f * k)); // a local pose to keep
        costume.AddComponent<Animator>()->SetAvatar("Costume_" + n);
        GameObject& anchor = tw.Create("HatPos_" + n, &costume.transform());
        if (shape.rigs) {
            auto* rig = costume.AddComponent<HumanoidRig>();
            rig->avatar = "Costume_" + n;
            rig->attachments.push_back({HumanoidBone::HatAnchor, Ref<GameObject>(&anchor)});
        } else {
            GameObject& body = tw.Create("Body", &costume.transform());
            auto* renderer = body.AddComponent<SkinnedMeshRenderer>();
            renderer->sharedMesh = MeshBuilder::Box(Vector3(0.3f, 1.6f, 0.2f));
            const std::vector<std::string> names =
                shape.bodyMaterials ? shape.bodyMaterials(k) : std::vector<std::string>{"skin", "hair", "face_eyes"};
            for (const std::string& name : names) renderer->materials.push_back(std::make_shared<Material>(name));
        }
        costume.SetActive(k == 0);
        m.costumes.push_back(&costume);
        m.anchors.push_back(&anchor);
    }
    for (int k = 0; k < shape.hats; ++k) {
        GameObject& hat = tw.Create("Hat_" + std::to_string(k), &m.hatsHolder->transform());
        hat.transform().SetLocalPosition(Vector3(0.f, 0.05f, 0.f));
        hat.SetActive(false);
        m.hats.push_back(&hat);
    }
    for (int k = 0; k < shape.hairColors; ++k) m.hair.push_back(std::make_shared<Material>("hair_" + std::to_string(k)));
    for (int k = 0; k < shape.eyesColors; ++k) m.eyes.push_back(std::make_shared<Material>("eyes_" + std::to_string(k)));

    auto* preview = root.AddComponent<CharacterPreview>();
    preview->costumesHolder = m.costumesHolder;
    preview->hatsHolder = m.hatsHolder;
    for (GameObject* c : m.costumes) preview->playersCostumes.emplace_back(c);
    for (GameObject* a : m.anchors) preview->hatsHolderPos.emplace_back(a);
    for (GameObject* h : m.hats) preview->hats.emplace_back(h);
    preview->hairMat = m.hair;
    preview->eyesMat = m.eyes;
    m.preview = preview;
    root.SetActive(true);
    return m;
}

/// An audio manager with the "ButtonSound" the shop plays.
inline AudioManager& MakeAudio(TestWorld& tw) {
    auto* manager = tw.Create("AudioManager").AddComponent<AudioManager>();
    Sound click;
    click.name = "ButtonSound";
    click.clip = AudioClip::CreateSilent("ButtonSound", 44100, 1, 0.2f);
    manager->sounds.push_back(click);
    return *manager;
}

inline bool ButtonSoundPlays(AudioManager& audio) {
    return audio.sounds.at(0).source && audio.sounds.at(0).source->isPlaying();
}

} // namespace hp::test
