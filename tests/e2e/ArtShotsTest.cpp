// The school as a player sees it, in a window of the phone's landscape shape: the days are played headless
// up to the clock time of each view, then one frame is drawn through OpenGL at each quality level. The
// pictures must show patterns rather than flat colours, and at the high level the light of the morning
// must differ from the evening's. With HALLPASS_ART_SHOTS naming a folder, each picture is written there
// as a PNG to be looked at.

#include "core/TimeManager.h"
#include "level/LevelSceneFrame.h"
#include "npc/MaidBT.h"
#include "npc/Teacher.h"
#include "npc/Student.h"
#include "persistence/GameData.h"
#include "platform/app/SceneManager.h"
#include "platform/app/Window.h"
#include "platform/object/Transform.h"
#include "platform/render/Render.h"
#include "platform/render/detail/Backend.h"
#include "platform/ui/UI.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

namespace hp {
namespace {

class ArtShotsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!HasDisplay()) return;
        std::string error;
        window = Window::Open("Hallpass art", 1280, 720, error).release();
        if (!window) openError = error;
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "no display (set DISPLAY, e.g. under xvfb-run) for the OpenGL tests";
        ASSERT_NE(window, nullptr) << openError;
    }
    void TearDown() override { QualitySettings::SetQualityLevel(1); }

    /// Day `level` played headless until the clock shows `hour`.
    void Play(int level, float hour) {
        GameData::currentLevel = level;
        ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(2)) << SceneManager::Of(tw.world).lastError();
        tw.RunFor(2.5f, 1.f / 30.f);
        TimeManager* clock = TimeManager::Instance();
        ASSERT_NE(clock, nullptr);
        // Every entry of the timetables is announced on the way: the day is played through, not jumped.
        for (int i = 0; i < 30 * 600 && clock->CurrentTime() < hour * 3600.f; ++i)
            tw.Step(1, 1.f / 30.f);
    }

    /// Looks at `at` from `distance` metres (0: as the scene's camera looks), `pitch` degrees down, heading `yaw`; draws one frame at
    /// `quality` through OpenGL and returns the picture's distinct colours (in steps of 8).
    int Shoot(const std::string& name, int quality, const Vector3& at, float distance, float pitch, float yaw) {
        std::string error;
        RenderSystem& render = RenderSystem::Of(tw.world);
        EXPECT_TRUE(render.UseGlBackend(error)) << error;
        render.SetScreenSize(window->width(), window->height());
        QualitySettings::SetQualityLevel(quality);
        if (!look && distance > 0.f) look = &tw.Create("ArtLook").transform();
        if (look) look->SetPosition(at);
        // Far from the player, characters are switched off: she stands a few steps beside the view.
        if (GameObject* player = tw.world.Find("Player"); player && look)
            player->transform().SetPosition(Vector3(at.x, 0.f, at.z) +
                                            math::Euler({0.f, yaw, 0.f}) * Vector3(3.f, 0.f, 0.f));
        if (auto* follow = Camera::main() && look ? Camera::main()->GetComponent<CameraFollow>() : nullptr) {
            follow->target = look;
            follow->distance = distance;
            follow->pitch = pitch;
            follow->yaw = yaw;
            follow->lookHeight = 0.f;
            follow->smoothTime = 0.f;
        }
        tw.Step(3, 1.f / 30.f);
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(render.ReadPixels(rgba, w, h));
        if (const char* folder = std::getenv("HALLPASS_ART_SHOTS"))
            render.Screenshot(std::string(folder) + "/" + name + "_q" + std::to_string(quality) + ".png");
        std::set<int> colours;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4 * 7)
            colours.insert((rgba[i] >> 3) << 10 | (rgba[i + 1] >> 3) << 5 | (rgba[i + 2] >> 3));
        render.SetBackend(nullptr); // the next steps are headless again
        return static_cast<int>(colours.size());
    }

    template <class T> Transform* First() {
        for (T* c : tw.world.FindObjectsOfType<T>())
            if (c->gameObject().activeInHierarchy()) return &c->transform();
        return nullptr;
    }

    test::ContentRootScope root{HALLPASS_CONTENT_DIR};
    test::TestWorld tw{7};
    test::ScratchDataFolder data{"artshots"};
    Transform* look = nullptr;
    static inline Window* window = nullptr;
    static inline std::string openError;
};

TEST_F(ArtShotsTest, TheYardInTheMorningIsPatternedAndTheSunFollowsTheClockAtHighQuality) {
    Play(0, 7.1f);
    for (int q : {1, 2})
        EXPECT_GT(Shoot("yard_morning", q, {30, 0, -8}, 26, 38, 20), 400) << "flat colours at quality " << q;
    const Color morningAmbient = RenderSystem::Of(tw.world).settings.ambientLight;
    TimeManager::Instance()->SetTime(18 * 3600 + 30 * 60);
    tw.Step(2, 1.f / 30.f);
    Shoot("yard_evening", 2, {30, 0, -8}, 26, 38, 20);
    EXPECT_NE(RenderSystem::Of(tw.world).settings.ambientLight, morningAmbient) << "the evening's light is the morning's";
}

TEST_F(ArtShotsTest, TheRoomsOfTheSchoolShowTheirFurniture) {
    Play(3, 8.75f); // the first lesson, the maid on her rounds
    struct View {
        const char* name;
        Vector3 at;
        float distance, pitch, yaw;
    };
    for (const View& v : {View{"classroom_lesson", {7, 0, 19}, 11, 50, 0}, View{"corridor_lockers", {28, 0, 11}, 9, 35, 0},
                          View{"toilets", {6, 0, 5}, 9, 60, 0}, View{"library", {34, 0, 19}, 10, 50, 0},
                          View{"faculty_room", {57, 0, 19}, 8, 55, 0}, View{"gym", {38, 0, 5}, 13, 50, 0}})
        for (int q : {1, 2})
            EXPECT_GT(Shoot(v.name, q, v.at, v.distance, v.pitch, v.yaw), 300) << v.name << " at quality " << q;
    // Close views from in front of each one: the camera looks back along the character's facing.
    auto face = [&](const char* name, Transform* who) {
        ASSERT_NE(who, nullptr) << name;
        for (int q : {1, 2})
            Shoot(name, q, who->position() + Vector3(0, 1.25f, 0), 2.4f, 10, who->eulerAngles().y + 180.f);
    };
    face("teacher_close", First<Teacher>());
    face("maid_close", First<MaidBT>());
    face("student_close", First<Student>());
}

TEST_F(ArtShotsTest, TheCafeteriaAtLunch) {
    Play(1, 11.3f);
    for (int q : {1, 2})
        EXPECT_GT(Shoot("cafeteria_lunch", q, {21, 0, 5}, 13, 50, 0), 300) << "at quality " << q;
}

TEST_F(ArtShotsTest, TheShopShowsItsModel) {
    ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(1)) << SceneManager::Of(tw.world).lastError();
    tw.RunFor(1.f);
    GameObject* button = tw.world.Find("Menu/ShopSlot/ShopButton");
    ASSERT_NE(button, nullptr);
    button->GetComponent<Button>()->Press();
    tw.RunFor(1.5f); // the preview model dresses itself a second after it starts
    for (int q : {1, 2})
        EXPECT_GT(Shoot("shop", q, {}, 0.f, 0.f, 0.f), 100) << "at quality " << q;
}

} // namespace
} // namespace hp
