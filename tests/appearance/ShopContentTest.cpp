// The shop and the look as content builds them: the ShopPanel template shown from the panel stack, and the
// PlayerLook template the shop's model and the player wear.

#include "appearance/CharacterPreview.h"
#include "appearance/ShopButtons.h"

#include "appearance/AppearanceScene.h"
#include "core/ObjectPool.h"
#include "persistence/Data.h"
#include "persistence/DataFile.h"
#include "platform/content/Template.h"
#include "platform/render/Renderers.h"
#include "platform/ui/UI.h"
#include "ui/PanelManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace hp {
namespace {

// Shows the real content templates in a world of their own. ShowShop builds the canvas and returns
// the panel; the static helpers then reach into it by slash-separated paths, so renaming an object
// in the content breaks these tests.
class ShopContentTest : public ::testing::Test {
public:
    /// The menu's canvas with its pool and panel stack, and the shop shown on it.
    GameObject& ShowShop() {
        GameObject& canvas = tw.Create("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& panels = tw.Create("Panels", &canvas.transform());
        panels.AddComponent<ObjectPool>()->templates = {Template("ShopPanel")};
        manager = panels.AddComponent<PanelManager>();
        // Gives the pool and the panel manager a frame of their own before a panel is asked for.
        tw.Step();
        manager->ShowPanel("ShopPanel", PanelShowBehaviour::HIDE_PREVIOUS);
        EXPECT_EQ(panels.transform().childCount(), 1);
        return panels.transform().GetChild(0)->gameObject();
    }
    // The path starts below `root`. Inactive objects are found too, which lets a test ask about a
    // page that is not showing.
    static GameObject& At(GameObject& root, const char* path) {
        Transform* t = root.transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    // Takes the first text at or below the path, inactive ones included. "Costumes/25" thus gives
    // the item's caption, and "Costumes/25/Equip" the label of its equip button.
    static std::string Caption(GameObject& root, const std::string& path) {
        return At(root, path.c_str()).GetComponentInChildren<Text>(true)->text;
    }
    static void Press(GameObject& root, const char* path) { At(root, path).GetComponent<Button>()->Press(); }

    // The order matters at the end of a test: the world goes first, then the save folder with the
    // GameData reset, then the content root.
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR};
    test::SaveFolderScope save_;
    test::TestWorld tw;
    // Null until ShowShop has run.
    PanelManager* manager = nullptr;
};

TEST_F(ShopContentTest, TheShopPanelPreviewsEquipsAndResetsTheLookOfItsModel) {
    GameObject& shop = ShowShop();
    auto* preview = At(shop, "Stage/Model").GetComponent<CharacterPreview>();
    ASSERT_NE(preview, nullptr);
    tw.RunFor(1.1f);
    ASSERT_TRUE(preview->isReady());
    // The numbers of items the content supplies. Indices start at 0, so the last costume is 25 and
    // the last hat 90.
    EXPECT_EQ(preview->playersCostumes.size(), 26u);
    EXPECT_EQ(preview->hairMat.size(), 10u);
    EXPECT_EQ(preview->eyesMat.size(), 16u);
    EXPECT_EQ(preview->hats.size(), 91u);
    for (const auto& body : preview->modelsList) EXPECT_TRUE(body);
    EXPECT_EQ(Caption(shop, "Costumes/25"), "Costume 25");
    EXPECT_EQ(Caption(shop, "Costumes/0/Equip"), "Equiped");
    EXPECT_EQ(Caption(shop, "Costumes/1/Equip"), "Equipe");
    EXPECT_FALSE(At(shop, "Hats").activeSelf());
    EXPECT_NE(RenderTexture::Find("ShopPreview"), nullptr) << "the preview image's texture";

    // The hats' tab shows their page only; a quarter second later every hat is unlocked and captioned.
    Press(shop, "HatsTab");
    EXPECT_TRUE(At(shop, "Hats").activeSelf());
    EXPECT_FALSE(At(shop, "Costumes").activeSelf());
    tw.RunFor(0.3f);
    EXPECT_EQ(Caption(shop, "Hats/90"), "Hat 90");
    EXPECT_EQ(Caption(shop, "Hats/0/Equip"), "Equiped");

    // A press on the item itself only previews it: hat 12 moves to the anchor of costume 0, which
    // is on show, and the equipped hat stays 0.
    Press(shop, "Hats/12");
    GameObject& hat12 = *preview->hats[12];
    EXPECT_TRUE(hat12.activeSelf());
    EXPECT_EQ(hat12.transform().parent(), &preview->hatsHolderPos[0]->transform());
    EXPECT_GT(hat12.GetComponentsInChildren<MeshRenderer>().size(), 0u) << "a hat with something to see";

    Press(shop, "CostumesTab");
    tw.RunFor(0.3f);
    // A press on the equip button changes the equipped costume and assembles the look anew. Hat 12
    // was only a preview, so hat 0 comes back, now on the anchor of costume 7.
    Press(shop, "Costumes/7/Equip");
    EXPECT_TRUE(preview->playersCostumes[7]->activeSelf());
    EXPECT_EQ(Caption(shop, "Costumes/7/Equip"), "Equiped");
    EXPECT_EQ(Caption(shop, "Costumes/0/Equip"), "Equipe");
    EXPECT_FALSE(hat12.activeSelf()) << "a costume is shown with the equipped hat";
    EXPECT_EQ(preview->hats[0]->transform().parent(), &preview->hatsHolderPos[7]->transform()) << "on the new costume";
    // A save asked for during a frame is written at its end, so the file is read only after this
    // step.
    tw.Step();
    Data saved;
    std::ifstream in(GameData::SavePath(), std::ios::binary);
    // Stream-buffer iterators copy the bytes as they are; formatted reading would skip those that
    // look like white space.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(DecodeData(bytes, saved).ok());
    EXPECT_EQ(saved.currentCostumeIndex, 7);
    // Hat 12 was tried on but never equipped, so it must not reach the file.
    EXPECT_EQ(saved.currentHatIndex, 0);
    // No hat was unlocked by hand: opening the hats' tab marked all 91.
    EXPECT_EQ(saved.hatUnlocked, std::vector<bool>(91, true));

    Press(shop, "HatsTab");
    Press(shop, "Hats/12");
    EXPECT_EQ(hat12.transform().parent(), &preview->hatsHolderPos[7]->transform());
    // Reset goes back to what is equipped, not to the start: hat 12 comes off, while costume 7
    // stays on because it was equipped above.
    Press(shop, "Reset");
    EXPECT_FALSE(hat12.activeSelf()) << "the equipped bare head again";
    EXPECT_TRUE(preview->playersCostumes[7]->activeSelf());
}

TEST_F(ShopContentTest, ThePreviewModelIsLitFromTheCamerasSide) {
    // The menu has no sun: without a light of the shop's own the default one shines on the model's back
    // and the preview shows every colour dimmed.
    GameObject& shop = ShowShop();
    const Light* light = At(shop, "Stage").GetComponentInChildren<Light>();
    ASSERT_NE(light, nullptr);
    // A light shines along its forward axis, so this is the direction in which the light travels.
    const Vector3 travel = light->transform().forward();
    const Transform& model = At(shop, "Stage/Model").transform();
    const Transform& camera = At(shop, "Stage/PreviewCamera").transform();
    // For unit vectors a dot product below -0.5 means more than 120 degrees apart. Light straight
    // into the face gives -1, light from the side gives 0 and fails.
    EXPECT_LT(glm::dot(travel, model.forward()), -0.5f) << "the light meets the model's front";
    EXPECT_LT(glm::dot(camera.forward(), model.forward()), -0.5f) << "which the camera looks at";
    EXPECT_LT(travel.y, 0.f) << "from above";
}

TEST_F(ShopContentTest, ThePlayersLookWearsTheEquippedItemsDrivenByItsOwnAnimator) {
    // Set before the template is instantiated, so that the look's first assembly already finds
    // them.
    GameData::currentCostumeIndex = 5;
    GameData::currentHairColorIndex = 4;
    GameData::currentEyesColorIndex = 9;
    GameData::currentHatIndex = 40;
    GameObject* look = Template("PlayerLook").Instantiate();
    ASSERT_NE(look, nullptr);
    auto* preview = look->GetComponent<CharacterPreview>();
    tw.RunFor(1.1f);
    ASSERT_TRUE(preview->isReady());
    GameObject& worn = *preview->playersCostumes[5];
    EXPECT_TRUE(worn.activeSelf());
    EXPECT_EQ(worn.transform().parent(), &look->transform());
    EXPECT_FALSE(preview->playersCostumes[0]->activeSelf());
    EXPECT_EQ(worn.GetComponent<HumanoidRig>()->FindDriver(), look->GetComponent<Animator>());
    std::vector<std::string> materials;
    for (const auto& m : preview->modelsList[5]->materials) materials.push_back(m->name);
    // Hair colour 4 and eye colour 9 replace the second and third materials. The other four keep
    // their names, which shows the swap leaves skin and clothes alone.
    EXPECT_EQ(materials, (std::vector<std::string>{"skin", "hair_blonde", "face_eyes_violet", "top", "bottom", "shoes"}));
    EXPECT_TRUE(preview->hats[40]->activeSelf());
    // Content numbers its anchors with two digits, unlike the "HatPos_5" that MakeModel would
    // give.
    EXPECT_EQ(preview->hats[40]->transform().parent()->gameObject().name, "HatPos_05");
    // Every costume comes with its anchors on its own bones (where carried things and the weapon go).
    for (const char* anchor : {"Rig/Hips/Spine/Chest/ChestPos_05", "Rig/Hips/Spine/Chest/UpperArm_R/LowerArm_R/Hand_R/HandPos_05",
                               "Rig/Hips/Spine/Chest/UpperArm_L/LowerArm_L/Hand_L/OffHandPos_05",
                               "Rig/Hips/Spine/Chest/Neck/Head/HatAnchor/HatPos_05"})
        EXPECT_NE(worn.transform().Find(anchor), nullptr) << anchor;
}

} // namespace
} // namespace hp
