/*
 * Builds a low-poly human from boxes, balls, capsules and tubes, hangs it on a tree of bone
 * transforms and moves it with poses evaluated from clips. Build makes the bones, gathers the
 * pieces per bone and per material in a BodyBuilder, and keeps the rest vertices; it has to run
 * before posing, attaching or skinning can do anything. In LateUpdate a driving Animator is
 * chosen, its layers are blended into pose_ and the bones are turned, but the vertices stay put.
 * Skin later reads the bones back and rewrites the mesh, so a bone moved by other code carries the
 * body along too.
 */
#include "platform/render/Humanoid.h"

#include "platform/anim/Animator.h"
#include "platform/app/Log.h"
#include "platform/object/Scene.h"
#include "platform/object/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Renderers.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace hp {

HP_ENUM(HumanoidBuild, {"Male", static_cast<int>(HumanoidBuild::Male)},
        {"Female", static_cast<int>(HumanoidBuild::Female)});
HP_ENUM(HairStyle, {"Short", static_cast<int>(HairStyle::Short)}, {"Long", static_cast<int>(HairStyle::Long)},
        {"Ponytail", static_cast<int>(HairStyle::Ponytail)}, {"Bun", static_cast<int>(HairStyle::Bun)});
// These numbers are written by hand and must match the order of kNames and, up to 16, of kParent.
// Each right-hand bone sits 3 after its left twin (UpperArm_L 5, UpperArm_R 8), which Build relies
// on. HatAnchor, 17, is an attachment point that carries no vertices.
HP_ENUM(HumanoidBone, {"Hips", 0}, {"Spine", 1}, {"Chest", 2}, {"Neck", 3}, {"Head", 4}, {"UpperArm_L", 5},
        {"LowerArm_L", 6}, {"Hand_L", 7}, {"UpperArm_R", 8}, {"LowerArm_R", 9}, {"Hand_R", 10},
        {"UpperLeg_L", 11}, {"LowerLeg_L", 12}, {"Foot_L", 13}, {"UpperLeg_R", 14}, {"LowerLeg_R", 15},
        {"Foot_R", 16}, {"HatAnchor", 17});

std::string_view HumanoidBoneName(HumanoidBone bone) {
    static constexpr std::array<std::string_view, kHumanoidAnchorCount> kNames{
        "Hips",       "Spine",  "Chest",      "Neck",       "Head",   "UpperArm_L",
        "LowerArm_L", "Hand_L", "UpperArm_R", "LowerArm_R", "Hand_R", "UpperLeg_L",
        "LowerLeg_L", "Foot_L", "UpperLeg_R", "LowerLeg_R", "Foot_R", "HatAnchor",
    };
    const int i = BoneIndex(bone);
    // An index outside the table gives an empty view. The names live in static storage, so a
    // returned view stays valid.
    return i >= 0 && i < kHumanoidAnchorCount ? kNames[i] : std::string_view();
}

// --- content ---

void FieldCodec<HumanoidAttachment>::Read(const Json& json, HumanoidAttachment& out, FieldReader& reader) {
    if (!json.is_object())
        reader.Fail("expected an attachment, e.g. {\"bone\": \"Hand_R\", \"object\": {\"ref\": \"Broom\"}}");
    // A misspelt key is reported by its own name here, before the check for missing keys below.
    for (const auto& [key, value] : json.items())
        if (key != "bone" && key != "object")
            reader.Fail("unknown key \"" + key + "\" in an attachment, expected \"bone\" and \"object\"");
    if (!json.contains("bone") || !json.contains("object"))
        reader.Fail("an attachment needs a \"bone\" and an \"object\"");
    FieldCodec<HumanoidBone>::Read(json["bone"], out.bone, reader);
    FieldCodec<Ref<GameObject>>::Read(json["object"], out.object, reader);
}

// Build reads the shape and colour fields once, so in this code a later change to them does not
// reshape a body already built. The avatar is different: FindDriver compares it again on each
// call.
HP_REGISTER(HumanoidRig) {
    type.Field("height", &HumanoidRig::height);
    type.Field("build", &HumanoidRig::build);
    type.Field("bulk", &HumanoidRig::bulk);
    type.Field("hairStyle", &HumanoidRig::hairStyle);
    type.Field("skirt", &HumanoidRig::skirt);
    type.Field("skinColor", &HumanoidRig::skinColor);
    type.Field("hairColor", &HumanoidRig::hairColor);
    type.Field("eyesColor", &HumanoidRig::eyesColor);
    type.Field("topColor", &HumanoidRig::topColor);
    type.Field("bottomColor", &HumanoidRig::bottomColor);
    type.Field("shoesColor", &HumanoidRig::shoesColor);
    type.Field("avatar", &HumanoidRig::avatar);
    type.Field("attachments", &HumanoidRig::attachments);
}

