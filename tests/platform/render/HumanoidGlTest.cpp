// The procedural characters in a real window (under Xvfb, Mesa's llvmpipe): what the screen shows of
// two poses, and bones and body standing exactly where they stand headless. Skipped without a display.

#include "RigFixture.h"

#include "GlWindowFixture.h"
#include "platform/render/Render.h"
#include "platform/render/detail/Backend.h"
#include "support/ContentRootScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace hp {
namespace {

class HumanoidGlTest : public test::GlWindowTest {
protected:
    void SetUp() override {
        OpenGl(tw.world);
    }

    static void MakeCamera(test::TestWorld& w) {
        GameObject& go = w.Create("Main Camera");
        go.tag = "MainCamera";
        go.transform().SetPosition({0.f, 1.2f, -4.f});
        go.transform().LookAt(Vector3(0.f, 0.8f, 0.f));
        go.AddComponent<Camera>()->backgroundColor = {0.f, 0.f, 1.f, 1.f};
    }

    struct Picture {
        std::vector<std::uint8_t> rgba;
        int width = 0, height = 0;
        int top = 0, bottom = -1; ///< rows with something other than the background, from the top
        int covered = 0;          ///< pixels other than the background
    };

    Picture Draw() {
        tw.Step();
        Picture p;
        EXPECT_TRUE(RenderSystem::Of(tw.world).ReadPixels(p.rgba, p.width, p.height));
        p.top = p.height;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
                if (px[2] > 240 && px[0] < 10 && px[1] < 10) continue; // the background
                ++p.covered;
                p.top = std::min(p.top, y);
                p.bottom = std::max(p.bottom, y);
            }
        return p;
    }

    static int Differing(const Picture& a, const Picture& b) {
        int n = 0;
        for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4)
            n += a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2];
        return n;
    }

    test::ContentRootScope content_{HALLPASS_CONTENT_DIR};
    test::TestWorld tw;
};

TEST_F(HumanoidGlTest, TwoCharactersInDifferentPosesLookDifferent) {
    MakeCamera(tw);
    HumanoidRig& standing = test::MakeCharacter(tw, "Standing", "Student");
    HumanoidRig& lying = test::MakeCharacter(tw, "Lying", "Student");
    lying.GetComponent<Animator>()->Play("Dead");
    for (HumanoidRig* rig : {&standing, &lying})
        rig->GetComponent<Animator>()->speed = 0.f; // poses held still

    lying.gameObject().SetActive(false);
    const Picture idle = Draw();
    const Picture again = Draw();
    standing.gameObject().SetActive(false);
    lying.gameObject().SetActive(true);
    const Picture dead = Draw();

    ASSERT_GT(idle.covered, 500) << "the standing character shows";
    ASSERT_GT(dead.covered, 200) << "the lying character shows";
    EXPECT_EQ(Differing(idle, again), 0) << "the same pose draws the same picture";
    EXPECT_GT(Differing(idle, dead), idle.covered / 2);
    const int standingRows = idle.bottom - idle.top, lyingRows = dead.bottom - dead.top;
    EXPECT_GT(standingRows, 2 * lyingRows) << "tall when standing, flat when lying";
}

/// Bones at every tenth frame and the body's vertices at the end, through idling, walking, sweeping and
/// falling dead.
std::vector<Vector3> PlayScript(test::TestWorld& w) {
    HumanoidRig& rig = test::MakeCharacter(w, "Student_1", "Student");
    Animator& anim = *rig.GetComponent<Animator>();
    std::vector<Vector3> seen;
    auto play = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            w.Step();
            if (i % 10 == 0) {
                const auto bones = test::BonePositions(rig);
                seen.insert(seen.end(), bones.begin(), bones.end());
            }
        }
    };
    play(30);
    anim.SetFloat("Speed", 1.f);
    play(40);
    anim.SetFloat("Speed", 0.f);
    anim.SetInteger("ActionState", 1);
    anim.Play("Cleaning");
    play(40);
    anim.SetInteger("DeathType", 1);
    anim.Play("DeadStart");
    play(60);
    // Headless nobody drew the body: brought up to date now, it must stand as the window drew it.
    rig.bodyRenderer()->UpdateMesh();
    const auto& body = rig.bodyRenderer()->sharedMesh->vertices();
    seen.insert(seen.end(), body.begin(), body.end());
    return seen;
}

TEST_F(HumanoidGlTest, BonesAndBodyStandTheSameHeadlessAndInAWindow) {
    std::vector<Vector3> headless;
    {
        test::TestWorld nullWorld; // the null backend, as headless runs have it
        MakeCamera(nullWorld);
        headless = PlayScript(nullWorld);
        EXPECT_EQ(RenderSystem::Of(nullWorld.world).backend().name(), "null");
    }
    MakeCamera(tw);
    const std::vector<Vector3> windowed = PlayScript(tw);
    EXPECT_GT(RenderSystem::Of(tw.world).stats().drawCalls, 0) << "the window did draw the character";
    ASSERT_EQ(windowed.size(), headless.size());
    int differing = 0;
    for (std::size_t i = 0; i < headless.size(); ++i)
        differing += windowed[i] != headless[i];
    EXPECT_EQ(differing, 0) << "of " << headless.size() << " points";
}

} // namespace
} // namespace hp
