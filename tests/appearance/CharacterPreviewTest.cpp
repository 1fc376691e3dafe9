/*
 * Runs a character preview in a simulated world and checks what its model then wears. The tests
 * let time pass the preview's one-second start, call its preview methods, and read back which
 * costumes and hats are active, what they hang from and which materials the body holds. Equipped
 * indices live in the shared GameData and must be written before that second is over to be worn at
 * the first assembly; the fixture resets them around each test. The last test covers a component
 * that switches its own object off.
 */
#include "appearance/CharacterPreview.h"
#include "appearance/DisableShopModelOnStart.h"

#include "appearance/AppearanceScene.h"

#include <gtest/gtest.h>

namespace hp {
namespace {

using test::ModelShape;
using test::TestModel;

class CharacterPreviewTest : public ::testing::Test {
public:
    /// A model after its first second: the preview is ready.
    TestModel ReadyModel(const ModelShape& shape = {}) {
        TestModel m = test::MakeModel(tw, shape);
        // The preview is not yet ready at 0.9 s and is at 1.1 s, so this runs just past the mark.
        // Equipped indices a test wants worn must be in GameData before this call.
        tw.RunFor(1.1f);
        EXPECT_TRUE(m.preview->isReady());
        return m;
    }

    // Members are destroyed in reverse order: the world and its objects go first, while the save
    // folder and the content root are still in place.
    test::ContentRootScope root_{HALLPASS_CONTENT_DIR}; // the player's animator controller
    test::SaveFolderScope save_;
    test::TestWorld tw;
};

TEST_F(CharacterPreviewTest, OneSecondAfterTheStartTheModelWearsTheEquippedLook) {
    GameData::currentCostumeIndex = 2;
    GameData::currentHairColorIndex = 1;
    GameData::currentEyesColorIndex = 2;
    GameData::currentHatIndex = 3;
    TestModel m = test::MakeModel(tw);
    tw.RunFor(0.9f);
    EXPECT_FALSE(m.preview->isReady());
    EXPECT_EQ(m.Worn(m.costumes), std::vector<int>{0}) << "what the scene set up, until the second is over";

    tw.RunFor(0.2f);
    ASSERT_TRUE(m.preview->isReady());
    EXPECT_EQ(m.Worn(m.costumes), std::vector<int>{2});
    EXPECT_EQ(m.costumes[2]->transform().parent(), &m.root->transform());
    EXPECT_EQ(m.costumes[0]->transform().parent(), &m.costumesHolder->transform());
    // MakeModel puts costume k at local z 0.01 * k, so 0 here and 0.02 for costume 2. Changing
    // parents must leave that local position alone.
    EXPECT_FLOAT_EQ(m.costumes[0]->transform().localPosition().z, 0.f);
    EXPECT_FLOAT_EQ(m.costumes[2]->transform().localPosition().z, 0.02f) << "local pose kept";
    // A costume parked from the start has its body and avatar all the same.
    ASSERT_EQ(m.preview->modelsList.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(m.preview->modelsList[k].get(), m.Body(k)) << k;
    EXPECT_EQ(m.preview->avatars, (std::vector<std::string>{"Costume_0", "Costume_1", "Costume_2", "Costume_3"}));
    EXPECT_EQ(m.root->GetComponent<Animator>()->GetAvatar(), "Costume_2");
    // Holds compares pointers, so this asks for the very material from the model's list, not one
    // of the same name.
    EXPECT_TRUE(m.Holds(2, m.hair[1]));
    EXPECT_TRUE(m.Holds(2, m.eyes[2]));
    EXPECT_EQ(m.Worn(m.hats), std::vector<int>{3});
    EXPECT_EQ(m.hats[3]->transform().parent(), &m.anchors[2]->transform());
    EXPECT_FLOAT_EQ(m.hats[3]->transform().localPosition().y, 0.05f) << "hats are authored against the anchor";
    // The worn costume's rig follows the model's own animator, which now has its avatar.
    EXPECT_EQ(m.costumes[2]->GetComponent<HumanoidRig>()->FindDriver(), m.root->GetComponent<Animator>());
    // On the head: the anchor rides the costume's hat bone.
    EXPECT_EQ(m.anchors[2]->transform().parent(), m.costumes[2]->GetComponent<HumanoidRig>()->hatAnchor());
}

TEST_F(CharacterPreviewTest, APreviewedCostumeWearsTheEquippedColoursAndHat) {
    GameData::currentHairColorIndex = 1;
    GameData::currentEyesColorIndex = 2;
    GameData::currentHatIndex = 1;
    TestModel m = ReadyModel();

    m.preview->PreviewCostume(3);
    EXPECT_EQ(GameData::previewCostumeIndex, 3);
    EXPECT_EQ(GameData::currentCostumeIndex, 0) << "a preview equips nothing";
    EXPECT_EQ(m.Worn(m.costumes), std::vector<int>{3});
    EXPECT_TRUE(m.Holds(3, m.hair[1]));
    EXPECT_TRUE(m.Holds(3, m.eyes[2]));
    EXPECT_EQ(m.Worn(m.hats), std::vector<int>{1});
    EXPECT_EQ(m.hats[1]->transform().parent(), &m.anchors[3]->transform()) << "on the costume on show";

    m.preview->PreviewHat(2);
    EXPECT_EQ(m.Worn(m.hats), std::vector<int>{2}) << "at most one hat";
    EXPECT_EQ(m.hats[1]->transform().parent(), &m.hatsHolder->transform());
    EXPECT_FLOAT_EQ(m.hats[1]->transform().localPosition().y, 0.05f);
    EXPECT_EQ(GameData::previewHatIndex, 2);

    // Assembling goes back to the equipped indices: costume 0 and hat 1 replace the previewed 3
    // and 2, and the preview index follows.
    m.preview->AssembleCharacter();
    EXPECT_EQ(m.Worn(m.costumes), std::vector<int>{0});
    EXPECT_EQ(m.Worn(m.hats), std::vector<int>{1});
    EXPECT_EQ(m.hats[1]->transform().parent(), &m.anchors[0]->transform());
    EXPECT_EQ(GameData::previewCostumeIndex, 0);
}

TEST_F(CharacterPreviewTest, ColourSwapsTouchOnlyTheMaterialsNamedForThem) {
    // Costume 0 as the rig makes it; 1 without hair; 2 whose eyes are a "mask"; 3 with a "Hair" (other case).
    ModelShape shape;
    shape.rigs = false;
    shape.bodyMaterials = [](int k) -> std::vector<std::string> {
        switch (k) {
        case 1: return {"skin", "face_eyes", "top"};
        case 2: return {"skin", "hair", "mask", "top"};
        case 3: return {"skin", "Hair", "hair_band", "face", "eyes_left"};
        default: return {"skin", "hair", "face_eyes", "top"};
        }
    };
    TestModel m = ReadyModel(shape);
    struct Case {
        int costume;
        std::vector<std::string> afterHair2, afterEyes1;
    };
    // Names are matched by case and by part. For costume 3, "Hair" stays while "hair_band" becomes
    // hair_2, and both "face" and "eyes_left" take the eye colour. "mask" matches neither, so
    // costume 2 keeps its eyes. The first column still shows eyes_0 because only the hair has been
    // swapped by then.
    const Case cases[] = {
        {0, {"skin", "hair_2", "eyes_0", "top"}, {"skin", "hair_2", "eyes_1", "top"}},
        {1, {"skin", "eyes_0", "top"}, {"skin", "eyes_1", "top"}},
        {2, {"skin", "hair_2", "mask", "top"}, {"skin", "hair_2", "mask", "top"}},
        {3, {"skin", "Hair", "hair_2", "eyes_0", "eyes_0"}, {"skin", "Hair", "hair_2", "eyes_1", "eyes_1"}},
    };
    for (const Case& c : cases) {
        m.preview->PreviewCostume(c.costume); // hair 0 and eyes 0 go on first
        m.preview->PreviewHair(2);
        EXPECT_EQ(m.MaterialNames(c.costume), c.afterHair2) << "costume " << c.costume;
        m.preview->PreviewEyesColor(1);
        EXPECT_EQ(m.MaterialNames(c.costume), c.afterEyes1) << "costume " << c.costume;
        // Outside the lists nothing changes.
        m.preview->PreviewHair(3);
        // With three colours of each kind the valid indices are 0 to 2, so these calls try one
        // past the end and one before the start.
        m.preview->PreviewEyesColor(-1);
        EXPECT_EQ(m.MaterialNames(c.costume), c.afterEyes1) << "costume " << c.costume;
    }
    // Costume 0 was on show in the first pass only. Three other costumes have been recoloured
    // since, and it still holds hair_2 and eyes_1.
    EXPECT_EQ(m.MaterialNames(0), cases[0].afterEyes1) << "a swap only touches the costume on show";
}

TEST_F(CharacterPreviewTest, AShopModelSwitchesItselfOffTwoSecondsAfterItsFirstFrame) {
    GameObject& model = tw.Create("ShopModel");
    model.AddComponent<DisableShopModelOnStart>();
    // 1.9 s and then 0.15 s more make 2.05 s, so the two checks stand on either side of the
    // two-second mark.
    tw.RunFor(1.9f);
    EXPECT_TRUE(model.activeSelf());
    tw.RunFor(0.15f);
    EXPECT_FALSE(model.activeSelf());
}

} // namespace
} // namespace hp
