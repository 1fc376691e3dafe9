/*
 * Presses the shop's preview and equip buttons on pages built by hand and checks the model, the
 * captions and the save file. The fixture holds a ready model and a shop object with the saver;
 * MakePage hangs a page of one item kind beneath that shop. A press changes the model and GameData
 * at once, while the file follows at the end of the frame, so tests step the world before they
 * call SavedData. Captions on the equip buttons need a quarter second after a page is shown.
 */
#include "appearance/ResetToEquipped.h"
#include "appearance/ShopButtons.h"
#include "appearance/ShopSaver.h"

#include "appearance/AppearanceScene.h"
#include "core/EventManager.h"
#include "persistence/Data.h"
#include "persistence/DataFile.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace hp {
namespace {

namespace fs = std::filesystem;
using test::TestModel;

/// One kind's page: for each item a preview button named by its index, with the caption and, beneath it,
/// the equip button with its label.
struct Page {
    GameObject* root = nullptr;
    // The lists run in parallel: entry i of each belongs to item i.
    std::vector<Button*> previews, equips;
    std::vector<Text*> captions, labels;
    std::vector<Image*> equipImages;

    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (Text* t : labels) out.push_back(t->text);
        return out;
    }
};

/// The saved record; a default one when there is no file.
Data SavedData() {
    Data d;
    std::ifstream in(GameData::SavePath(), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that cannot be opened yields no bytes and leaves the default record. Once there are
    // bytes they must decode, or the test fails.
    if (!bytes.empty()) {
        EXPECT_TRUE(DecodeData(bytes, d).ok());
    }
    return d;
}

class ShopTest : public ::testing::Test {
public:
    // All members exist by the time this body runs, so the world can be filled here. The model
    // gets the full count of each item kind, so that any index a page offers has something to
    // show.
    ShopTest() {
        audio = &test::MakeAudio(tw);
        test::ModelShape shape;
        shape.rigs = false;
        shape.costumes = GameData::kCostumeCount;
        shape.hairColors = GameData::kHairColorCount;
        shape.eyesColors = GameData::kEyesColorCount;
        shape.hats = GameData::kHatCount;
        model = test::MakeModel(tw, shape);
        shop = &tw.Create("Shop");
        shop->AddComponent<ShopSaver>();
        tw.RunFor(1.1f); // the preview model is ready
    }

    /// A page of `count` items of kind P / U, shown at once.
    template <class P, class U> Page MakePage(const char* name, int count, const char* previewMethod) {
        Page page;
        page.root = &tw.Create(name, &shop->transform());
        // The page is built while inactive and switched on when complete, so its components come
        // to life together, with their images and bindings already set.
        page.root->SetActive(false);
        for (int i = 0; i < count; ++i) {
            // The object's name is the item's index in decimal.
            GameObject& item = tw.Create(std::to_string(i), &page.root->transform());
            item.AddComponent<Image>();
            page.previews.push_back(item.AddComponent<Button>());
            page.captions.push_back(tw.Create("Caption", &item.transform()).AddComponent<Text>());
            P* preview = item.AddComponent<P>();
            // The method is bound by name, so the string has to match the one under which the
            // component registers it.
            page.previews.back()->onClick.AddBinding(*preview, previewMethod);
            GameObject& equip = tw.Create("Equip", &item.transform());
            page.equipImages.push_back(equip.AddComponent<Image>());
            page.equips.push_back(equip.AddComponent<Button>());
            page.labels.push_back(tw.Create("Label", &equip.transform()).AddComponent<Text>());
            U* unlock = equip.AddComponent<U>();
            // Two different sprites, so that a test can tell the equipped item's button from the
            // others.
            unlock->equipedImage = "Check";
            unlock->notEquipedImage = "RoundedRect";
            page.equips.back()->onClick.AddBinding(*unlock, "OnUnlockItem");
        }
        page.root->SetActive(true);
        return page;
    }
    Page Costumes() { return MakePage<PreviewCostume, UnlockCostume>("Costumes", 26, "OnPreviewCostume"); }
    Page Hats() { return MakePage<PreviewHat, UnlockHat>("Hats", 91, "OnPreviewHats"); }

    test::ContentRootScope root_{HALLPASS_CONTENT_DIR};
    test::SaveFolderScope save_;
    test::TestWorld tw;
    AudioManager* audio = nullptr;
    TestModel model;
    GameObject* shop = nullptr;
};

TEST_F(ShopTest, APageShownMarksEveryItemUnlockedAndCaptionsTheEquippedOneAQuarterSecondLater) {
    struct Kind {
        const char* name;
        std::function<Page(ShopTest&)> make;
        int* equipped;
        GameData::Flags* unlocked;
        // A pointer to the record's member, so that one loop can check the matching list of each
        // kind in the decoded save.
        std::vector<bool> Data::*saved;
        int count;
        const char* prefix;
    };
    const Kind kinds[] = {
        {"costumes", [](ShopTest& t) { return t.Costumes(); }, &GameData::currentCostumeIndex,
         &GameData::costumeUnlocked, &Data::costumeUnlocked, 26, "Costume "},
        {"eyes", [](ShopTest& t) { return t.MakePage<PreviewEyesColor, UnlockEyesColor>("Eyes", 16, "OnPreviewEyesColor"); },
         &GameData::currentEyesColorIndex, &GameData::eyesColorUnlocked, &Data::eyesColorUnlocked, 16, "Eyes "},
        {"hair", [](ShopTest& t) { return t.MakePage<PreviewHairColor, UnlockHairColor>("Hair", 10, "OnPreviewHairColor"); },
         &GameData::currentHairColorIndex, &GameData::hairColorUnlocked, &Data::hairColorUnlocked, 10, "Hair "},
        {"hats", [](ShopTest& t) { return t.Hats(); }, &GameData::currentHatIndex, &GameData::hatUnlocked,
         &Data::hatUnlocked, 91, "Hat "},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        GameData::Set(*kind.unlocked, 0);
        *kind.equipped = 0;
        Page page = kind.make(*this);
        // One frame is enough for the item captions, but the equip labels are still empty.
        tw.Step();
        EXPECT_EQ(page.captions[0]->text, std::string(kind.prefix) + "0");
        EXPECT_EQ(page.captions[kind.count - 1]->text, kind.prefix + std::to_string(kind.count - 1));
        EXPECT_EQ(page.labels[0]->text, "") << "not before a quarter second";

        // Added to the frame already run, this ends just past the quarter second.
        tw.RunFor(0.25f);
        std::vector<std::string> expected(kind.count, "Equipe");
        expected[0] = "Equiped";
        EXPECT_EQ(page.Labels(), expected);
        EXPECT_EQ(page.equipImages[0]->sprite, "Check");
        EXPECT_EQ(page.equipImages[1]->sprite, "RoundedRect");
        // Nothing has been pressed: showing the page is what unlocks the items and saves them.
        EXPECT_EQ(SavedData().*kind.saved, std::vector<bool>(kind.count, true)) << "every item in the save";
    }
}

TEST_F(ShopTest, EquippingAnItemSavesItAndRecaptionsOnlyItsOwnKind) {
    Page costumes = Costumes();
    Page hats = Hats();
    // Longer than the quarter second, so both pages have their labels before the first press.
    tw.RunFor(0.3f);
    // Records each raise of the event from here on, so the number of times is the number of
    // equips.
    test::Raises equiped(EventManager::CostumeEquiped);

    costumes.equips[5]->Press();
    EXPECT_TRUE(test::ButtonSoundPlays(*audio));
    EXPECT_EQ(model.Worn(model.costumes), std::vector<int>{5});
    EXPECT_EQ(GameData::currentCostumeIndex, 5);
    EXPECT_EQ(equiped.times.size(), 1u);
    EXPECT_EQ(costumes.labels[5]->text, "Equiped");
    EXPECT_EQ(costumes.labels[0]->text, "Equipe");
    EXPECT_EQ(hats.labels[0]->text, "Equiped") << "the hats keep their captions";
    EXPECT_EQ(hats.labels[1]->text, "Equipe");
    tw.Step();
    EXPECT_EQ(SavedData().currentCostumeIndex, 5);
    EXPECT_EQ(model.Worn(model.hats), std::vector<int>{0});
    EXPECT_EQ(model.hats[0]->transform().parent(), &model.anchors[5]->transform()) << "the hat goes with it";

    // Equipping it again sounds and saves again and changes no caption.
    tw.RunFor(0.3f);
    // With the old file gone, its return can only come from the second press.
    fs::remove(GameData::SavePath());
    const std::vector<std::string> before = costumes.Labels();
    costumes.equips[5]->Press();
    tw.Step();
    EXPECT_TRUE(fs::exists(GameData::SavePath()));
    EXPECT_EQ(costumes.Labels(), before);
    EXPECT_EQ(equiped.times.size(), 2u);

    // A hidden page hears nothing.
    costumes.root->SetActive(false);
    // The equipped index is changed and the event raised by hand. A page that listened would turn
    // label 5 to "Equipe"; the inactive one must leave it.
    GameData::currentCostumeIndex = 7;
    EventManager::CostumeEquiped.Raise();
    EXPECT_EQ(costumes.labels[5]->text, "Equiped");
}

TEST_F(ShopTest, APreviewChangesNothingSavedAndResetShowsTheEquippedLookAgain) {
    GameData::currentHatIndex = 4;
    GameData::Set(GameData::hatUnlocked, 4);
    // The model was assembled in the fixture's constructor with the start values, so it has to be
    // assembled again to put on hat 4.
    model.preview->AssembleCharacter();
    Page hats = Hats();
    auto* reset = tw.Create("Reset", &shop->transform()).AddComponent<ResetToEquipped>();
    tw.RunFor(0.3f);

    hats.previews[12]->Press();
    EXPECT_TRUE(test::ButtonSoundPlays(*audio));
    EXPECT_EQ(model.Worn(model.hats), std::vector<int>{12});
    EXPECT_EQ(GameData::currentHatIndex, 4);
    EXPECT_EQ(hats.labels[4]->text, "Equiped");
    EXPECT_EQ(hats.labels[12]->text, "Equipe");
    tw.Step();
    // Showing the page wrote the file with hat 4 equipped, and previewing hat 12 must leave that
    // value there.
    EXPECT_EQ(SavedData().currentHatIndex, 4);

    reset->Reset();
    EXPECT_EQ(model.Worn(model.hats), std::vector<int>{4});
    // Costume 0 is still equipped, so the hat returns to that costume's anchor.
    EXPECT_EQ(model.hats[4]->transform().parent(), &model.anchors[0]->transform());
}

TEST_F(ShopTest, TheSavesOfAFrameAreWrittenAtItsEndOrWhenTheShopCloses) {
    ShopSaver* saver = shop->GetComponent<ShopSaver>();
    GameData::currentHatIndex = 3;
    // Two requests in one frame leave a single pending state and no file yet. No page is made in
    // this test, so nothing else could have written one.
    saver->Save();
    saver->Save();
    EXPECT_TRUE(saver->isPending());
    EXPECT_FALSE(fs::exists(GameData::SavePath()));
    tw.Step();
    EXPECT_FALSE(saver->isPending());
    EXPECT_EQ(SavedData().currentHatIndex, 3);

    // Closed in the frame it was asked: written at once.
    GameData::currentHatIndex = 8;
    saver->Save();
    // Switching the shop off must write the pending save itself, as the check below reads the file
    // without another frame.
    shop->SetActive(false);
    EXPECT_FALSE(saver->isPending());
    EXPECT_EQ(SavedData().currentHatIndex, 8);
    tw.Step();
}

} // namespace
} // namespace hp
