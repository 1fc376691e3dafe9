#pragma once
// Procedural characters: a humanoid rig of bone transforms carrying flat-shaded mesh parts, and the poses
// ("clips") that the animator's states play on it.
//
//   { "type": "HumanoidRig", "height": 1.65, "build": "Female", "hairStyle": "Ponytail", "skirt": true,
//     "hairColor": [0.3, 0.18, 0.1, 1], "attachments": [ {"bone": "Hand_R", "object": {"ref": "Broom"}} ] }
//
// On its creation hook the rig builds a child "Rig" under its object: the bones below, each a child
// object posed by local rotation (the hips also by position). The whole body is one mesh drawn by one
// SkinnedMeshRenderer on "Rig", each vertex carried rigidly by one bone, with one sub-mesh per material:
// "skin", "hair", "face_eyes" (the eyes, which an eye colour replaces; the head's skin carries no "face",
// so that an eye colour never paints the whole face), "top", "bottom", "shoes". So the character has
// exactly one skinned mesh, the one appearance swaps materials on by name and distance culling hides,
// and no mesh renderer of its own beneath it. The materials are the rig's own, made from its colours.
//
// Every LateUpdate the rig poses its bones from the animator that drives it (below): each layer's
// current clip at its clip fraction, cross-faded with the clip it is leaving, the layers over each other
// by weight. Only transforms are written, in game logic time, so bones stand in the same place headless
// and in a window. The body's vertices follow the bones (in place, nothing allocated) when the body is
// drawn or its bounds are asked for, unless it is hidden or no bone has moved since the last time: culling
// tests a box worked out from the bones, so a body no camera sees is never skinned, and headless runs
// skin nothing. A clip the rig does not know holds the "Idle" pose (with one warning per clip).
//
// Rest pose: standing upright facing +Z, arms hanging at the sides; every bone's rest rotation is the
// identity, limbs run along -Y from their joint, the spine, neck and head along +Y. The rig's origin is on
// the floor between the feet (the object's origin, where navigation puts a character).

#include "platform/content/Registry.h"
#include "platform/object/Math.h"
#include "platform/object/Ref.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hp {

class Animator;
class Transform;

// --- bones and proportions ---

/// The rig's bones, parents before children; the names are the bone objects' names.
enum class HumanoidBone : int {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    UpperArm_L,
    LowerArm_L,
    Hand_L,
    UpperArm_R,
    LowerArm_R,
    Hand_R,
    UpperLeg_L,
    LowerLeg_L,
    Foot_L,
    UpperLeg_R,
    LowerLeg_R,
    Foot_R,
    HatAnchor, ///< not posed: a point on the crown of the head, where hats sit
};
inline constexpr int kHumanoidBoneCount = 17;   ///< posed bones, Hips to Foot_R
inline constexpr int kHumanoidAnchorCount = 18; ///< bones and the hat anchor

std::string_view HumanoidBoneName(HumanoidBone bone);
inline int BoneIndex(HumanoidBone bone) { return static_cast<int>(bone); }

enum class HumanoidBuild { Male, Female };
enum class HairStyle { Short, Long, Ponytail, Bun };

/// Lengths of a body, metres, derived from its height, build and bulk.
struct HumanoidProportions {
    float height = 1.7f;           ///< soles to crown
    float hipsHeight = 0.f;        ///< hips bone above the floor when standing
    float hipJointDrop = 0.f;      ///< leg joints below the hips bone
    float hipHalfWidth = 0.f;      ///< leg joints either side of the middle
    float spine = 0.f;             ///< hips bone to spine bone
    float chest = 0.f;             ///< spine bone to chest bone
    float neck = 0.f;              ///< chest bone to neck bone
    float headBase = 0.f;          ///< neck bone to head bone
    float shoulderHeight = 0.f;    ///< arm joints above the chest bone
    float shoulderHalfWidth = 0.f; ///< arm joints either side of the middle
    float upperArm = 0.f, lowerArm = 0.f, hand = 0.f;
    float upperLeg = 0.f, lowerLeg = 0.f;
    float ankle = 0.f;      ///< ankle joint above the sole
    float footLength = 0.f; ///< heel to toe
    Vector3 head{0.f};      ///< half-sizes of the head's ellipsoid (x wide, y tall, z deep)
    float headCentre = 0.f; ///< centre of the head above the head bone
    float torsoDepth = 0.f; ///< front to back
    float armRadius = 0.f, legRadius = 0.f;

