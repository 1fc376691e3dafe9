// The clips: one pose function per state of the characters' and the player's animators. Each reads the
// clip fraction (0..1 of one play), so a looping clip is a cycle in its phase and a one-shot clip a run
// of key poses. Every pose is made to read at a glance from the game's camera: what a character is doing
// shows in its outline (seated, kneeling, lying, arms up, arms forward), not in small details.
//
// Angles are degrees through the helpers below, which name the movement rather than the axis:
//   Arm(side, forward, outward, elbow, across) - raise the upper arm forward / away from the body, bend
//       the elbow (forearm forward), then swing the raised arm across the chest;
//   Leg(side, forward, outward, knee, foot)     - swing the thigh forward / out, bend the knee (shin back);
//   Torso(lean, twist, side)                    - lean forward, turn right, bend to the left, spread over
//       spine and chest; Look(nod, turn, tilt) likewise over neck and head.

#include "platform/render/Humanoid.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hp {

// --- proportions ---

HumanoidProportions HumanoidProportions::Make(float heightMetres, HumanoidBuild build, float bulkFactor) {
    const float h = std::clamp(heightMetres, 1.f, 2.2f);
    const float k = std::clamp(bulkFactor, 0.7f, 1.5f);
    const bool female = build == HumanoidBuild::Female;
    HumanoidProportions p;
    p.height = h;
    p.ankle = 0.045f * h;
    p.lowerLeg = 0.245f * h;
    p.upperLeg = 0.235f * h;
    p.hipJointDrop = 0.03f * h;
    p.hipsHeight = p.ankle + p.lowerLeg + p.upperLeg + p.hipJointDrop;
    p.hipHalfWidth = (female ? 0.058f : 0.052f) * h * k;
    p.spine = 0.08f * h;
    p.chest = 0.1f * h;
    p.neck = 0.11f * h;
    p.headBase = 0.035f * h;
    p.head = Vector3(0.052f, 0.068f, 0.06f) * h;
    p.headCentre = 0.052f * h;
    p.shoulderHeight = 0.085f * h;
    p.shoulderHalfWidth = (female ? 0.098f : 0.112f) * h * k;
    p.upperArm = 0.175f * h;
    p.lowerArm = 0.15f * h;
    p.hand = 0.07f * h;
    p.footLength = 0.15f * h;
    p.torsoDepth = 0.12f * h * k;
    p.armRadius = 0.024f * h * k;
    p.legRadius = 0.036f * h * k;
    return p;
}

// --- blending ---

void BlendPoses(const HumanoidPose& a, const HumanoidPose& b, float t, HumanoidPose& out) {
    t = math::Clamp01(t);
    out.hips = math::Lerp(a.hips, b.hips, t);
    for (int i = 0; i < kHumanoidBoneCount; ++i)
        out.rotation[i] = math::Slerp(a.rotation[i], b.rotation[i], t);
}

