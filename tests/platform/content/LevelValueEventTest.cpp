// Level-bound events of value widgets: a bound method that takes the widget's kind of value gets the new
// value; constant arguments and methods without a parameter work as in a click.

#include "platform/content/ContentTestTypes.h"
#include "platform/content/SceneBuild.h"
#include "platform/object/Scene.h"
#include "platform/ui/UI.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace hp::test {
namespace {

using Lines = std::vector<std::string>;

class LevelValueEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene& scene = tw.world.CreateScene("values");
        ASSERT_EQ(LoadSceneFile("scenes/ui/values.json", scene), "");
        probe = tw.world.Find("Probe")->GetComponent<ContentProbe>();
        slider = tw.world.Find("Canvas/Volume")->GetComponent<Slider>();
        toggle = tw.world.Find("Canvas/Mute")->GetComponent<Toggle>();
        dropdown = tw.world.Find("Canvas/Quality")->GetComponent<Dropdown>();
        tw.Step();
    }

    ContentRootScope root_; // before the world, so that it outlives it
    TestWorld tw;
    ContentProbe* probe = nullptr;
    Slider* slider = nullptr;
    Toggle* toggle = nullptr;
    Dropdown* dropdown = nullptr;
};

TEST_F(LevelValueEventTest, EachWidgetPassesItsOwnValueToTheMethodsBoundToTakeIt) {
    std::vector<float> heard;
    slider->onValueChanged.AddListener([&](float v) {
        heard.push_back(v);
        probe->calls.push_back("listener");
    });
    slider->SetValue(-25.5f);
    EXPECT_FLOAT_EQ(probe->speed, -25.5f);
    // Bound methods in their order, the constant argument kept, then the listener from code.
    EXPECT_EQ(probe->calls, (Lines{"SetSpeed", "SetCount 7", "Ping", "listener"}));
    EXPECT_EQ(heard, (std::vector<float>{-25.5f}));
    slider->SetValue(20.f); // clamped: the bound method gets the widget's value, not the one asked for
    EXPECT_FLOAT_EQ(probe->speed, 0.f);

    probe->calls.clear();
    toggle->SetIsOn(false);
    EXPECT_FALSE(probe->flag);
    EXPECT_FALSE(tw.world.Find("Probe")->transform().Find("Icon")->gameObject().activeSelf())
        << "GameObject.SetActive takes the toggle's value";
    toggle->SetIsOn(true);
    EXPECT_TRUE(probe->flag);
    EXPECT_TRUE(tw.world.Find("Probe/Icon")->activeSelf());

    probe->calls.clear();
    dropdown->SetValue(2);
    EXPECT_EQ(probe->mood, ContentMood::Sleepy) << "an enum parameter takes the whole number";
    EXPECT_EQ(probe->calls, (Lines{"SetMood 2", "SetCount 2"}));

    // Without notification nothing is called.
    probe->calls.clear();
    slider->SetValueWithoutNotify(-70.f);
    dropdown->SetValueWithoutNotify(1);
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(LevelValueEventTest, BindingsFromCodeAreCheckedAgainstTheValueKind) {
    LogCapture log;
    LevelValueEvent<float> e;
    EXPECT_TRUE(e.AddValueBinding(*probe, "SetSpeed"));
    EXPECT_FALSE(e.AddValueBinding(*probe, "SetLabel")) << "takes a text, not the number";
    EXPECT_FALSE(e.AddValueBinding(*probe, "Ping")) << "takes nothing";
    EXPECT_FALSE(e.AddValueBinding(*probe, "Nothing"));
    EXPECT_TRUE(e.AddBinding(*probe, "SetLabel", MethodArg{std::string("moved")}));
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    e.Invoke(0.75f);
    EXPECT_FLOAT_EQ(probe->speed, 0.75f);
    EXPECT_EQ(probe->label, "moved");

    // A destroyed target is skipped.
    tw.world.Destroy(probe->gameObject());
    tw.Step();
    e.Invoke(0.5f);
    slider->SetValue(-1.f);
}

} // namespace
} // namespace hp::test