// --- the body's shapes ---

namespace {

using Shape = std::shared_ptr<Mesh>;

// The matrix scales first, then turns, then moves, so the scale follows the piece's own axes. With
// scale (2, 3, 2), no turn and at = (0, 5, 0), the point (0, 1, 0) lands on (0, 8, 0).
Matrix4 Place(const Vector3& at, const Vector3& scale = Vector3(1.f),
              const Vector3& eulerDegrees = Vector3(0.f)) {
    return glm::translate(Matrix4(1.f), at) * glm::mat4_cast(math::Euler(eulerDegrees)) *
           glm::scale(Matrix4(1.f), scale);
}

struct Piece {
    Shape shape;
    Matrix4 place{1.f};
};

/// Shapes baked into one mesh in the bone's space.
Shape Merge(std::initializer_list<Piece> pieces) {
    // The instances hold bare pointers to the meshes; the pieces in the list own them and live
    // until the call is over.
    std::vector<CombineInstance> instances;
    instances.reserve(pieces.size());
    for (const Piece& p : pieces)
        instances.push_back({p.shape.get(), 0, p.place});
    return MeshBuilder::Combine(instances);
}

/// A tapered tube centred on the origin (a skirt): radius `top` at +height/2, `bottom` at -height/2.
Shape Frustum(float top, float bottom, float height, int segments) {
    // Vertices are not shared between triangles, so every face gets its own flat normal. A segment
    // takes four triangles, two for the side and one for each end, so 14 segments give 56
    // triangles and 168 vertices.
    std::vector<Vector3> positions, normals;
    std::vector<std::uint32_t> indices;
    auto triangle = [&](Vector3 a, Vector3 b, Vector3 c, const Vector3& outward) {
        Vector3 n = glm::cross(b - a, c - a);
        // A normal pointing against `outward` means the winding is inside out. Swapping two
        // corners reverses it, and the normal is negated to match, so callers need not care about
        // corner order.
        if (glm::dot(n, outward) < 0.f) {
            std::swap(b, c);
            n = -n;
        }
        n = math::Normalized(n);
        for (const Vector3& v : {a, b, c}) {
            indices.push_back(static_cast<std::uint32_t>(positions.size()));
            positions.push_back(v);
            normals.push_back(n);
        }
    };
    const float y = height * 0.5f;
    constexpr float kTau = 6.28318531f;
    for (int i = 0; i < segments; ++i) {
        // The segment's middle angle `am` gives one outward direction for both halves of its side.
        const float a0 = kTau * i / segments, a1 = kTau * (i + 1) / segments, am = (a0 + a1) * 0.5f;
        const Vector3 r0(std::cos(a0), 0.f, std::sin(a0)), r1(std::cos(a1), 0.f, std::sin(a1));
        const Vector3 t0 = r0 * top + Vector3(0, y, 0), t1 = r1 * top + Vector3(0, y, 0);
        const Vector3 b0 = r0 * bottom - Vector3(0, y, 0), b1 = r1 * bottom - Vector3(0, y, 0);
        const Vector3 side(std::cos(am), 0.f, std::sin(am));
        triangle(t0, t1, b1, side);
        triangle(t0, b1, b0, side);
        triangle(Vector3(0, y, 0), t0, t1, math::Up);
        triangle(Vector3(0, -y, 0), b1, b0, -math::Up);
    }
    auto mesh = std::make_shared<Mesh>("Frustum");
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetTriangles(indices);
    mesh->RecalculateBounds();
    return mesh;
}

/// The body's materials, in sub-mesh order.
enum Slot { kSkin, kHair, kEyes, kTop, kBottom, kShoes, kSlotCount };
// Indexed by Slot, as are the colours in Build and the sub-meshes in Finish; a new slot needs an
// entry in the same place in each.
constexpr std::array<const char*, kSlotCount> kSlotNames{"skin", "hair",   "face_eyes",
                                                         "top",  "bottom", "shoes"};

/// Each bone's parent among the bones; -1 for the hips, which hang from "Rig".
constexpr std::array<int, kHumanoidBoneCount> kParent{-1, 0, 1, 2, 3, 2, 5, 6, 2, 8, 9, 0, 11, 12, 0, 14, 15};

/// The body's pieces, gathered per bone (vertices in the bone's space) and per material (triangles), then
/// laid out bone after bone so that skinning walks each bone's vertices in one run with one matrix.
class BodyBuilder {
public:
    /// `tint` darkens the piece against its material (a mouth on the skin).
    void Add(HumanoidBone bone, Slot slot, const Shape& shape, const Color& tint = Color(1.f)) {
        // The bone must be one that carries vertices: HatAnchor's index lies past the end of these
        // arrays. The shape needs one normal per vertex, or the normals would drift out of step
        // with the positions.
        const int b = BoneIndex(bone);
        // Taken before the insert, so the shape's own indices are shifted past what the bone
        // already holds. They stay relative to the bone, because its place in the whole mesh is
        // unknown until Finish.
        const auto base = static_cast<std::uint32_t>(positions_[b].size());
        positions_[b].insert(positions_[b].end(), shape->vertices().begin(), shape->vertices().end());
        normals_[b].insert(normals_[b].end(), shape->normals().begin(), shape->normals().end());
        tints_[b].insert(tints_[b].end(), shape->vertices().size(), tint);
        for (std::uint32_t i : shape->triangles())
            triangles_[slot].push_back({b, base + i});
    }