namespace {

using B = HumanoidBone;
constexpr float kTau = 6.28318531f;
constexpr float kPi = 3.14159265f;

enum class Side { Left, Right };

struct ClipInput {
    const HumanoidProportions& body;
    float t;     ///< fraction of the clip, 0..1
    float phase; ///< t as an angle, radians: one cycle per play of a looping clip
    const HumanoidClipParams& params;
};

using ClipFn = void (*)(const ClipInput&, HumanoidPose&);

/// math::Euler (turns about Y, then X, then Z), sparing the turns by no angle that most bones have: such a
/// turn is the identity, and multiplying by it changes no component (a zero may change its sign), so the
/// pose is what math::Euler gives.
Quaternion Euler(float x, float y, float z) {
    const Vector3 r = glm::radians(Vector3(x, y, z));
    Quaternion q = math::Identity;
    bool turned = false;
    const auto turn = [&](float angle, const Vector3& axis) {
        if (angle == 0.f) return;
        const Quaternion by = glm::angleAxis(angle, axis);
        q = turned ? q * by : by;
        turned = true;
    };
    turn(r.y, math::Up);
    turn(r.x, math::Right);
    turn(r.z, math::Forward);
    return q;
}
float Smooth(float t) {
    t = math::Clamp01(t);
    return t * t * (3.f - 2.f * t);
}
/// 0 at the start of a cycle, 1 half way, back to 0 at its end.
float Wave(float phase) { return 0.5f - 0.5f * std::cos(phase); }
float Radians(float degrees) { return degrees * (kPi / 180.f); }

// --- movement helpers ---

void Arm(HumanoidPose& p, Side s, float forward, float outward, float elbow, float across = 0.f) {
    const bool left = s == Side::Left;
    // z turns a hanging limb towards +X, so the left arm goes out with negative angles; y swings a raised
    // arm towards +X, so across the chest is positive for the left arm.
    p[left ? B::UpperArm_L : B::UpperArm_R] =
        Euler(-forward, left ? across : -across, left ? -outward : outward);
    p[left ? B::LowerArm_L : B::LowerArm_R] = Euler(-elbow, 0.f, 0.f);
}

void Hand(HumanoidPose& p, Side s, float down) {
    p[s == Side::Left ? B::Hand_L : B::Hand_R] = Euler(down, 0.f, 0.f);
}

void Leg(HumanoidPose& p, Side s, float forward, float outward, float knee, float foot = 0.f,
         float across = 0.f) {
    const bool left = s == Side::Left;
    p[left ? B::UpperLeg_L : B::UpperLeg_R] =
        Euler(-forward, left ? across : -across, left ? -outward : outward);
    p[left ? B::LowerLeg_L : B::LowerLeg_R] = Euler(knee, 0.f, 0.f);
    p[left ? B::Foot_L : B::Foot_R] = Euler(foot, 0.f, 0.f);
}

void Torso(HumanoidPose& p, float lean, float twist = 0.f, float side = 0.f) {
    p[B::Spine] = Euler(lean * 0.5f, twist * 0.4f, side * 0.5f);
    p[B::Chest] = Euler(lean * 0.5f, twist * 0.6f, side * 0.5f);
}

void Look(HumanoidPose& p, float nod, float turn = 0.f, float tilt = 0.f) {
    p[B::Neck] = Euler(nod * 0.35f, turn * 0.35f, tilt * 0.35f);
    p[B::Head] = Euler(nod * 0.65f, turn * 0.65f, tilt * 0.65f);
}

/// Standing at rest: hips at standing height, arms a little away from the body.
void Stand(const HumanoidProportions& b, HumanoidPose& p) {
    p = HumanoidPose();
    p.hips = Vector3(0.f, b.hipsHeight, 0.f);
    Arm(p, Side::Left, 0.f, 6.f, 8.f);
    Arm(p, Side::Right, 0.f, 6.f, 8.f);
}

/// How far the hips sink when a straight leg swings `degrees` away from the vertical, metres.
float Drop(const HumanoidProportions& b, float degrees) {
    return (b.upperLeg + b.lowerLeg) * (1.f - std::cos(Radians(degrees)));
}

/// Both legs bent with the feet flat where they stand: thighs `forward` degrees ahead of the vertical,
/// knees bent `knee` degrees. The hips go where that puts them (down and back).
void Crouch(const HumanoidProportions& b, HumanoidPose& p, float forward, float knee, float outward = 6.f) {
    const float shin = forward - knee; // the shin's lean ahead of the vertical
    const float dz = b.upperLeg * std::sin(Radians(forward)) + b.lowerLeg * std::sin(Radians(shin));
    const float dy = b.upperLeg * std::cos(Radians(forward)) + b.lowerLeg * std::cos(Radians(shin));
    p.hips = Vector3(0.f, b.ankle + dy + b.hipJointDrop, -dz);
    Leg(p, Side::Left, forward, outward, knee, shin);
    Leg(p, Side::Right, forward, outward, knee, shin);
}

/// Seated on a chair: thighs level, shins upright, the thighs' underside at seat height.
void SeatedLegs(const HumanoidProportions& b, HumanoidPose& p) {
    p.hips = Vector3(0.f, b.ankle + b.lowerLeg + b.hipJointDrop, 0.f);
    Leg(p, Side::Left, 90.f, 5.f, 90.f);
    Leg(p, Side::Right, 90.f, 5.f, 90.f);
}

/// A stride: `swing` degrees each way, the knee of the leg coming forward bending up to `lift` degrees.
void Stride(const ClipInput& in, HumanoidPose& p, float swing, float lift, float stanceKnee) {
    const float s = std::sin(in.phase), c = std::cos(in.phase);
    Leg(p, Side::Left, swing * s, 2.f, stanceKnee + lift * std::max(0.f, c), -6.f * s);
    Leg(p, Side::Right, -swing * s, 2.f, stanceKnee + lift * std::max(0.f, -c), 6.f * s);
    p[B::Hips] = Euler(0.f, 5.f * s, 0.f);
    p.hips = Vector3(0.f, in.body.hipsHeight - 0.8f * Drop(in.body, swing * std::abs(s)), 0.f);
}

// --- standing and moving ---

void Idle(const ClipInput& in, HumanoidPose& p) {
    Stand(in.body, p);
    const float breath = std::sin(in.phase);
    Torso(p, 1.5f * breath);
    Arm(p, Side::Left, 2.f * breath, 7.f, 10.f);
    Arm(p, Side::Right, 2.f * breath, 7.f, 10.f);
    Look(p, 2.f, 6.f * std::sin(in.phase), 0.f);
}

void Walk(const ClipInput& in, HumanoidPose& p) {
    Stand(in.body, p);
    Stride(in, p, 24.f, 40.f, 5.f);
    const float s = std::sin(in.phase);
    Torso(p, 3.f, -9.f * s);
    Arm(p, Side::Left, -20.f * s, 7.f, 15.f + 10.f * std::max(0.f, -s));
    Arm(p, Side::Right, 20.f * s, 7.f, 15.f + 10.f * std::max(0.f, s));
    Look(p, 2.f, 4.f * s);
}

void Run(const ClipInput& in, HumanoidPose& p) {
    Stand(in.body, p);
    Stride(in, p, 42.f, 85.f, 18.f);
    const float s = std::sin(in.phase);
    p.hips.y += 0.02f * in.body.height * std::abs(std::cos(in.phase));
    Torso(p, 14.f, -14.f * s);
    Arm(p, Side::Left, -40.f * s, 12.f, 85.f);
    Arm(p, Side::Right, 40.f * s, 12.f, 85.f);
    Look(p, -6.f);
}

// --- seated ---

void Sit(const ClipInput& in, HumanoidPose& p) {
    Stand(in.body, p);
    SeatedLegs(in.body, p);
    const float breath = std::sin(in.phase);
    Torso(p, -4.f + 1.5f * breath);
    // Hands resting on the thighs.
    Arm(p, Side::Left, 8.f, 4.f, 48.f, 8.f);
    Arm(p, Side::Right, 8.f, 4.f, 48.f, 8.f);
    Look(p, 4.f, 14.f * std::sin(in.phase));
}

void SitCrossLegged(const ClipInput& in, HumanoidPose& p) {
    Stand(in.body, p);
    SeatedLegs(in.body, p);
    // The right leg over the left knee, its foot swinging.
    Leg(p, Side::Right, 100.f, 0.f, 70.f + 10.f * std::sin(in.phase), 0.f, 24.f);
    Torso(p, -10.f, 8.f, -3.f);
    Arm(p, Side::Left, 45.f, 0.f, 45.f, 22.f);
    Arm(p, Side::Right, 45.f, 0.f, 45.f, 30.f);
    Look(p, 2.f, -10.f, 7.f);
}

void EatingLoop(const ClipInput& in, HumanoidPose& p) {
    Stand(in.body, p);
    SeatedLegs(in.body, p);
    const float bite = Wave(in.phase); // the right hand from the tray (0) to the mouth (1)
    Torso(p, 8.f);
    Arm(p, Side::Left, 30.f, 6.f, 62.f, 12.f);
    Arm(p, Side::Right, 30.f + 12.f * bite, 10.f, 55.f + 90.f * bite, 40.f * bite);
    Look(p, 6.f + 10.f * bite);
}

void SitTyping(const ClipInput& in, HumanoidPose& p) {
    Stand(in.body, p);
    SeatedLegs(in.body, p);
    Torso(p, 12.f);
    // Forearms level, hands together on the keys, tapping in turn.
    Arm(p, Side::Left, 32.f, 0.f, 72.f, 14.f);
    Arm(p, Side::Right, 32.f, 0.f, 72.f, 14.f);
    const float tap = std::sin(4.f * in.phase);
    Hand(p, Side::Left, 8.f + 18.f * std::max(0.f, tap));
    Hand(p, Side::Right, 8.f + 18.f * std::max(0.f, -tap));
    Look(p, 14.f);
}

// --- activities on foot ---

void Talk(const ClipInput& in, HumanoidPose& p) {
    Stand(in.body, p);
    // Weight on the left leg, the right one relaxed; the right hand talks, the left joins in now and then.
    p.hips.x = 0.01f * in.body.height;
    p[B::Hips] = Euler(0.f, 0.f, -3.f);
    Leg(p, Side::Left, 0.f, 4.f, 0.f);
    Leg(p, Side::Right, 6.f, 9.f, 12.f);
    Torso(p, 2.f, 6.f * std::sin(in.phase), 3.f);
    Arm(p, Side::Right, 42.f + 16.f * std::sin(2.f * in.phase), 14.f, 80.f + 20.f * std::sin(3.f * in.phase),
        18.f);
    Arm(p, Side::Left, 22.f + 16.f * std::sin(2.f * in.phase + 1.8f), 10.f, 55.f, 10.f);
    Look(p, 2.f + 4.f * std::sin(3.f * in.phase), 14.f * std::sin(in.phase), 6.f * std::sin(2.f * in.phase));
}

void Cleaning(const ClipInput& in, HumanoidPose& p) {
    Stand(in.body, p);
    // Sweeping: feet apart, bent over the broom held in both hands, swinging it from side to side.
    const float s = std::sin(in.phase);
    Leg(p, Side::Left, 6.f, 10.f, 12.f);
    Leg(p, Side::Right, -4.f, 10.f, 12.f);
    p.hips.y -= Drop(in.body, 10.f) + 0.01f * in.body.height;
    p[B::Hips] = Euler(0.f, 8.f * s, 0.f);
    Torso(p, 20.f, 24.f * s);
    Arm(p, Side::Right, 50.f + 12.f * s, 0.f, 20.f, 26.f);
    Arm(p, Side::Left, 70.f + 12.f * s, 0.f, 35.f, 32.f);
    Look(p, 18.f, -14.f * s);
}

void ImitateActivity(const ClipInput& in, HumanoidPose& p) {
    Stand(in.body, p);
    // Working at a counter: forearms out in front at waist height, the hands stirring in turn.
    Torso(p, 10.f, 4.f * std::sin(in.phase));
    Arm(p, Side::Left, 14.f + 8.f * std::sin(in.phase), 8.f, 68.f + 12.f * std::cos(in.phase), 18.f);
    Arm(p, Side::Right, 14.f - 8.f * std::sin(in.phase), 8.f, 68.f - 12.f * std::cos(in.phase), 18.f);
    Look(p, 24.f, 6.f * std::sin(in.phase));
}

void Gardening(const ClipInput& in, HumanoidPose& p) {
    Stand(in.body, p);
    const HumanoidProportions& b = in.body;
    // Down on the left knee, the right foot planted ahead, digging with the right hand.
    p.hips = Vector3(0.f, b.legRadius + b.upperLeg + b.hipJointDrop, 0.f);
    Leg(p, Side::Left, 0.f, 6.f, 90.f, 40.f);
    Leg(p, Side::Right, 95.f, 8.f, 95.f);
    const float dig = std::sin(in.phase);
    Torso(p, 55.f, -8.f, -8.f);
    Arm(p, Side::Right, 62.f + 14.f * dig, 6.f, 6.f + 8.f * std::cos(in.phase), 8.f);
    Arm(p, Side::Left, 48.f, 4.f, 55.f, 22.f);
    Look(p, 20.f);
}

void ArtClub(const ClipInput& in, HumanoidPose& p) {
    Stand(in.body, p);
    // At the easel: the right arm up at the canvas, brush strokes; the left forearm holds the palette.
    Leg(p, Side::Left, 0.f, 4.f, 0.f);
    Leg(p, Side::Right, 8.f, 10.f, 12.f);
    Torso(p, -2.f, -6.f);
    Arm(p, Side::Right, 105.f + 22.f * std::sin(in.phase), 14.f, 35.f + 20.f * std::cos(2.f * in.phase), 8.f);
    Arm(p, Side::Left, 25.f, 14.f, 90.f, 16.f);
    Look(p, -8.f, 6.f * std::sin(in.phase), 6.f);
}

void Exercise(const ClipInput& in, HumanoidPose& p) {
    Stand(in.body, p);
    // Jumping jacks: arms from the sides to high over the head, legs apart, a hop at each change.
    const float open = Wave(in.phase);
    Arm(p, Side::Left, 0.f, 12.f + 158.f * open, 8.f);
    Arm(p, Side::Right, 0.f, 12.f + 158.f * open, 8.f);
    Leg(p, Side::Left, 0.f, 3.f + 14.f * open, 4.f);
    Leg(p, Side::Right, 0.f, 3.f + 14.f * open, 4.f);
    p.hips.y -= Drop(in.body, 3.f + 14.f * open);
    p.hips.y += 0.05f * in.body.height * std::abs(std::sin(in.phase));
}

void ExerciseSquats(const ClipInput& in, HumanoidPose& p) {
    Stand(in.body, p);
    const float down = Wave(in.phase);
    Crouch(in.body, p, 95.f * down, 115.f * down, 10.f);
    Torso(p, 28.f * down);
    Arm(p, Side::Left, 10.f + 80.f * down, 6.f, 5.f);
    Arm(p, Side::Right, 10.f + 80.f * down, 6.f, 5.f);
    Look(p, -10.f * down);
}

// --- death and the body ---

/// Height of the hips above the floor when lying, metres.
float LyingHeight(const HumanoidProportions& b) { return 0.5f * b.torsoDepth; }

/// On the back, arms flung out, head turned aside. Head towards -Z.
void DeadPose(const HumanoidProportions& b, HumanoidPose& p) {
    p = HumanoidPose();
    p.hips = Vector3(0.f, LyingHeight(b), 0.f);
    p[B::Hips] = Euler(-90.f, 0.f, 0.f);
    Arm(p, Side::Left, 0.f, 70.f, 25.f);
    Arm(p, Side::Right, 0.f, 40.f, 10.f);
    Leg(p, Side::Left, 0.f, 10.f, 6.f);
    Leg(p, Side::Right, 0.f, 4.f, 18.f);
    Look(p, 0.f, 35.f);
}

/// On the face, one arm up beside the head, the head turned to lie on its cheek. Head towards +Z.
void DeadFaceDownPose(const HumanoidProportions& b, HumanoidPose& p) {
    p = HumanoidPose();
    p.hips = Vector3(0.f, LyingHeight(b), 0.f);
    p[B::Hips] = Euler(90.f, 0.f, 0.f);
    Arm(p, Side::Left, 150.f, 25.f, 20.f);
    Arm(p, Side::Right, 0.f, 18.f, 5.f);
    // Toes pointed, the insteps on the floor.
    Leg(p, Side::Left, 0.f, 5.f, 0.f, 80.f);
    Leg(p, Side::Right, 0.f, 24.f, 0.f, 70.f);
    Look(p, -20.f, 80.f);
}

/// Held across someone's arms, face up: hips just above the object's origin, the head and knees hanging
/// down, the arms dangling. Head towards -Z, as when lying on the back.
void CarriedPose(const ClipInput& in, HumanoidPose& p, float bounce) {
    const HumanoidProportions& b = in.body;
    p = HumanoidPose();
    p.hips = Vector3(0.f, LyingHeight(b), 0.f);
    p[B::Hips] = Euler(-90.f + 3.f * std::sin(in.phase), 0.f, 2.f * std::sin(in.phase));
    Torso(p, 14.f);
    // Lying on the back, forward is up and back is down.
    Leg(p, Side::Left, 35.f, 4.f, 75.f + 20.f * bounce);
    Leg(p, Side::Right, 35.f, 4.f, 75.f + 20.f * bounce);
    Arm(p, Side::Left, -75.f + 20.f * bounce, 10.f, 10.f);
    Arm(p, Side::Right, -75.f - 20.f * bounce, 10.f, 10.f);
    Look(p, -40.f + 6.f * bounce);
}

void Dead(const ClipInput& in, HumanoidPose& p) { DeadPose(in.body, p); }
void DeadFaceDown(const ClipInput& in, HumanoidPose& p) { DeadFaceDownPose(in.body, p); }

void DeadStart(const ClipInput& in, HumanoidPose& p) {
    const bool faceDown = in.params.deathType == 1;
    // Knees give way and the arms fly up, then the body falls to the side "DeathType" names.
    HumanoidPose stand, buckle, lying;
    Stand(in.body, stand);
    Stand(in.body, buckle);
    Crouch(in.body, buckle, 30.f, 50.f);
    Torso(buckle, faceDown ? 25.f : -15.f);
    Arm(buckle, Side::Left, 60.f, 30.f, 30.f);
    Arm(buckle, Side::Right, 45.f, 40.f, 40.f);
    Look(buckle, faceDown ? 20.f : -30.f);
    if (faceDown)
        DeadFaceDownPose(in.body, lying);
    else
        DeadPose(in.body, lying);
    if (in.t < 0.3f)
        BlendPoses(stand, buckle, Smooth(in.t / 0.3f), p);
    else
        BlendPoses(buckle, lying, Smooth((in.t - 0.3f) / 0.6f), p);
}

void PickedUp(const ClipInput& in, HumanoidPose& p) {
    HumanoidPose lying, held;
    DeadPose(in.body, lying);
    CarriedPose(in, held, 0.f);
    BlendPoses(lying, held, Smooth(in.t), p);
}

void Carried(const ClipInput& in, HumanoidPose& p) { CarriedPose(in, p, 0.f); }

void WalkPickUp(const ClipInput& in, HumanoidPose& p) {
    // In step with the carrier's walk: a bob at each footfall, the limbs swinging.
    CarriedPose(in, p, std::sin(in.phase));
    p.hips.y += 0.015f * in.body.height * std::abs(std::sin(in.phase));
}

void PutDown(const ClipInput& in, HumanoidPose& p) {
    HumanoidPose held, lying;
    CarriedPose(in, held, 0.f);
    DeadPose(in.body, lying);
    BlendPoses(held, lying, Smooth(in.t), p);
}

// --- the player ---

/// Runs through key poses: `times` rising from 0 to 1, one pose each, eased between neighbours.
template <std::size_t N>
void Keys(float t, const std::array<float, N>& times, const std::array<HumanoidPose, N>& poses,
          HumanoidPose& out) {
    if (t <= times[0]) {
        out = poses[0];
        return;
    }
    for (std::size_t i = 1; i < N; ++i)
        if (t <= times[i]) {
            BlendPoses(poses[i - 1], poses[i], Smooth((t - times[i - 1]) / (times[i] - times[i - 1])), out);
            return;
        }
    out = poses[N - 1];
}

void CarryBodyArms(HumanoidPose& p, float bounce) {
    // Both arms out in front under the body, leaning back against its weight.
    Torso(p, -8.f + bounce);
    Arm(p, Side::Left, 55.f + 4.f * bounce, 0.f, 35.f, 14.f);
    Arm(p, Side::Right, 55.f + 4.f * bounce, 0.f, 35.f, 14.f);
    Look(p, 6.f);
}

void CarryBodyIdle(const ClipInput& in, HumanoidPose& p) {
    Stand(in.body, p);
    Leg(p, Side::Left, 0.f, 7.f, 5.f);
    Leg(p, Side::Right, 0.f, 7.f, 5.f);
    CarryBodyArms(p, std::sin(in.phase));
}

void CarryBodyWalk(const ClipInput& in, HumanoidPose& p) {
    Stand(in.body, p);
    Stride(in, p, 20.f, 35.f, 8.f);
    CarryBodyArms(p, 2.f * std::abs(std::sin(in.phase)));
}

void CarryBagArms(HumanoidPose& p, float sway) {
    // The bag over the right shoulder: upper arm up, forearm back behind the head; leaning under it.
    Torso(p, 10.f, 0.f, 6.f);
    Arm(p, Side::Right, 150.f, 18.f, 115.f, -8.f);
    Arm(p, Side::Left, 8.f + sway, 14.f, 15.f);
    Look(p, 4.f, 0.f, 8.f);
}

void CarryBagIdle(const ClipInput& in, HumanoidPose& p) {
    Stand(in.body, p);
    CarryBagArms(p, 3.f * std::sin(in.phase));
}

void CarryBagWalk(const ClipInput& in, HumanoidPose& p) {
    Stand(in.body, p);
    Stride(in, p, 20.f, 35.f, 8.f);
    CarryBagArms(p, -20.f * std::sin(in.phase));
}

void Stab(const ClipInput& in, HumanoidPose& p) {
    // Raise the blade high behind the head, bring it down and forward in a lunge, hold, recover.
    std::array<HumanoidPose, 5> k;
    Stand(in.body, k[0]);
    Stand(in.body, k[1]);
    Leg(k[1], Side::Left, 15.f, 4.f, 10.f);
    Leg(k[1], Side::Right, -10.f, 4.f, 5.f);
    Torso(k[1], -8.f, 15.f);
    Arm(k[1], Side::Right, 165.f, 10.f, 70.f);
    Arm(k[1], Side::Left, 30.f, 20.f, 30.f);
    Stand(in.body, k[2]);
    k[2].hips += Vector3(0.f, -0.035f * in.body.height, 0.05f * in.body.height);
    Leg(k[2], Side::Left, 32.f, 4.f, 38.f, 6.f);
    Leg(k[2], Side::Right, -22.f, 4.f, 10.f, 12.f);
    Torso(k[2], 26.f, -12.f);
    Arm(k[2], Side::Right, 62.f, 6.f, 8.f, 16.f);
    Arm(k[2], Side::Left, -20.f, 16.f, 20.f);
    Look(k[2], 10.f);
    k[3] = k[2];
    Stand(in.body, k[4]);
    Keys<5>(in.t, {0.f, 0.3f, 0.45f, 0.65f, 1.f}, k, p);
}

/// Crouched over something on the floor with both hands on it.
void ReachDown(const HumanoidProportions& b, HumanoidPose& p) {
    Stand(b, p);
    Crouch(b, p, 88.f, 120.f, 12.f);
    Torso(p, 50.f);
    Arm(p, Side::Left, 72.f, 8.f, 8.f, 6.f);
    Arm(p, Side::Right, 72.f, 8.f, 8.f, 6.f);
    Look(p, 20.f);
}

void PickUpBody(const ClipInput& in, HumanoidPose& p) {
    std::array<HumanoidPose, 4> k;
    Stand(in.body, k[0]);
    ReachDown(in.body, k[1]);
    k[2] = k[1];
    Arm(k[2], Side::Left, 70.f, 8.f, 25.f, 10.f);
    Arm(k[2], Side::Right, 70.f, 8.f, 25.f, 10.f);
    const ClipInput start{in.body, 0.f, 0.f, in.params};
    CarryBodyIdle(start, k[3]);
    Keys<4>(in.t, {0.f, 0.4f, 0.6f, 1.f}, k, p);
}

void PutDownBody(const ClipInput& in, HumanoidPose& p) {
    std::array<HumanoidPose, 4> k;
    const ClipInput start{in.body, 0.f, 0.f, in.params};
    CarryBodyIdle(start, k[0]);
    ReachDown(in.body, k[1]);
    k[2] = k[1];
    Stand(in.body, k[3]);
    Keys<4>(in.t, {0.f, 0.45f, 0.65f, 1.f}, k, p);
}

void CarryBodybag(const ClipInput& in, HumanoidPose& p) {
    // Grab the bag from the floor with the right hand and swing it over the shoulder.
    std::array<HumanoidPose, 3> k;
    Stand(in.body, k[0]);
    Stand(in.body, k[1]);
    Crouch(in.body, k[1], 40.f, 60.f);
    Torso(k[1], 38.f, 10.f);
    Arm(k[1], Side::Right, 55.f, 8.f, 10.f);
    Arm(k[1], Side::Left, 20.f, 15.f, 20.f);
    Stand(in.body, k[2]);
    CarryBagArms(k[2], 0.f);
    Keys<3>(in.t, {0.f, 0.4f, 1.f}, k, p);
}

// --- the table ---

struct ClipEntry {
    std::string_view name;
    ClipFn pose;
};

constexpr std::array<ClipEntry, 29> kClips{{
    {"Idle", Idle},
    {"Walk", Walk},
    {"Run", Run},
    {"Sit", Sit},
    {"Sit Cross Legged", SitCrossLegged},
    {"EatingLoop", EatingLoop},
    {"Talk", Talk},
    {"Cleaning", Cleaning},
    {"ImitateActivity", ImitateActivity},
    {"Gardening", Gardening},
    {"ArtClub", ArtClub},
    {"SitTyping", SitTyping},
    {"Exercise", Exercise},
    {"Exercise Squats", ExerciseSquats},
    {"DeadStart", DeadStart},
    {"Dead", Dead},
    {"Dead Face Down", DeadFaceDown},
    {"Picked Up", PickedUp},
    {"Carried", Carried},
    {"Walk Pick Up", WalkPickUp},
    {"Put Down", PutDown},
    {"Stab", Stab},
    {"PickUpBody", PickUpBody},
    {"Carry Body Idle", CarryBodyIdle},
    {"Carry Body Walk", CarryBodyWalk},
    {"PutDownBody", PutDownBody},
    {"CarryBodybag", CarryBodybag},
    {"Carry Bag Idle", CarryBagIdle},
    {"Carry Bag Walk", CarryBagWalk},
}};

constexpr std::array<std::string_view, kClips.size()> kNames = [] {
    std::array<std::string_view, kClips.size()> names{};
    for (std::size_t i = 0; i < kClips.size(); ++i)
        names[i] = kClips[i].name;
    return names;
}();

ClipFn Find(std::string_view clip) {
    for (const ClipEntry& e : kClips)
        if (e.name == clip) return e.pose;
    return nullptr;
}

} // namespace

namespace HumanoidClips {

std::span<const std::string_view> Names() { return kNames; }

bool Has(std::string_view clip) { return Find(clip) != nullptr; }

bool Evaluate(std::string_view clip, float fraction, const HumanoidProportions& body,
              const HumanoidClipParams& params, HumanoidPose& out) {
    ClipFn fn = Find(clip);
    const float t = math::Clamp01(fraction);
    const ClipInput in{body, t, t * kTau, params};
    (fn ? fn : Idle)(in, out);
    return fn != nullptr;
}

} // namespace HumanoidClips

} // namespace hp