    /// `height` 1.0..2.2 m; `bulk` 0.7..1.5 widens and thickens the body (1 is average). Values outside are
    /// clamped.
    static HumanoidProportions Make(float height, HumanoidBuild build, float bulk);
};

// --- poses ---

/// Where the bones stand: the hips' position in the rig's space and every posed bone's local rotation.
struct HumanoidPose {
    Vector3 hips{0.f}; ///< metres from the rig's origin
    std::array<Quaternion, kHumanoidBoneCount> rotation;

    HumanoidPose() { rotation.fill(math::Identity); }
    Quaternion& operator[](HumanoidBone b) { return rotation[BoneIndex(b)]; }
    const Quaternion& operator[](HumanoidBone b) const { return rotation[BoneIndex(b)]; }
};

/// `t` 0 gives `a`, 1 gives `b`; between, the hips move in a straight line and every bone turns along the
/// shorter arc. `out` may be `a` or `b`.
void BlendPoses(const HumanoidPose& a, const HumanoidPose& b, float t, HumanoidPose& out);

/// Animator parameters some clips read.
struct HumanoidClipParams {
    int deathType = 0; ///< "DeathType": 0 falls on the back, 1 on the face
};

/// One pose function per clip the characters' and the player's animators play (see HumanoidClips.cpp).
namespace HumanoidClips {
/// Every clip name the rig knows.
std::span<const std::string_view> Names();
bool Has(std::string_view clip);
/// The pose of `clip` at `fraction` (0..1 of one play) for `body`. An unknown clip gives "Idle" and false.
bool Evaluate(std::string_view clip, float fraction, const HumanoidProportions& body,
              const HumanoidClipParams& params, HumanoidPose& out);
} // namespace HumanoidClips

// --- the component ---

/// A scene object of the character's that the rig moves onto one of its bones (keeping its local pose,
/// which is then relative to the bone): a hat anchor, the hand a broom is held in. Content can refer to
/// such an object by path before the rig exists.
struct HumanoidAttachment {
    HumanoidBone bone = HumanoidBone::Hand_R;
    Ref<GameObject> object;
};

/// {"bone": "Hand_R", "object": {"ref": "Broom"}}
template <> struct FieldCodec<HumanoidAttachment> {
    static void Read(const Json& json, HumanoidAttachment& out, FieldReader& reader);
};

class HumanoidRig final : public Component {
    HP_COMPONENT(HumanoidRig)
public:
    // --- shape, read once when the rig is built ---
    float height = 1.7f; ///< soles to crown, metres, 1.0..2.2
    HumanoidBuild build = HumanoidBuild::Male;
    float bulk = 1.f; ///< width and thickness against an average body, 0.7..1.5
    HairStyle hairStyle = HairStyle::Short;
    bool skirt = false; ///< a skirt instead of trousers (the legs show skin)
    Color skinColor{0.96f, 0.8f, 0.69f, 1.f};
    Color hairColor{0.2f, 0.13f, 0.08f, 1.f};
    Color eyesColor{0.22f, 0.14f, 0.08f, 1.f};
    Color topColor{0.18f, 0.22f, 0.42f, 1.f};
    Color bottomColor{0.25f, 0.25f, 0.28f, 1.f};
    Color shoesColor{0.1f, 0.08f, 0.07f, 1.f};
    /// The skeleton's name. The rig gives it to the animator on its own object when that one has none,
    /// and prefers an animator with this avatar when it looks for the one that drives it.
    std::string avatar;
    std::vector<HumanoidAttachment> attachments;

