// The procedural characters: the rig a HumanoidRig builds (bones, parts, the materials appearance swaps
// by name, attachments), the clip each animator state plays on it, and how it follows the real Animator
// through cross-fades, deaths and avatar swaps. Headless: the null backend draws nothing.

#include "RenderFixture.h"
#include "RigFixture.h"

#include "platform/content/Template.h"
#include "platform/object/Scene.h"
#include "platform/render/Render.h"
#include "support/ContentRootScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

namespace hp {
namespace {

using B = HumanoidBone;
using test::BonePosition;

// --- measuring poses ---

struct PoseGap {
    float degrees = 0.f; ///< the most any one bone is turned from the other pose
    float metres = 0.f;  ///< how far the hips are apart
};

// Takes the largest turn over the bones rather than a sum or mean, so one raised arm is enough to
// set two poses apart and many tiny differences are not.
PoseGap Gap(const HumanoidPose& a, const HumanoidPose& b) {
    PoseGap g;
    for (int i = 0; i < kHumanoidBoneCount; ++i)
        g.degrees = std::max(g.degrees, math::Angle(a.rotation[i], b.rotation[i]));
    g.metres = math::Distance(a.hips, b.hips);
    return g;
}

/// Clearly different to the eye: a limb turned by more than 15 degrees, or the body moved 5 cm.
bool Apart(const PoseGap& g) { return g.degrees > 15.f || g.metres > 0.05f; }

// The pose of one clip at one moment, worked out without a rig or an animator, which makes it the
// reference the rig tests compare with. Evaluate's result is not looked at, so a misspelt clip
// name gives the idle pose rather than a failure.
HumanoidPose Pose(std::string_view clip, float fraction, const HumanoidProportions& body, int deathType = 0) {
    HumanoidPose p;
    HumanoidClipParams params;
    params.deathType = deathType;
    HumanoidClips::Evaluate(clip, fraction, body, params, p);
    return p;
}

/// The widest gap between two clips played side by side, over one play.
PoseGap WidestGap(std::string_view a, std::string_view b, const HumanoidProportions& body) {
    // Samples nine moments, 0, 1/8 and so on to 1, and keeps the largest of each measure. The two
    // may come from different moments. Clips that meet at one moment still count as apart if they
    // differ at another.
    PoseGap widest;
    for (int i = 0; i <= 8; ++i) {
        const PoseGap g = Gap(Pose(a, i / 8.f, body), Pose(b, i / 8.f, body));
        widest.degrees = std::max(widest.degrees, g.degrees);
        widest.metres = std::max(widest.metres, g.metres);
    }
    return widest;
}

// One 1.7 m body for the clip tests, so that distances between hips compare like with like.
const HumanoidProportions kBody = HumanoidProportions::Make(1.7f, HumanoidBuild::Male, 1.f);

// --- the clips ---

TEST(HumanoidClipsTest, EveryStateOfTheGamesControllersHasAPoseOfItsOwn) {
    test::ContentRootScope content(HALLPASS_CONTENT_DIR);
    for (const char* name : {"Student", "Player"}) {
        auto controller = AnimatorController::Load(name);
        ASSERT_TRUE(controller) << name;
        for (const AnimatorState& state : controller->layers()[0].states) {
            SCOPED_TRACE(std::string(name) + " / " + state.name);
            EXPECT_TRUE(HumanoidClips::Has(state.clip)) << "no pose for the clip \"" << state.clip << "\"";
            // Idle is what the others are measured against. Its gap to itself is 0, which Apart
            // would reject.
            if (state.clip == "Idle") continue;
            const PoseGap g = WidestGap(state.clip, "Idle", kBody);
            EXPECT_TRUE(Apart(g)) << "looks like standing idle: " << g.degrees << " degrees, " << g.metres
                                  << " m";
        }
    }
}

TEST(HumanoidClipsTest, NoTwoClipsLookAlike) {
    const auto names = HumanoidClips::Names();
    // Guards the loop below against passing on a short or empty list. With 29 names it compares 29
    // * 28 / 2 = 406 pairs, each once, as j starts after i.
    ASSERT_GE(names.size(), 29u);
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            const PoseGap g = WidestGap(names[i], names[j], kBody);
            EXPECT_TRUE(Apart(g)) << names[i] << " and " << names[j] << ": " << g.degrees << " degrees, "
                                  << g.metres << " m";
        }
}

TEST(HumanoidClipsTest, AnUnknownClipGivesTheIdlePose) {
    HumanoidPose p;
    // The result is false but the pose is filled all the same, with idle at the fraction asked
    // for, so a caller can show it without a special case.
    EXPECT_FALSE(HumanoidClips::Evaluate("Juggle", 0.3f, kBody, {}, p));
    EXPECT_LT(Gap(p, Pose("Idle", 0.3f, kBody)).degrees, 1e-3f);
}

TEST(HumanoidClipsTest, ABlendLiesBetweenItsTwoPoses) {
    struct Pair {
        const char* from;
        const char* to;
    };
    for (const Pair& pair : {Pair{"Idle", "Walk"}, Pair{"Sit", "SitTyping"}, Pair{"Dead", "Carried"},
                             Pair{"Carry Body Walk", "Idle"}, Pair{"Cleaning", "Exercise"}}) {
        // The two ends are taken at different moments, as in a cross-fade, where each clip has its
        // own progress.
        const HumanoidPose a = Pose(pair.from, 0.3f, kBody), b = Pose(pair.to, 0.6f, kBody);
        for (float t : {0.25f, 0.5f, 0.75f}) {
            SCOPED_TRACE(std::string(pair.from) + " to " + pair.to + " at " + std::to_string(t));
            HumanoidPose m;
            BlendPoses(a, b, t, m);
            for (int i = 0; i < kHumanoidBoneCount; ++i) {
                // On the shortest arc the two parts add up to the whole. For a bone turned by 40
                // degrees, t = 0.25 must lie 10 from the first pose and 30 from the second; a
                // detour would make the sum larger than 40.
                const float whole = math::Angle(a.rotation[i], b.rotation[i]);
                const float fromA = math::Angle(a.rotation[i], m.rotation[i]);
                const float toB = math::Angle(m.rotation[i], b.rotation[i]);
                EXPECT_NEAR(fromA + toB, whole, 0.05f)
                    << HumanoidBoneName(HumanoidBone(i)) << " leaves the arc";
                EXPECT_NEAR(fromA, t * whole, 0.05f) << HumanoidBoneName(HumanoidBone(i));
            }
            // The hips move in a straight line. One distance alone would allow a whole sphere of
            // places; the two together fix the point at share t between the ends.
            EXPECT_NEAR(math::Distance(a.hips, m.hips), t * math::Distance(a.hips, b.hips), 1e-4f);
            EXPECT_NEAR(math::Distance(m.hips, b.hips), (1.f - t) * math::Distance(a.hips, b.hips), 1e-4f);
        }
    }
}

// What a player sees the body do, measured on a rig of 1.7 m standing at the origin facing +Z.
struct ReadCase {
    const char* clip;
    // Share of the clip that has been played, from 0 to 1.
    float fraction;
    // Completes the failure message after "should show".
    const char* shows;
    // Judges the bones once the pose has been applied. It reads world positions, so it relies on
    // the rig standing at the origin and facing +Z.
    std::function<bool(const HumanoidRig&)> holds;
};

float Y(const HumanoidRig& r, B b) { return BonePosition(r, b).y; }
float Z(const HumanoidRig& r, B b) { return BonePosition(r, b).z; }
// How far a bone is in front of the chest. Measuring from the chest lets a lean carry the hands
// along without counting as a reach.
float Ahead(const HumanoidRig& r, B b) { return Z(r, b) - Z(r, B::Chest); }
bool FeetOnTheFloor(const HumanoidRig& r) {
    // The foot bone sits at the ankle, so on a flat foot it is at ankle height and not at 0.
    const float ankle = r.proportions().ankle;
    return std::abs(Y(r, B::Foot_L) - ankle) < 0.03f && std::abs(Y(r, B::Foot_R) - ankle) < 0.03f;
}
// 1 with the chest facing straight up, -1 facing straight down, and about 0 when the body is
// upright.
float FacingUp(const HumanoidRig& r) { return r.bone(B::Chest)->forward().y; }

// The rows stand alone, so their order is free. A clip may come twice to catch two moments of one
// movement, as Stab does at 0.3 and 0.45.
const ReadCase kReads[] = {
    {"Idle", 0.f, "standing, hands at the sides, feet on the floor",
     [](const HumanoidRig& r) {
         // The limits are metres on the 1.7 m body: the crown may sink by less than 5 cm before
         // this no longer counts as standing.
         return FeetOnTheFloor(r) && Y(r, B::HatAnchor) > 1.65f && std::abs(Ahead(r, B::Hand_L)) < 0.1f &&
                Y(r, B::Hand_R) < Y(r, B::Hips);
     }},
    {"Walk", 0.25f, "a stride: the left foot well ahead of the right",
     [](const HumanoidRig& r) { return Z(r, B::Foot_L) - Z(r, B::Foot_R) > 0.3f; }},
    {"Run", 0.25f, "a long stride",
     [](const HumanoidRig& r) { return Z(r, B::Foot_L) - Z(r, B::Foot_R) > 0.6f; }},
    {"Sit", 0.f, "seated at chair height, knees ahead, feet on the floor",
     [](const HumanoidRig& r) {
         // A bone's position is the joint it turns about, so LowerLeg is the knee and UpperLeg the
         // hip joint. Nearly equal heights mean a level thigh.
         return Y(r, B::Hips) > 0.45f && Y(r, B::Hips) < 0.62f && Z(r, B::LowerLeg_L) > 0.3f &&
                std::abs(Y(r, B::LowerLeg_L) - Y(r, B::UpperLeg_L)) < 0.08f && FeetOnTheFloor(r);
     }},
    {"Sit Cross Legged", 0.f, "seated, the right leg crossed over with its foot off the floor",
     [](const HumanoidRig& r) {
         // The character's left is at smaller x, so a right knee at smaller x than its own hip
         // joint has crossed towards the left leg.
         return Y(r, B::Hips) < 0.62f && Y(r, B::Foot_R) > Y(r, B::Foot_L) + 0.12f &&
                BonePosition(r, B::LowerLeg_R).x < BonePosition(r, B::UpperLeg_R).x;
     }},
    {"EatingLoop", 0.5f, "seated, the right hand up at the mouth",
     [](const HumanoidRig& r) {
         // Given in the head's own space and scaled by the body, so the point follows the head
         // when it bends towards the hand.
         const Vector3 mouth =
             r.bone(B::Head)->TransformPoint(Vector3(0.f, 0.3f * r.proportions().headCentre, 0.f));
         return Y(r, B::Hips) < 0.62f && math::Distance(BonePosition(r, B::Hand_R), mouth) < 0.22f;
     }},
    {"SitTyping", 0.f, "seated, both hands out in front at desk height",
     [](const HumanoidRig& r) {
         bool ok = Y(r, B::Hips) < 0.62f;
         for (B hand : {B::Hand_L, B::Hand_R})
             ok = ok && Ahead(r, hand) > 0.25f && Y(r, hand) > 0.6f && Y(r, hand) < 0.85f;
         return ok;
     }},
    {"Talk", 0.f, "standing, the right hand raised in front",
     [](const HumanoidRig& r) {
         return FeetOnTheFloor(r) && Ahead(r, B::Hand_R) > 0.2f && Y(r, B::Hand_R) > 1.f;
     }},
    {"Cleaning", 0.f, "bent over a broom held out in front with both hands",
     [](const HumanoidRig& r) {
         // The z part of the chest's up axis is the sine of its forward lean, so 0.3 asks for a
         // bend of more than about 17 degrees.
         bool ok = r.bone(B::Chest)->up().z > 0.3f;
         for (B hand : {B::Hand_L, B::Hand_R})
             ok = ok && Ahead(r, hand) > 0.25f && Y(r, hand) > 0.6f && Y(r, hand) < 1.2f;
         return ok;
     }},
    {"ImitateActivity", 0.f, "standing at a counter, both hands in front at waist height",
     [](const HumanoidRig& r) {
         bool ok = Y(r, B::Hips) > 0.9f;
         for (B hand : {B::Hand_L, B::Hand_R})
             ok = ok && Ahead(r, hand) > 0.2f && Y(r, hand) > 0.8f && Y(r, hand) < 1.15f;
         return ok;
     }},
    {"Gardening", 0.f, "down on one knee, a hand at the ground",
     [](const HumanoidRig& r) {
         return Y(r, B::Hips) < 0.6f && Y(r, B::LowerLeg_L) < 0.12f && Y(r, B::Hand_R) < 0.35f;
     }},
    {"ArtClub", 0.25f, "the brush hand up at the canvas",
     [](const HumanoidRig& r) {
         return Y(r, B::Hand_R) > Y(r, B::HatAnchor) - 0.1f && Y(r, B::Hand_R) > Y(r, B::Hand_L) + 0.3f;
     }},
    {"Exercise", 0.5f, "both hands high over the head, feet apart",
     [](const HumanoidRig& r) {
         // Right minus left is positive only while the feet are uncrossed, so this tests both the
         // side and the distance.
         return Y(r, B::Hand_L) > Y(r, B::HatAnchor) && Y(r, B::Hand_R) > Y(r, B::HatAnchor) &&
                BonePosition(r, B::Foot_R).x - BonePosition(r, B::Foot_L).x > 0.4f;
     }},
    {"Exercise Squats", 0.5f, "down in a squat with the feet flat",
     [](const HumanoidRig& r) {
         // Measured against the body's own hip height, so the limit holds for other heights too:
         // on hips at 0.9 m it would be 0.54 m.
         return Y(r, B::Hips) < 0.6f * r.proportions().hipsHeight && FeetOnTheFloor(r);
     }},
    {"Dead", 0.f, "lying on the back",
     [](const HumanoidRig& r) {
         // 0.8 is the cosine of about 37 degrees, the furthest the chest may tilt from facing
         // straight up. The two heights rule out a body that leans back while still sitting.
         return Y(r, B::HatAnchor) < 0.35f && Y(r, B::Chest) < 0.3f && FacingUp(r) > 0.8f;
     }},
    {"Dead Face Down", 0.f, "lying on the face",
     [](const HumanoidRig& r) {
         return Y(r, B::HatAnchor) < 0.35f && Y(r, B::Chest) < 0.3f && FacingUp(r) < -0.8f;
     }},
    {"Carried", 0.f, "limp, face up, the head hanging below the chest",
     [](const HumanoidRig& r) { return FacingUp(r) > 0.5f && Y(r, B::HatAnchor) < Y(r, B::Chest); }},
    {"Stab", 0.3f, "the blade hand raised over the head",
     [](const HumanoidRig& r) { return Y(r, B::Hand_R) > Y(r, B::HatAnchor); }},
    {"Stab", 0.45f, "the blade hand thrust out in front",
     [](const HumanoidRig& r) { return Ahead(r, B::Hand_R) > 0.3f; }},
    {"PickUpBody", 0.4f, "crouched with both hands down at the floor",
     [](const HumanoidRig& r) {
         return Y(r, B::Hand_L) < 0.45f && Y(r, B::Hand_R) < 0.45f && FeetOnTheFloor(r);
     }},
    {"Carry Body Idle", 0.f, "both arms out in front at chest height, carrying",
     [](const HumanoidRig& r) {
         // Feet on the floor and both hands in place are required together; ok gathers them, so
         // one hand out of range fails the row.
         bool ok = FeetOnTheFloor(r);
         for (B hand : {B::Hand_L, B::Hand_R})
             ok = ok && Ahead(r, hand) > 0.35f && Y(r, hand) > 1.f && Y(r, hand) < 1.45f;
         return ok;
     }},
    {"Carry Bag Idle", 0.f, "the right hand up at the shoulder holding the bag",
     [](const HumanoidRig& r) { return Y(r, B::Hand_R) > Y(r, B::UpperArm_R) + 0.1f; }},
};

/// Where the telling bones are, for a failure message.
std::string Describe(const HumanoidRig& r) {
    std::string out;
    for (B b : {B::Hips, B::Chest, B::HatAnchor, B::Hand_L, B::Hand_R, B::LowerLeg_L, B::Foot_L, B::Foot_R}) {
        const Vector3 p = BonePosition(r, b);
        // snprintf cuts a long line to the 96 bytes instead of writing past them. The temporary
        // string with the bone's name lives until the call is over, so its c_str() stays valid
        // throughout.
        char line[96];
        std::snprintf(line, sizeof line, "\n  %-10s %6.3f %6.3f %6.3f",
                      std::string(HumanoidBoneName(b)).c_str(), p.x, p.y, p.z);
        out += line;
    }
    return out;
}

TEST(HumanoidClipsTest, EachPoseReadsAsWhatTheCharacterDoes) {
    test::TestWorld tw;
    // One rig serves all the rows. The world is not stepped in between, so what is judged is the
    // pose from ApplyPose alone.
    HumanoidRig& rig = test::MakeCharacter(tw, "Body", "");
    for (const ReadCase& c : kReads) {
        rig.ApplyPose(Pose(c.clip, c.fraction, rig.proportions()));
        EXPECT_TRUE(c.holds(rig)) << c.clip << " at " << c.fraction << " should show " << c.shows
                                  << Describe(rig);
    }
}

// --- the rig ---

class HumanoidRigTest : public ::testing::Test {
protected:
    // Declared before tw, so the content root is in place when the world is made and is given up
    // only after the world is gone.
    test::ContentRootScope content_{HALLPASS_CONTENT_DIR};
    test::TestWorld tw;
};

/// The lowest point of one of the body's sub-meshes, in the rig's space (the body's materials in order:
/// skin, hair, face_eyes, top, bottom, shoes).
float Lowest(const HumanoidRig& rig, int subMesh) {
    // A sub-mesh is a range of triangle indices, not of vertices, so each index is looked up, and
    // a shared vertex is just seen again. The vertices are read as last skinned: bring the body up
    // to date first. A part without indices would give 1e9.
    const Mesh& mesh = *rig.bodyRenderer()->sharedMesh;
    const SubMesh& part = mesh.GetSubMesh(subMesh);
    float lowest = 1e9f;
    for (std::uint32_t k = 0; k < part.indexCount; ++k)
        lowest = std::min(lowest, mesh.vertices()[mesh.triangles()[part.indexStart + k]].y);
    return lowest;
}
// Places in the material order given above; they must change together with it.
constexpr int kSkinMesh = 0, kHairMesh = 1, kBottomMesh = 4;

TEST_F(HumanoidRigTest, BuildsEveryBoneUnderRigAndOneSkinnedBody) {
    // The callback puts the character on layer 9, which the bones are expected to have taken over
    // below.
    HumanoidRig& rig = test::MakeCharacter(tw, "Student_1", "", Vector3(2.f, 0.f, 3.f),
                                           [](HumanoidRig& r) { r.gameObject().layer = 9; });
    GameObject& go = rig.gameObject();
    ASSERT_TRUE(rig.isBuilt());
    ASSERT_EQ(go.transform().Find("Rig"), rig.rigRoot());
    EXPECT_EQ(rig.rigRoot()->parent(), &go.transform());

    for (int i = 0; i < kHumanoidAnchorCount; ++i) {
        Transform* bone = rig.bone(HumanoidBone(i));
        ASSERT_NE(bone, nullptr) << i;
        EXPECT_EQ(bone->gameObject().name, HumanoidBoneName(HumanoidBone(i)));
        EXPECT_TRUE(bone->IsChildOf(*rig.rigRoot()));
        EXPECT_EQ(bone->gameObject().tag, "Untagged") << "no bone may pass for the character";
        EXPECT_EQ(bone->gameObject().layer, 9);
    }
    // The chains are what lets a turned upper arm carry the forearm and the hand. Hips is not
    // listed, because its parent is the rig root and no bone.
    const std::pair<B, B> parents[] = {
        {B::Spine, B::Hips},
        {B::Chest, B::Spine},
        {B::Neck, B::Chest},
        {B::Head, B::Neck},
        {B::HatAnchor, B::Head},
        {B::UpperArm_L, B::Chest},
        {B::LowerArm_L, B::UpperArm_L},
        {B::Hand_L, B::LowerArm_L},
        {B::UpperArm_R, B::Chest},
        {B::LowerArm_R, B::UpperArm_R},
        {B::Hand_R, B::LowerArm_R},
        {B::UpperLeg_L, B::Hips},
        {B::LowerLeg_L, B::UpperLeg_L},
        {B::Foot_L, B::LowerLeg_L},
        {B::UpperLeg_R, B::Hips},
        {B::LowerLeg_R, B::UpperLeg_R},
        {B::Foot_R, B::LowerLeg_R},
    };
    EXPECT_EQ(rig.bone(B::Hips)->parent(), rig.rigRoot());
    for (const auto& [child, parent] : parents)
        EXPECT_EQ(rig.bone(child)->parent(), rig.bone(parent)) << HumanoidBoneName(child);

    // The character's one skinned mesh, and no mesh renderer beneath it (distance culling tells the
    // body from the vision cones by that).
    const auto renderers = go.GetComponentsInChildren<Renderer>();
    ASSERT_EQ(renderers.size(), 1u);
    EXPECT_EQ(renderers[0], rig.bodyRenderer());
    EXPECT_EQ(&rig.bodyRenderer()->gameObject(), &rig.rigRoot()->gameObject());
    EXPECT_EQ(go.GetComponentInChildren<SkinnedMeshRenderer>(), rig.bodyRenderer());
    // Standing idle: soles on the floor, crown at the rig's height, where the character stands.
    const Bounds body = rig.bodyRenderer()->bounds();
    EXPECT_NEAR(body.min().y, 0.f, 0.02f);
    EXPECT_NEAR(body.max().y, 1.7f, 0.05f);
    EXPECT_NEAR(body.center.x, 2.f, 0.05f);
    EXPECT_NEAR(BonePosition(rig, B::HatAnchor).y, 1.7f, 0.02f);
}

TEST_F(HumanoidRigTest, TheBodyHoldsTheMaterialsAppearanceSwapsByName) {
    HumanoidRig& rig = test::MakeCharacter(tw, "Student_1", "");
    SkinnedMeshRenderer* body = rig.bodyRenderer();
    ASSERT_NE(body, nullptr);
    const std::vector<std::string> expected{"skin", "hair", "face_eyes", "top", "bottom", "shoes"};
    // Materials pair with sub-meshes by index, so the counts and the order must both match for a
    // named material to colour its own part.
    ASSERT_EQ(body->sharedMesh->subMeshCount(), int(expected.size()));
    ASSERT_EQ(body->materials.size(), expected.size());
    for (std::size_t m = 0; m < expected.size(); ++m) {
        EXPECT_EQ(body->materials[m]->name, expected[m]);
        EXPECT_GT(body->sharedMesh->GetSubMesh(int(m)).indexCount, 0u) << expected[m];
        // Appearance's tests (case-sensitive substrings) find exactly the hair and the eyes.
        const std::string& name = body->materials[m]->name;
        EXPECT_EQ(name.find("hair") != std::string::npos, m == 1) << name;
        EXPECT_EQ(name.find("face") != std::string::npos || name.find("eyes") != std::string::npos, m == 2)
            << name;
    }
    EXPECT_EQ(body->sharedMesh->Validate(), "");
}

TEST_F(HumanoidRigTest, TheBodyFollowsTheBonesOnlyWhenItShowsAndMoves) {
    HumanoidRig& rig = test::MakeCharacter(tw, "Student_1", "");
    // A reference to the live mesh, so the vertexVersion() calls below see each rewrite.
    const Mesh& mesh = *rig.bodyRenderer()->sharedMesh;
    const float crown = rig.proportions().height;

    rig.ApplyPose(Pose("Exercise", 0.5f, rig.proportions()));
    // bounds() brings the body up to date with the bones, so the new pose shows here without a
    // frame being drawn.
    EXPECT_GT(rig.bodyRenderer()->bounds().max().y, crown + 0.25f) << "hands over the head";
    rig.ApplyPose(Pose("Dead", 0.f, rig.proportions()));
    EXPECT_LT(rig.bodyRenderer()->bounds().max().y, 0.5f) << "the whole body on the floor";
    EXPECT_GT(rig.bodyRenderer()->bounds().size().z, 1.3f) << "stretched out";

    // Nothing rewritten while nothing moves, or while the body is hidden; all of it once it shows again.
    const std::uint64_t still = mesh.vertexVersion();
    // The same pose once more: no bone moves, so neither this nor the three frames after it give a
    // reason to skin.
    rig.ApplyPose(Pose("Dead", 0.f, rig.proportions()));
    tw.Step(3);
    EXPECT_EQ(mesh.vertexVersion(), still);
    rig.bodyRenderer()->SetEnabled(false);
    // Posed while hidden, so the change stays pending. Showing the body again does not apply it by
    // itself, as the check after the step confirms.
    rig.ApplyPose(Pose("Sit", 0.f, rig.proportions()));
    EXPECT_EQ(mesh.vertexVersion(), still);
    rig.bodyRenderer()->SetEnabled(true);
    tw.Step();
    EXPECT_EQ(mesh.vertexVersion(), still) << "no camera drew it, nobody asked where it is";
    // This call does the skinning: the version is the old one just before it and a new one just
    // after. The order of these checks is therefore part of the test.
    EXPECT_NEAR(rig.bodyRenderer()->bounds().min().y, 0.f, 0.02f) << "seated, feet on the floor";
    EXPECT_NE(mesh.vertexVersion(), still);
    EXPECT_LT(rig.bodyRenderer()->bounds().max().y, crown - 0.3f);

    // A bone turned by hand carries its part of the body with it.
    const float before = rig.bodyRenderer()->bounds().max().y;
    // The arm hangs down in the pose, so half a turn about x points it up and raises the top of
    // the body's box.
    rig.bone(B::UpperArm_R)->SetLocalEulerAngles(Vector3(180.f, 0.f, 0.f));
    tw.Step();
    EXPECT_GT(rig.bodyRenderer()->bounds().max().y, before + 0.15f) << "the arm up";
}

// --- skinning what is drawn ---

/// A body turned by hand every frame, and cameras that see it or do not.
class BodySkinningTest : public test::RenderTest {
protected:
    // Made while the fixture is constructed, in the base's world. mesh is taken from the rig, so
    // the two members must keep this order.
    HumanoidRig& rig = test::MakeCharacter(tw, "Student_1", "");
    const Mesh& mesh = *rig.bodyRenderer()->sharedMesh;