    std::shared_ptr<Mesh> Finish(std::array<std::uint32_t, kHumanoidBoneCount + 1>& first,
                                 std::vector<Vector3>& positions, std::vector<Vector3>& normals) const {
        // Running totals: bones with 24 and 30 vertices give 0, 24, 54, so vertex 5 of the second
        // bone becomes 29 in the mesh. The extra last entry is the total, which lets a loop over
        // bone b end at first[b + 1] without a special case.
        first[0] = 0;
        for (int b = 0; b < kHumanoidBoneCount; ++b)
            first[b + 1] = first[b] + static_cast<std::uint32_t>(positions_[b].size());
        // The caller's arrays receive the same order as the mesh, so they can serve as the rest
        // pose for skinning.
        positions.clear();
        normals.clear();
        std::vector<Color> tints;
        for (int b = 0; b < kHumanoidBoneCount; ++b) {
            positions.insert(positions.end(), positions_[b].begin(), positions_[b].end());
            normals.insert(normals.end(), normals_[b].begin(), normals_[b].end());
            tints.insert(tints.end(), tints_[b].begin(), tints_[b].end());
        }
        auto mesh = std::make_shared<Mesh>("Body");
        mesh->MarkDynamic();
        mesh->SetVertices(positions);
        mesh->SetNormals(normals);
        mesh->SetColors(tints); // skinning moves positions and normals only
        std::vector<std::uint32_t> indices;
        // A slot without triangles is still set, which keeps sub-mesh numbers equal to slot
        // numbers and so to the renderer's material order.
        for (int slot = 0; slot < kSlotCount; ++slot) {
            indices.clear();
            for (const auto& [bone, i] : triangles_[slot])
                indices.push_back(first[bone] + i);
            mesh->SetTriangles(indices, slot);
        }
        return mesh;
    }

private:
    // Per bone, these two and tints_ run in parallel, one entry per vertex. triangles_ is per slot
    // and stores each corner as a bone and an index within that bone.
    std::array<std::vector<Vector3>, kHumanoidBoneCount> positions_, normals_;
    std::array<std::vector<Color>, kHumanoidBoneCount> tints_;
    std::array<std::vector<std::pair<int, std::uint32_t>>, kSlotCount> triangles_;
};

} // namespace

// --- building ---

void HumanoidRig::EnsureBuilt() {
    // May be called more than once and ahead of Awake. Attach comes second because it looks up
    // bones that Build creates.
    if (isBuilt()) return;
    Build();
    Attach();
}

void HumanoidRig::Awake() {
    EnsureBuilt();
    // An Animator on the same object takes over the rig's avatar when it has none; one already set
    // is kept.
    if (Animator* own = GetComponent<Animator>(); own && own->GetAvatar().empty() && !avatar.empty())
        own->SetAvatar(avatar);
    // Without this the bones would keep their unrotated build pose until a driver first poses
    // them.
    HumanoidClips::Evaluate("Idle", 0.f, body_, {}, pose_);
    PoseBones(pose_);
}