    // --- what was built ---
    bool isBuilt() const { return root_ != nullptr; }
    /// Builds the rig now if its creation hook has not yet: a costume parked inactive has not woken, and
    /// whoever dresses a character in it needs its body and anchors before it is first worn.
    void EnsureBuilt();
    Transform* rigRoot() const { return root_.get(); }
    Transform* bone(HumanoidBone b) const { return bones_[BoneIndex(b)].get(); }
    Transform* hatAnchor() const { return bone(HumanoidBone::HatAnchor); }
    /// The body's renderer, on rigRoot() (see above).
    SkinnedMeshRenderer* bodyRenderer() const { return renderer_.get(); }
    const HumanoidProportions& proportions() const { return body_; }
    /// The pose the bones were last given.
    const HumanoidPose& pose() const { return pose_; }

    /// The animator whose states pose this rig, among the enabled ones with a controller on this object
    /// and its ancestors: the outermost whose avatar is the rig's (an empty avatar on either side matches
    /// any), so that the player's shared animator drives the costume worn under it; failing that, the
    /// nearest. Null when there is none.
    Animator* FindDriver() const;
    /// Poses the bones (LateUpdate does it every frame); the body follows when it is drawn or measured.
    void PoseBones(const HumanoidPose& pose);
    /// Poses the bones and makes the body follow now.
    void ApplyPose(const HumanoidPose& pose);
    /// Moves the body's vertices with the bones, if the body shows and a bone moved since the last time.
    void Skin();
    /// A box in the rig's space that the body lies in, worked out from the bones without skinning: each
    /// bone's farthest vertex around where the bone stands. False when the body is not the rig's own (its
    /// mesh was swapped) or a bone is gone.
    bool ReachBounds(Bounds& out) const;
    /// The pose `animator`'s layers ask for, into `out`.
    void EvaluateAnimator(const Animator& animator, HumanoidPose& out);

    void Awake() override;
    void LateUpdate() override;

private:
    void Build();
    void Attach();
    /// Clip of one layer state, with the unknown-clip warning.
    void EvaluateClip(std::string_view clip, float fraction, const HumanoidClipParams& params,
                      HumanoidPose& out);
    /// Bone to rig for every posed bone, from their local poses; false when a bone is gone.
    bool BonesToRig(std::array<Matrix4, kHumanoidBoneCount>& toRig) const;
    /// The body renderer draws the rig's own mesh.
    bool ShowsOwnBody() const;
    /// The animators found on the way up are still those there are.
    bool DriversCurrent() const;

    HumanoidProportions body_;
    Ref<Transform> root_;
    std::array<Ref<Transform>, kHumanoidAnchorCount> bones_;
    Ref<SkinnedMeshRenderer> renderer_;
    HumanoidPose pose_, scratch_, layer_;
    // --- skinning: the body's vertices lie bone after bone ---
    std::shared_ptr<Mesh> mesh_;
    std::array<std::uint32_t, kHumanoidBoneCount + 1>
        firstVertex_{};                                 ///< bone b owns [first[b], first[b + 1])
    std::vector<Vector3> restPositions_, restNormals_;  ///< in the owning bone's space
    std::vector<Vector3> positions_, normals_;          ///< in the rig's space, as last skinned
    std::array<float, kHumanoidBoneCount> reach_{};     ///< farthest vertex from its bone, metres
    std::array<Matrix4, kHumanoidBoneCount> skinned_{}; ///< bone to rig, as last skinned
    bool hasSkinned_ = false;
    std::vector<std::string> warned_; ///< unknown clips already reported
    // --- the animators on this object and its ancestors, nearest first, as last looked for ---
    mutable std::vector<Ref<Animator>> drivers_;
    mutable std::vector<std::size_t> driverChain_; ///< component counts of the objects on the way up
    mutable std::uint64_t driversHierarchy_ = 0;   ///< Transform::hierarchyChangeCount then
};

} // namespace hp