    /// One frame with the right arm turned a little further; whether the body was skinned and drawn.
    std::pair<bool, bool> FrameWithTheArmMoving() {
        // A new angle on each call leaves something to skin in each frame. A body that stays
        // unskinned was therefore passed over because it was not drawn, not because it stood
        // still.
        arm_ += 10.f;
        rig.bone(B::UpperArm_R)->SetLocalEulerAngles(Vector3(arm_, 0.f, 0.f));
        // Read after the arm has turned and just before the frame, so only skinning done by the
        // frame itself counts.
        const std::uint64_t before = mesh.vertexVersion();
        Frame();
        // Finds the body among the recorded draws by its mesh's address. This needs the recorder,
        // so the test that drops it steps the world itself.
        const bool drawn = std::any_of(recorder->draws.begin(), recorder->draws.end(),
                                       [&](const DrawItem& d) { return d.mesh == &mesh; });
        return {mesh.vertexVersion() != before, drawn};
    }

private:
    float arm_ = 0.f;
};

TEST_F(BodySkinningTest, OnlyABodyACameraDrawsIsSkinned) {
    struct Case {
        const char* what;
        Vector3 camera, euler;
        bool drawn;
    };
    // The far plane is set to 30 below: from z = -6 the body is about 6 m away and inside it, from
    // z = -60 it is about 60 m away and outside, though straight ahead.
    const Case cases[] = {
        {"looking at it", {0.f, 1.f, -6.f}, {0.f, 0.f, 0.f}, true},
        {"looking away", {0.f, 1.f, -6.f}, {0.f, 180.f, 0.f}, false},
        {"beyond the far clip", {0.f, 1.f, -60.f}, {0.f, 0.f, 0.f}, false},
    };
    Camera& camera = MakeCamera(cases[0].camera);
    camera.farClipPlane = 30.f;
    for (const Case& c : cases) {
        camera.transform().SetPosition(c.camera);
        camera.transform().SetEulerAngles(c.euler);
        // Three frames a case, so a body drawn or skinned one frame late after the camera's move
        // fails too.
        for (int frame = 0; frame < 3; ++frame) {
            const auto [skinned, drawn] = FrameWithTheArmMoving();
            EXPECT_EQ(drawn, c.drawn) << c.what;
            EXPECT_EQ(skinned, c.drawn) << c.what;
        }
    }
    // Asked where it is, a body nobody draws follows its bones all the same.
    const float before = rig.bodyRenderer()->bounds().max().y;
    rig.bone(B::UpperArm_R)->SetLocalEulerAngles(Vector3(180.f, 0.f, 0.f));
    EXPECT_GT(rig.bodyRenderer()->bounds().max().y, before + 0.15f);
}

TEST_F(BodySkinningTest, CullingGoesByTheBonesNotByTheLastSkin) {
    // Skinned standing at the origin, then its hips carried 3 m aside without a frame: a narrow view of
    // where the bones are now must draw the body, though the last skin lies outside it.
    Camera& camera = MakeCamera({0.f, 1.f, -6.f});
    Frame();
    // The test means nothing unless the old skin lies well away from x = 3, so it stops here if it
    // does not.
    ASSERT_LT(mesh.bounds().max().x, 0.5f) << "skinned at the origin";
    // A copy of the present pose with only the hips moved. The other bones hang from the hips, so
    // the whole body goes 3 m along x.
    HumanoidPose moved = rig.pose();
    moved.hips += Vector3(3.f, 0.f, 0.f);
    rig.PoseBones(moved);
    camera.transform().SetPosition({3.f, 1.f, -3.f});
    // At 3 m a 10 degree view spans 2 * 3 * tan(5°), about 0.52 m. The old skin ends below x = 0.5
    // while the camera looks along x = 3, so culling by the old box would drop the body.
    camera.fieldOfView = 10.f;
    const auto [skinned, drawn] = FrameWithTheArmMoving();
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(skinned);
    // Asks the mesh and not the renderer, whose bounds() would skin the body itself and so prove
    // nothing about the draw.
    EXPECT_GT(mesh.bounds().min().x, 2.5f) << "drawn where the bones are";

    // Looking past it, the same box leaves it out.
    camera.transform().SetEulerAngles({0.f, 45.f, 0.f});
    EXPECT_FALSE(FrameWithTheArmMoving().second);
}

TEST_F(BodySkinningTest, TheNullBackendSkinsAndDrawsNothing) {
    MakeCamera({0.f, 1.f, -6.f});
    render().SetBackend(CreateNullRenderBackend()); // the recorder is gone with the old backend
    recorder = nullptr;
    // Taken after the change of backend, so the three frames and any rewriting of vertices are
    // counted under the null backend only.
    const std::uint64_t frames = stats().frames, still = mesh.vertexVersion();
    for (int frame = 1; frame <= 3; ++frame) {
        // The bones do move in each frame, so an unchanged mesh shows that skinning was left out
        // and not that there was nothing to do.
        rig.bone(B::UpperArm_R)->SetLocalEulerAngles(Vector3(10.f * frame, 0.f, 0.f));
        tw.Step();
    }
    EXPECT_EQ(mesh.vertexVersion(), still);
    // Frames are still counted; what falls away is the work within them, for the camera as well as
    // for the draw calls.
    EXPECT_EQ(stats().frames, frames + 3);
    EXPECT_EQ(stats().cameras, 0);
    EXPECT_EQ(stats().drawCalls, 0);
    EXPECT_FALSE(render().drawsFrames());
}

TEST_F(HumanoidRigTest, ShapeFollowsHeightBuildAndClothes) {
    struct Shape {
        float height;
        HumanoidBuild build;
        HairStyle hair;
        bool skirt;
    };
    // Filled by the first shape and read by the second, so Short has to stay ahead of Long in the
    // list. Both are 1.5 m tall, which makes the two lengths comparable.
    float shortHair = 0.f;
    float shoulders[2] = {0.f, 0.f};
    for (const Shape& s : {Shape{1.5f, HumanoidBuild::Male, HairStyle::Short, false},
                           Shape{1.5f, HumanoidBuild::Female, HairStyle::Long, true},
                           Shape{1.9f, HumanoidBuild::Female, HairStyle::Ponytail, false},
                           Shape{1.62f, HumanoidBuild::Male, HairStyle::Bun, true}}) {
        SCOPED_TRACE(std::to_string(s.height) + (s.skirt ? " skirt" : " trousers"));
        HumanoidRig& rig = test::MakeCharacter(tw, "Character", "", Vector3(0.f), [&](HumanoidRig& r) {
            r.height = s.height;
            r.build = s.build;
            r.hairStyle = s.hair;
            r.skirt = s.skirt;
        });
        EXPECT_NEAR(BonePosition(rig, B::HatAnchor).y, s.height, 0.02f);
        // Also brings the skin up to date, so the Lowest calls below read the finished body. Keep
        // it ahead of them.
        EXPECT_NEAR(rig.bodyRenderer()->bounds().max().y, s.height, 0.05f);
        if (s.skirt) {
            // On the 1.5 m body the skirt must end above 0.45 m while skin reaches below 0.15 m.
            // With trousers the two limits change places.
            EXPECT_GT(Lowest(rig, kBottomMesh), 0.3f * s.height) << "the skirt ends above the knees";
            EXPECT_LT(Lowest(rig, kSkinMesh), 0.1f * s.height) << "bare legs below it";
        } else {
            EXPECT_LT(Lowest(rig, kBottomMesh), 0.1f * s.height) << "trousers to the ankles";
            EXPECT_GT(Lowest(rig, kSkinMesh), 0.3f * s.height) << "no skin below the hands";
        }
        // An exact comparison works because the height comes from the same 1.5f literal. It picks
        // the two shapes that differ in build but not in height.
        if (s.height == 1.5f) {
            // The build's value is used as the index, so Male and Female must be 0 and 1. Right
            // minus left is positive, as the left side is at smaller x.
            shoulders[int(s.build)] = BonePosition(rig, B::UpperArm_R).x - BonePosition(rig, B::UpperArm_L).x;
            if (s.hair == HairStyle::Short)
                shortHair = Lowest(rig, kHairMesh);
            else
                EXPECT_LT(Lowest(rig, kHairMesh), shortHair - 0.05f) << "long hair falls below a short cut";
        }
        // Destroyed at once, so that the next shape does not stand on the same spot as this one.
        tw.world.DestroyImmediate(rig.gameObject());
    }
    EXPECT_LT(shoulders[int(HumanoidBuild::Female)], shoulders[int(HumanoidBuild::Male)]);
}

TEST_F(HumanoidRigTest, AttachmentsRideOnTheirBones) {
    test::ContentRootScope fixtures;
    GameObject* go = Template("rig/WithProps").Instantiate(Vector3(1.f, 0.f, 0.f), math::Identity);
    ASSERT_NE(go, nullptr);
    auto* rig = go->GetComponent<HumanoidRig>();
    ASSERT_NE(rig, nullptr);
    EXPECT_NEAR(BonePosition(*rig, B::HatAnchor).y, 1.8f, 0.02f);
    // Index 1 is the hair in the body's material order.
    EXPECT_EQ(rig->bodyRenderer()->materials[1]->color, Color(0.8f, 0.2f, 0.1f, 1.f)) << "its hair colour";

    Transform* broom = go->transform().Find("Rig/Hips/Spine/Chest/UpperArm_R/LowerArm_R/Hand_R/Broom");
    ASSERT_NE(broom, nullptr) << "moved onto the right hand";
    // The exact offset matters: the same numbers are used below to work out where the broom has to
    // be once the hand has moved.
    EXPECT_EQ(broom->localPosition(), Vector3(0.f, -0.06f, 0.02f)) << "its local pose is now the hand's";
    ASSERT_NE(rig->hatAnchor()->Find("Hat"), nullptr);

    rig->ApplyPose(Pose("Cleaning", 0.3f, rig->proportions()));
    // Worked out from the hand after the pose, so a broom that stayed behind, or that hangs from
    // another bone, would miss it.
    const Vector3 expected = rig->bone(B::Hand_R)->TransformPoint(Vector3(0.f, -0.06f, 0.02f));
    EXPECT_LT(math::Distance(broom->position(), expected), 1e-4f);

    const std::string error = CheckTemplate("rig/BadBone", tw.world.CreateScene("scratch"));
    // The message has to name both the field and the unknown bone, so that the faulty entry can be
    // found in the template.
    EXPECT_NE(error.find("attachments"), std::string::npos) << error;
    EXPECT_NE(error.find("Hand_X"), std::string::npos) << error;
}

// Adds a template's name as the parameter to the rig fixture, so one test body runs for each name
// listed below.
class CharacterTemplateRigTest : public HumanoidRigTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CharacterTemplateRigTest, TheTemplateWearsARigItsAnimatorDrives) {
    GameObject* go = Template(GetParam()).Instantiate(Vector3(0.f), math::Identity);
    ASSERT_NE(go, nullptr);
    auto* rig = go->GetComponent<HumanoidRig>();
    ASSERT_NE(rig, nullptr);
    ASSERT_TRUE(rig->isBuilt());
    auto* anim = go->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(rig->FindDriver(), anim);
    EXPECT_FALSE(anim->GetAvatar().empty()) << "the rig names its skeleton";
    // Both must still hang directly from the character and not from a bone, or the poses would
    // move them about.
    EXPECT_EQ(go->transform().Find("Eye")->parent(), &go->transform());
    EXPECT_EQ(go->transform().Find("PickUp")->parent(), &go->transform());