void HumanoidRig::Build() {
    // Must come first: the bone offsets below, and later each clip evaluation, are taken from
    // body_.
    body_ = HumanoidProportions::Make(height, build, bulk);
    const HumanoidProportions& b = body_;
    const float h = b.height;
    // Limits the thickness of the parts sized in this function; the proportions above were given
    // the unclamped value.
    const float k = std::clamp(bulk, 0.7f, 1.5f);

    // --- bones ---
    Scene& scene = gameObject().scene();
    const int layer = gameObject().layer;
    auto node = [&](std::string_view name, Transform* parent, const Vector3& at) {
        GameObject& go = scene.CreateGameObject(std::string(name), parent);
        go.layer = layer;
        go.transform().SetLocalPosition(at);
        return &go.transform();
    };
    // Bones and mesh share this node's space: the skinned vertices are expressed relative to it.
    Transform* rig = node("Rig", &transform(), Vector3(0.f));
    root_ = rig;
    auto bone = [&](HumanoidBone which, Transform* parent, const Vector3& at) {
        Transform* t = node(HumanoidBoneName(which), parent, at);
        bones_[BoneIndex(which)] = t;
        return t;
    };
    Transform* hips = bone(HumanoidBone::Hips, rig, Vector3(0.f, b.hipsHeight, 0.f));
    Transform* spine = bone(HumanoidBone::Spine, hips, Vector3(0.f, b.spine, 0.f));
    Transform* chest = bone(HumanoidBone::Chest, spine, Vector3(0.f, b.chest, 0.f));
    Transform* neck = bone(HumanoidBone::Neck, chest, Vector3(0.f, b.neck, 0.f));
    Transform* head = bone(HumanoidBone::Head, neck, Vector3(0.f, b.headBase, 0.f));
    // head.y is the head's vertical radius, so this is the top of the skull, beneath whatever the
    // hair adds.
    bone(HumanoidBone::HatAnchor, head, Vector3(0.f, b.headCentre + b.head.y, 0.f));
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -1.f : 1.f;
        const int o = side * 3; // the right side's bones follow the left's
        auto at = [o](HumanoidBone left) { return HumanoidBone(BoneIndex(left) + o); };
        // Limbs hang along -y from their joint, so a zero rotation means arms at the sides and
        // legs straight down.
        Transform* arm = bone(at(HumanoidBone::UpperArm_L), chest,
                              Vector3(x * b.shoulderHalfWidth, b.shoulderHeight, 0.f));
        Transform* forearm = bone(at(HumanoidBone::LowerArm_L), arm, Vector3(0.f, -b.upperArm, 0.f));
        bone(at(HumanoidBone::Hand_L), forearm, Vector3(0.f, -b.lowerArm, 0.f));
        Transform* thigh =
            bone(at(HumanoidBone::UpperLeg_L), hips, Vector3(x * b.hipHalfWidth, -b.hipJointDrop, 0.f));
        Transform* shin = bone(at(HumanoidBone::LowerLeg_L), thigh, Vector3(0.f, -b.upperLeg, 0.f));
        bone(at(HumanoidBone::Foot_L), shin, Vector3(0.f, -b.lowerLeg, 0.f));
    }

    // --- the body, piece by piece in each bone's space ---
    BodyBuilder body;
    using HB = HumanoidBone;
    // The box is one unit across, so its scales are full sizes; the ball has radius 1, so its
    // scales are radii.
    const Shape box = MeshBuilder::Box(Vector3(1.f));
    const Shape ball = MeshBuilder::Sphere(1.f, 10, 6);
    // With a skirt the legs take the skin's material instead of the trousers'.
    const Slot legs = skirt ? kSkin : kBottom;

    const float waist = (build == HumanoidBuild::Female ? 0.115f : 0.13f) * h * k;
    const float pelvisWidth = 2.f * (b.hipHalfWidth + b.legRadius * 0.9f);
    if (skirt) {
        const float length = 0.19f * h;
        // The hem is at least as wide as the pelvis or waist, plus a tenth of the length. Moving
        // the centred tube down by half its length puts its upper rim at 0.05 h and its hem at
        // -0.14 h: 0.085 and -0.238 for h = 1.7.
        const float flare = std::max(pelvisWidth * 0.5f, 0.5f * waist) + 0.1f * length;
        body.Add(HB::Hips, kBottom,
                 Merge({{Frustum(0.5f * waist + 0.004f * h, flare, length, 14),
                         Place(Vector3(0.f, 0.05f * h - 0.5f * length, 0.f), Vector3(1.f, 1.f, 0.8f))}}));
    } else {
        body.Add(HB::Hips, kBottom,
                 Merge({{box, Place(Vector3(0.f, 0.005f * h, 0.f),
                                    Vector3(pelvisWidth, 0.11f * h, b.torsoDepth * 0.9f))}}));
    }
    body.Add(
        HB::Spine, kTop,
        Merge({{box, Place(Vector3(0.f, 0.04f * h, 0.f), Vector3(waist, 0.12f * h, b.torsoDepth * 0.85f))}}));
    // The chest box stops 0.01 h short of each shoulder joint, and a ball centred near the joint
    // rounds off the end.
    const float shoulders = 2.f * b.shoulderHalfWidth;
    const float shoulderY = b.shoulderHeight - 0.005f * h;
    body.Add(
        HB::Chest, kTop,
        Merge({{box,
                Place(Vector3(0.f, 0.05f * h, 0.f), Vector3(shoulders - 0.02f * h, 0.11f * h, b.torsoDepth))},
               {ball, Place(Vector3(-b.shoulderHalfWidth, shoulderY, 0.f), Vector3(b.armRadius * 1.35f))},
               {ball, Place(Vector3(b.shoulderHalfWidth, shoulderY, 0.f), Vector3(b.armRadius * 1.35f))}}));
    body.Add(HB::Neck, kSkin,
             Merge({{MeshBuilder::Cylinder(0.022f * h * k, 0.06f * h, 10),
                     Place(Vector3(0.f, 0.015f * h, 0.f))}}));

    // The head: skin and nose, the hair over it, the eyes on the face.
    const Vector3 centre(0.f, b.headCentre, 0.004f * h);
    body.Add(HB::Head, kSkin,
             Merge({{ball, Place(centre, b.head)},
                    {box, Place(centre + Vector3(0.f, -0.008f * h, b.head.z),
                                Vector3(0.014f * h, 0.022f * h, 0.02f * h))}}));
    // The hair is the head's ellipsoid a little enlarged, then moved up and back so that it
    // favours the crown over the face. The styles below add their own pieces to this cap.
    const Vector3 cap = b.head * Vector3(1.1f, 1.05f, 1.08f);
    const Vector3 capAt = centre + Vector3(0.f, 0.018f * h, -0.012f * h);
    const Piece capPiece{ball, Place(capAt, cap)};
    switch (hairStyle) {
    case HairStyle::Short:
        body.Add(HB::Head, kHair, Merge({capPiece}));
        break;
    case HairStyle::Long:
        body.Add(HB::Head, kHair,
                 Merge({capPiece,
                        {box, Place(centre + Vector3(0.f, -0.07f * h, -0.8f * b.head.z),
                                    Vector3(2.f * b.head.x * 1.05f, 0.17f * h, 0.03f * h),
                                    Vector3(-8.f, 0.f, 0.f))}}));
        break;
    case HairStyle::Ponytail:
        body.Add(HB::Head, kHair,
                 Merge({capPiece,
                        {MeshBuilder::Capsule(0.02f * h, 0.14f * h, 8, 4),
                         Place(centre + Vector3(0.f, -0.035f * h, -b.head.z - 0.02f * h), Vector3(1.f),
                               Vector3(-25.f, 0.f, 0.f))}}));
        break;
    case HairStyle::Bun:
        body.Add(
            HB::Head, kHair,
            Merge({capPiece,
                   {ball, Place(centre + Vector3(0.f, 0.04f * h, -0.95f * b.head.z), Vector3(0.032f * h))}}));
        break;
    }
    const Vector3 eye(0.021f * h, 0.008f * h, 0.f);
    auto eyeAt = [&](float side) {
        // Solves the head's ellipsoid for z. If the eye sits at 0.3 of the head's width radius and
        // 0.1 of its height radius, z is sqrt(1 - 0.09 - 0.01), about 0.95 of the depth radius.
        // The max keeps the root real if the eye would fall outside a very small head, and the
        // last 0.002 h sinks the eye slightly into the skin.
        const float fx = eye.x / b.head.x, fy = eye.y / b.head.y;
        const float z = b.head.z * std::sqrt(std::max(0.f, 1.f - fx * fx - fy * fy)); // on the face's surface
        return centre + Vector3(side * eye.x, eye.y, z - 0.002f * h);
    };
    const Vector3 eyeSize = Vector3(0.009f, 0.011f, 0.006f) * h;
    body.Add(HB::Head, kEyes,
             Merge({{ball, Place(eyeAt(-1.f), eyeSize)}, {ball, Place(eyeAt(1.f), eyeSize)}}));
    // The rest of the face: brows in the hair's colour, tilted a little outwards; a fringe over the
    // forehead; a mouth and the cheeks' blush drawn on the skin.
    const Vector3 brow = Vector3(0.014f, 0.0028f, 0.004f) * h;
    body.Add(HB::Head, kHair,
             Merge({{box, Place(eyeAt(-1.f) + Vector3(0.f, 0.016f * h, 0.001f * h), brow, Vector3(0.f, 0.f, -8.f))},
                    {box, Place(eyeAt(1.f) + Vector3(0.f, 0.016f * h, 0.001f * h), brow, Vector3(0.f, 0.f, 8.f))},
                    {ball, Place(centre + Vector3(0.f, 0.045f * h, 0.62f * b.head.z),
                                 Vector3(b.head.x * 0.92f, 0.022f * h, 0.42f * b.head.z), Vector3(-18.f, 0.f, 0.f))}}));
    const float mouthY = -0.028f * h;
    // The same surface equation as for the eyes, with x at 0.
    const float mouthZ = b.head.z * std::sqrt(std::max(0.f, 1.f - (mouthY / b.head.y) * (mouthY / b.head.y)));
    // The tint goes into the vertex colours, which the surface shader multiplies with the
    // material's colour: a skin red of 0.9 becomes 0.9 * 0.55 = 0.495 here. The mouth thus needs
    // no material or sub-mesh of its own.
    body.Add(HB::Head, kSkin,
             Merge({{box, Place(centre + Vector3(0.f, mouthY, mouthZ - 0.001f * h),
                                Vector3(0.016f * h, 0.0035f * h, 0.004f * h))}}),
             Color(0.55f, 0.3f, 0.3f, 1.f));
    body.Add(HB::Head, kSkin,
             Merge({{ball, Place(eyeAt(-1.f) + Vector3(-0.004f * h, -0.014f * h, -0.003f * h), Vector3(0.007f, 0.004f, 0.003f) * h)},
                    {ball, Place(eyeAt(1.f) + Vector3(0.004f * h, -0.014f * h, -0.003f * h), Vector3(0.007f, 0.004f, 0.003f) * h)}}),
             Color(1.f, 0.82f, 0.82f, 1.f));
    // The uniform's ribbon or tie at the collar, in the colour of the skirt or trousers.
    body.Add(HB::Chest, kBottom,
             Merge({{box, Place(Vector3(0.f, b.shoulderHeight - 0.035f * h, 0.5f * b.torsoDepth + 0.002f * h),
                                Vector3(0.03f * h, 0.035f * h, 0.006f * h))}}));

    // The origin is the upper joint and the capsule is centred halfway down the bone. Its length
    // has one radius to spare, so it runs past both joints and neighbouring limbs overlap when
    // they bend.
    auto limb = [](float radius, float length) {
        return Merge({{MeshBuilder::Capsule(radius, length + radius, 8, 4),
                       Place(Vector3(0.f, -0.5f * length, 0.f))}});
    };
    const Shape upperArm = limb(b.armRadius * 1.05f, b.upperArm),
                lowerArm = limb(b.armRadius * 0.9f, b.lowerArm);
    const Shape thigh = limb(b.legRadius, b.upperLeg), shin = limb(b.legRadius * 0.8f, b.lowerLeg);
    const Shape hand =
        Merge({{box, Place(Vector3(0.f, -0.45f * b.hand, 0.f), Vector3(0.02f * h, b.hand, 0.045f * h))}});
    // The vertical terms put the sole exactly at -ankle and the top at 0.016 h above the joint.
    // The heel lies 0.035 h behind the joint and the rest of the foot reaches forward along +z.
    const Shape foot =
        Merge({{box, Place(Vector3(0.f, -0.5f * b.ankle + 0.008f * h, 0.5f * b.footLength - 0.035f * h),
                           Vector3(0.055f * h * k, b.ankle + 0.016f * h, b.footLength))}});
    for (int side = 0; side < 2; ++side) {
        const int o = side * 3; // the right side's bones follow the left's
        auto at = [o](HB left) { return HB(BoneIndex(left) + o); };
        body.Add(at(HB::UpperArm_L), kTop, upperArm);
        body.Add(at(HB::LowerArm_L), kTop, lowerArm);
        body.Add(at(HB::Hand_L), kSkin, hand);
        body.Add(at(HB::UpperLeg_L), legs, thigh);
        body.Add(at(HB::LowerLeg_L), legs, shin);
        body.Add(at(HB::Foot_L), kShoes, foot);
    }

    // From here on the rest arrays are the source for skinning, and firstVertex_ tells which run
    // of them belongs to which bone.
    mesh_ = body.Finish(firstVertex_, restPositions_, restNormals_);
    positions_ = restPositions_; // sized once; skinning rewrites them in place
    normals_ = restNormals_;
    // The farthest vertex from each bone's origin. Turning the bone does not change this distance,
    // so ReachBounds can use it without touching the vertices.
    for (int i = 0; i < kHumanoidBoneCount; ++i) {
        reach_[i] = 0.f;
        for (std::uint32_t v = firstVertex_[i]; v < firstVertex_[i + 1]; ++v)
            reach_[i] = std::max(reach_[i], glm::length(restPositions_[v]));
    }
    auto* renderer = rig->gameObject().AddComponent<SkinnedMeshRenderer>();
    renderer->sharedMesh = mesh_;
    // Ties the renderer to this rig, whose bones decide what its mesh looks like.
    renderer->rig_ = this;
    // Must list the colours in Slot's order. The materials are created per rig, so recolouring one
    // figure leaves others alone.
    const Color colors[kSlotCount] = {skinColor, hairColor, eyesColor, topColor, bottomColor, shoesColor};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        auto material = std::make_shared<Material>(kSlotNames[slot], colors[slot]);
        material->outline = true; // a body reads by its silhouette
        renderer->materials.push_back(std::move(material));
    }
    renderer_ = renderer;
}

