// Widgets read from a scene file: their fields, references and bound click events.

#include "platform/content/SceneBuild.h"
#include "platform/content/Template.h"
#include "platform/object/Scene.h"
#include "platform/ui/UI.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace hp {
namespace {

TEST(UiContentTest, AMenuFromContentLaysOutAndItsButtonRunsTheBoundEvent) {
    const std::string savedRoot = ContentRoot();
    SetContentRoot(HALLPASS_TEST_FIXTURES);
    test::TestWorld tw;
    Canvas::SetScreenSize({960, 540}); // half the reference: canvas scale 0.5
    Scene& scene = tw.world.CreateScene("menu");
    ASSERT_EQ(LoadSceneFile("scenes/ui/menu.json", scene), "");
    SetContentRoot(savedRoot);

    GameObject* menu = tw.world.Find("Canvas/Menu");
    ASSERT_NE(menu, nullptr);
    GameObject* play = tw.world.Find("Canvas/Menu/Play");
    auto* label = tw.world.Find("Canvas/Menu/Play/Label")->GetComponent<Text>();
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(label->fontSize, 48);
    EXPECT_FLOAT_EQ(play->GetComponent<Image>()->alpha(), 0.5f);
    EXPECT_EQ(play->GetComponent<Image>()->sprite, "ButtonGreen");

    // 400x120 at 200 below the centre, at half scale.
    const UiRect r = play->GetComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(r.min.x, 380.f, 1e-3f);
    EXPECT_NEAR(r.min.y, 140.f, 1e-3f);
    EXPECT_NEAR(r.width(), 200.f, 1e-3f);

    // Values outside their range are brought in when the widgets wake.
    EXPECT_FLOAT_EQ(tw.world.Find("Canvas/Menu/Music")->GetComponent<Slider>()->value(), 0.f);
    EXPECT_EQ(tw.world.Find("Canvas/Menu/Quality/Caption")->GetComponent<Text>()->text, "High");

    int heard = 0;
    play->GetComponent<Button>()->onClick.AddListener([&] { ++heard; });
    ScriptedPointer(tw.world, kMousePointerId).Click(r.center());
    EXPECT_FALSE(menu->activeSelf()); // the binding in the scene
    EXPECT_EQ(heard, 1);              // and the listener from code
}

} // namespace
} // namespace hp