    tw.Step(20);
    const AnimatorStateInfo state = anim->GetCurrentAnimatorStateInfo(0);
    // Rebuilds the pose from the animator's state, with no help from the rig, and expects the
    // same. Only the current state is used, so this holds while no cross-fade is running.
    const PoseGap g = Gap(rig->pose(), Pose(state.clip, state.ClipFraction(), rig->proportions()));
    EXPECT_LT(g.degrees, 0.01f) << state.name;
    EXPECT_LT(g.metres, 1e-5f) << state.name;
}

// The lambda names each test after its template instead of a number. GoogleTest takes only
// letters, digits and underscores there, so a template path with a slash would need converting.
INSTANTIATE_TEST_SUITE_P(Templates, CharacterTemplateRigTest, ::testing::Values("Student", "Teacher", "Maid"),
                         [](const auto& p) { return std::string(p.param); });

// --- following the animator ---

TEST_F(HumanoidRigTest, FollowsItsAnimatorThroughACrossFade) {
    HumanoidRig& rig = test::MakeCharacter(tw, "Student_1", "Student");
    Animator& anim = *rig.GetComponent<Animator>();
    tw.Step(10);
    ASSERT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_LT(
        Gap(rig.pose(), Pose("Idle", anim.GetCurrentAnimatorStateInfo(0).ClipFraction(), rig.proportions()))
            .degrees,
        0.01f);

    anim.SetFloat("Speed", 1.f); // Idle to Walk, a 0.2 s cross-fade
    tw.Step(7);
    // During a fade, current is already the state being entered and previous the one being left.
    // The asserts on blend make sure that seven frames fall well inside the fade; with another
    // frame time or fade length the test stops here.
    const AnimatorLayerPose lp = anim.GetLayerPose(0);
    ASSERT_TRUE(lp.current.IsName("Walk"));
    ASSERT_TRUE(lp.previous.IsName("Idle"));
    ASSERT_GT(lp.blend, 0.2f);
    ASSERT_LT(lp.blend, 0.8f);
    const HumanoidPose idle = Pose("Idle", lp.previous.ClipFraction(), rig.proportions());
    const HumanoidPose walk = Pose("Walk", lp.current.ClipFraction(), rig.proportions());
    HumanoidPose expected;
    // blend is the share of the new clip: at 0.6 each bone is 60 % of the way from idle to walk.
    // Each clip is taken at its own fraction, not at a common one.
    BlendPoses(idle, walk, lp.blend, expected);
    EXPECT_LT(Gap(rig.pose(), expected).degrees, 0.01f);
    // Rules out a rig that jumps straight to the new clip, which the comparison with the blend
    // alone would catch less plainly.
    EXPECT_TRUE(Apart(Gap(rig.pose(), walk))) << "still on its way from idle";
    // The bones themselves carry the pose.
    EXPECT_LT(math::Angle(rig.bone(B::UpperLeg_L)->localRotation(), expected[B::UpperLeg_L]), 0.01f);
    EXPECT_LT(math::Distance(rig.bone(B::Hips)->localPosition(), expected.hips), 1e-5f);

    // Time for the fade to finish, after which Walk alone must account for the pose.
    tw.Step(30);
    const AnimatorStateInfo now = anim.GetCurrentAnimatorStateInfo(0);
    EXPECT_LT(Gap(rig.pose(), Pose("Walk", now.ClipFraction(), rig.proportions())).degrees, 0.01f);
}