void HumanoidRig::Attach() {
    for (const HumanoidAttachment& a : attachments) {
        GameObject* object = a.object.get();
        Transform* target = bone(a.bone);
        // An attachment whose object or bone is gone is skipped and the rest still go on.
        if (!object || !target) continue;
        object->transform().SetParent(target, false);
    }
}

// --- posing ---

bool HumanoidRig::DriversCurrent() const {
    // The cached drivers hold while the global hierarchy counter stands still and every object
    // from here to the root has its remembered number of components. With counts 2, 1, 4, adding
    // an Animator at the root makes the last one 5 and forces a new search.
    if (driversHierarchy_ != Transform::hierarchyChangeCount()) return false;
    std::size_t i = 0;
    for (const Transform* t = &transform(); t; t = t->parent(), ++i)
        if (i >= driverChain_.size() || driverChain_[i] != t->gameObject().components().size()) return false;
    return i == driverChain_.size();
}

// Returns null when no enabled Animator with a controller is found on this object or above it.
// Being const, it refreshes its cached lists as a side effect.
Animator* HumanoidRig::FindDriver() const {
    // The animators on the way up are looked for again only when the hierarchy or the components on the
    // way change; which of them drives is decided every time, from their state.
    if (!DriversCurrent()) {
        driversHierarchy_ = Transform::hierarchyChangeCount();
        driverChain_.clear();
        drivers_.clear();
        for (Transform* t = &transform(); t; t = t->parent()) {
            driverChain_.push_back(t->gameObject().components().size());
            if (Animator* a = t->GetComponent<Animator>()) drivers_.emplace_back(a);
        }
    }
    Animator* match = nullptr;    // the outermost with the rig's avatar: a shared animator above a costume
    Animator* fallback = nullptr; // the nearest at all
    for (const Ref<Animator>& ref : drivers_) {
        Animator* a = ref.get();
        if (!a || !a->isActiveAndEnabled() || !a->runtimeController()) continue;
        // The list runs from the nearest object upwards and match is overwritten, so the outermost
        // fit wins, while fallback keeps the first. For a rig with avatar A under animators B,
        // then A, the upper one drives; with B alone, B does. An empty avatar on either side fits
        // anything.
        if (avatar.empty() || a->GetAvatar().empty() || a->GetAvatar() == avatar) match = a;
        if (!fallback) fallback = a;
    }
    return match ? match : fallback;
}

void HumanoidRig::EvaluateClip(std::string_view clip, float fraction, const HumanoidClipParams& params,
                               HumanoidPose& out) {
    if (HumanoidClips::Evaluate(clip, fraction, body_, params, out)) return;
    // The names already reported are kept, so a clip without a pose logs once per rig rather than
    // on every frame.
    if (std::find(warned_.begin(), warned_.end(), clip) != warned_.end()) return;
    warned_.emplace_back(clip);
    Log::Warning("HumanoidRig on \"" + gameObject().name + "\": no pose for the clip \"" + std::string(clip) +
                 "\"; it stands idle");
}

void HumanoidRig::EvaluateAnimator(const Animator& animator, HumanoidPose& out) {
    HumanoidClipParams params;
    if (const AnimatorController* c = animator.runtimeController()) {
        // The parameter is optional: without one of type Int by this name, params keeps its
        // default.
        const int death = c->FindParameter("DeathType");
        if (death >= 0 && c->parameters()[death].type == AnimatorParameterType::Int)
            params.deathType = animator.GetInteger("DeathType");
    }
    for (int layer = 0; layer < animator.layerCount(); ++layer) {
        const AnimatorLayerPose lp = animator.GetLayerPose(layer);
        // An empty layer adds nothing. If that is the base layer, `out` keeps the pose it came in
        // with, and higher layers blend onto that.
        if (lp.current.name.empty()) continue;
        EvaluateClip(lp.current.clip, lp.current.ClipFraction(), params, layer_);
        // During a crossfade the outgoing state goes to scratch_, so the incoming one in layer_
        // survives until they are mixed. BlendPoses has to cope with its output also being an
        // input, here and for the layer weights below.
        if (!lp.previous.name.empty() && lp.blend < 1.f) {
            EvaluateClip(lp.previous.clip, lp.previous.ClipFraction(), params, scratch_);
            BlendPoses(scratch_, layer_, lp.blend, layer_);
        }
        // The base layer replaces the pose outright and its weight is not consulted; later layers
        // are mixed in by theirs.
        if (layer == 0)
            out = layer_;
        else
            BlendPoses(out, layer_, lp.weight, out);
    }
}