TEST_F(HumanoidRigTest, DeathTypeDecidesWhichWayTheBodyFalls) {
    struct Fall {
        int deathType;
        const char* lies;
        float facing; ///< sign of the chest's forward against up
    };
    for (const Fall& f : {Fall{0, "Dead", 1.f}, Fall{1, "Dead Face Down", -1.f}}) {
        SCOPED_TRACE(f.lies);
        HumanoidRig& rig = test::MakeCharacter(tw, "Victim", "Student");
        Animator& anim = *rig.GetComponent<Animator>();
        tw.Step();
        // Set before DeadStart is played, so the fall has its direction from its first frame.
        anim.SetInteger("DeathType", f.deathType);
        anim.Play("DeadStart");
        // Stops just short of the end of the fall; the further half second below goes past it. The
        // checks so look at both sides of the change of state.
        tw.RunFor(1.99f);
        // The fall ends in the pose the body then keeps: no turn-over when the animator moves on.
        const HumanoidPose fallen = rig.pose();
        // Five degrees and not a hundredth, because the fall has a last moment still to go.
        EXPECT_LT(Gap(fallen, Pose(f.lies, 0.f, rig.proportions())).degrees, 5.f);
        tw.RunFor(0.5f);
        EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName(f.lies));
        EXPECT_LT(Y(rig, B::HatAnchor), 0.35f);
        // The sign folds both falls into one check: face down, a facing of -0.9 times -1 gives
        // 0.9.
        EXPECT_GT(f.facing * FacingUp(rig), 0.8f);
        tw.world.DestroyImmediate(rig.gameObject());
    }
}

TEST_F(HumanoidRigTest, PrefersTheAnimatorWithItsAvatar) {
    // The player: one animator on the root drives whichever costume is worn; each costume model has its own.
    GameObject& player = tw.Create("Player");
    auto* shared = player.AddComponent<Animator>();
    shared->SetController("Player");
    shared->SetAvatar("Costume_1");
    GameObject& costume = tw.Create("Costume_1", &player.transform());
    // Kept inactive until the rig has its avatar and the animator its controller, so both are in
    // place when the costume is switched on.
    costume.SetActive(false);
    auto* own = costume.AddComponent<Animator>();
    own->SetController("Student");
    auto* rig = costume.AddComponent<HumanoidRig>();
    rig->avatar = "Costume_1";
    costume.SetActive(true);
    EXPECT_EQ(own->GetAvatar(), "Costume_1") << "the rig names the model's own skeleton";

    // Both animators are enabled here, so this shows that the one wearing the rig's avatar wins
    // over the one on the rig's own object.
    EXPECT_EQ(rig->FindDriver(), shared);
    // Only the shared animator is told to stab, so a pose far from idle shows which of the two
    // moves the bones.
    shared->Play("Stab");
    tw.Step(12);
    EXPECT_TRUE(Apart(Gap(rig->pose(), Pose("Idle", 0.f, rig->proportions())))) << "stabbing";

    shared->SetAvatar("Costume_2"); // another costume is worn now
    // With no match on the shared animator the rig falls back on its own. Enabled matters as well:
    // with both switched off there is no driver at all.
    EXPECT_EQ(rig->FindDriver(), own);
    shared->SetEnabled(false);
    own->SetEnabled(false);
    EXPECT_EQ(rig->FindDriver(), nullptr);
    const HumanoidPose held = rig->pose();
    tw.Step(5);
    EXPECT_LT(Gap(rig->pose(), held).degrees, 1e-4f) << "without an animator the rig keeps its pose";
}

TEST_F(HumanoidRigTest, AnUnknownClipStandsIdleWithOneWarning) {
    // A controller with one looping state, for which there is no pose, so each of the 30 frames
    // below asks for the unknown clip again.
    auto controller = AnimatorController::FromJson(
        Json::parse(R"({"layers": [{"states": [{"name": "Juggle", "length": 1, "loop": true}]}]})"),
        "Juggler", "inline");
    ASSERT_TRUE(controller);
    HumanoidRig& rig = test::MakeCharacter(tw, "Juggler", "");
    rig.gameObject().AddComponent<Animator>()->SetController(controller);
    // Listens from here on, after the setup and before the first frame. A warning repeated in each
    // frame would be counted up to 30 times.
    test::LogCapture log;
    tw.Step(30);
    EXPECT_LT(Gap(rig.pose(),
                  Pose("Idle", rig.GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).ClipFraction(),
                       rig.proportions()))
                  .degrees,
              0.01f);
    int warnings = 0;
    for (const std::string& line : log.lines)
        warnings += line.find("Juggle") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

} // namespace
} // namespace hp