void HumanoidRig::PoseBones(const HumanoidPose& pose) {
    // Callers in this class pass pose_ itself, which needs no copy.
    if (&pose != &pose_) pose_ = pose;
    // The hips are the one bone that also moves; the others keep the offsets from Build, which
    // holds limb lengths constant. HatAnchor is left out of the loop and simply rides on the head.
    if (Transform* hips = bone(HumanoidBone::Hips)) hips->SetLocalPosition(pose.hips);
    for (int i = 0; i < kHumanoidBoneCount; ++i)
        if (Transform* t = bones_[i].get()) t->SetLocalRotation(pose.rotation[i]);
}

// For callers that need the mesh to match at once. A driver found in the next LateUpdate replaces
// this pose.
void HumanoidRig::ApplyPose(const HumanoidPose& pose) {
    PoseBones(pose);
    Skin();
}

// Works in one pass because each parent in kParent has a lower index than its child: Hand_L (7)
// uses 6, which used 5, then 2, 1 and 0. On false the array is partly filled and must not be used.
bool HumanoidRig::BonesToRig(std::array<Matrix4, kHumanoidBoneCount>& toRig) const {
    // From the bones' own local poses: whatever moved a bone, the body follows it.
    for (int b = 0; b < kHumanoidBoneCount; ++b) {
        const Transform* t = bones_[b].get();
        if (!t) return false; // something destroyed a bone
        const Matrix4 local = glm::translate(Matrix4(1.f), t->localPosition()) *
                              glm::mat4_cast(t->localRotation()) * glm::scale(Matrix4(1.f), t->localScale());
        toRig[b] = kParent[b] < 0 ? local : toRig[kParent[b]] * local;
    }
    return true;
}

// False once another mesh has been put on the renderer; the rig then leaves that mesh alone.
bool HumanoidRig::ShowsOwnBody() const {
    const SkinnedMeshRenderer* renderer = renderer_.get();
    return renderer && mesh_ && renderer->sharedMesh == mesh_;
}

// A cheap, roomy box in the Rig node's space, found without skinning. Each bone contributes a cube
// around its origin: at x = 0.2 with a reach of 0.3 and no scaling, it covers -0.1 to 0.5.
bool HumanoidRig::ReachBounds(Bounds& out) const {
    std::array<Matrix4, kHumanoidBoneCount> toRig;
    if (!ShowsOwnBody() || !BonesToRig(toRig)) return false;
    Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (int b = 0; b < kHumanoidBoneCount; ++b) {
        const Matrix4& m = toRig[b];
        // The longest of the matrix's axes, so a scaled bone widens its reach accordingly.
        const float stretch =
            std::max({glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
        const Vector3 at(m[3]), r(reach_[b] * stretch);
        lo = glm::min(lo, at - r);
        hi = glm::max(hi, at + r);
    }
    out = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
    return true;
}

void HumanoidRig::Skin() {
    SkinnedMeshRenderer* renderer = renderer_.get();
    if (!renderer || !renderer->isActiveAndEnabled() || !ShowsOwnBody()) return;
    std::array<Matrix4, kHumanoidBoneCount> toRig;
    if (!BonesToRig(toRig)) return; // leave the body as it was
    // The matrices are relative to the Rig node, so a figure that slides or turns as a whole
    // without changing its pose skips the work. hasSkinned_ covers the first call, when skinned_
    // holds nothing to compare with.
    if (hasSkinned_ && toRig == skinned_) return;
    // The box is gathered on the way, sparing the mesh a second pass over the vertices.
    Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (int b = 0; b < kHumanoidBoneCount; ++b) {
        const Matrix4& m = toRig[b];
        const glm::mat3 turn(m); // bones are only turned and moved, so normals turn with the same matrix
        // Every vertex follows exactly one bone, so there are no weights to mix and each run needs
        // a single matrix.
        for (std::uint32_t v = firstVertex_[b]; v < firstVertex_[b + 1]; ++v) {
            const Vector3 p(m * Vector4(restPositions_[v], 1.f));
            positions_[v] = p;
            normals_[v] = turn * restNormals_[v];
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    skinned_ = toRig;
    hasSkinned_ = true;
    mesh_->SetVertices(positions_);
    mesh_->SetNormals(normals_);
    // With no vertices lo and hi would still hold their inverted starting values, which make no
    // usable box.
    if (!positions_.empty()) mesh_->SetBounds({(lo + hi) * 0.5f, (hi - lo) * 0.5f});
}

void HumanoidRig::LateUpdate() {
    // Only the bones: the body follows them when it is drawn or measured (SkinnedMeshRenderer), so a
    // body nobody sees costs nothing.
    if (!isBuilt()) return;
    // Without a driver the bones are left as they are, so a pose set through ApplyPose or by
    // moving bones directly persists.
    if (const Animator* driver = FindDriver()) {
        EvaluateAnimator(*driver, pose_);
        PoseBones(pose_);
    }
}

} // namespace hp
