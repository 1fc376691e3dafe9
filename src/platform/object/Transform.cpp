/*
 * Keeps a tree of poses in which setters store local values and world values are worked out on
 * demand. A local setter marks the transform and its descendants dirty; the next read of the world
 * matrix or rotation rebuilds whatever is stale from the ancestors down and caches it. World-space
 * setters convert their argument through the parent and end in the local setters. Re-parenting
 * also moves the object into its new parent's scene and lets the world switch it on or off. Two
 * process-wide counters record pose changes and tree changes.
 */
#include "platform/object/Transform.h"

#include "platform/app/Log.h"
#include "platform/object/Scene.h"
#include "platform/object/World.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace hp {

// --- local pose ---

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    // Normalized so that rounding errors from repeated products, as in Rotate, do not build up.
    localRotation_ = glm::normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}

void Transform::MarkDirty() {
    // Counted before the early return, so a second change to an already dirty transform still
    // shows in changeCount().
    ++changeCount_;
    if (dirty_) return; // descendants of a dirty transform are dirty already
    dirty_ = true;
    for (Transform* child : children_) child->MarkDirty();
}

// --- world pose ---

const Matrix4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        Matrix4 local = glm::translate(Matrix4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                        glm::scale(Matrix4(1.f), localScale_);
        // The parent is brought up to date first, so a transform that is not dirty has no dirty
        // ancestor. The early return in MarkDirty relies on this.
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        // Composed from quaternions rather than read out of the matrix, so scale and the skew it
        // can cause do not get into the rotation.
        worldRotation_ = parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
        dirty_ = false;
    }
    return world_;
}

Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const { return Vector3(localToWorldMatrix()[3]); }

Quaternion Transform::rotation() const {
    localToWorldMatrix();
    return worldRotation_;
}

Vector3 Transform::lossyScale() const {
    const Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3(1.f);
    // A per-axis product up to the root that ignores rotations between the levels: a parent scale
    // of 2 and a local scale of 3 give 6. It is not cached.
    return parentScale * localScale_;
}

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(parent_ ? Vector3(parent_->worldToLocalMatrix() * Vector4(p, 1.f)) : p);
}

void Transform::SetRotation(const Quaternion& q) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::SetForward(const Vector3& direction) {
    if (math::SqrMagnitude(direction) < 1e-12f) return;
    SetRotation(math::LookRotation(direction, math::Up));
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    const Vector3 direction = worldPoint - position();
    // The limit is on the squared length, so a point closer than 1e-6 gives no usable direction
    // and the rotation stays as it is.
    if (math::SqrMagnitude(direction) < 1e-12f) return;
    SetRotation(math::LookRotation(direction, worldUp));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
    const Quaternion delta = math::Euler(eulerDegrees);
    if (worldSpace)
        SetRotation(delta * rotation());
    else
        SetLocalRotation(localRotation_ * delta);
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
    // TransformDirection rotates without scaling, so the length of `delta` is a world distance
    // even under a scaled parent.
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

// --- conversions ---

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(localToWorldMatrix() * Vector4(local, 1.f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(worldToLocalMatrix() * Vector4(world, 1.f));
}

Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
    return glm::inverse(rotation()) * world;
}

// --- hierarchy ---

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty() && current) {
        const auto slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        // For "Head/Eyes" the first pass takes "Head" and leaves "Eyes"; the second takes "Eyes"
        // and leaves nothing, which ends the loop. An empty path returns this transform itself.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Transform* next = nullptr;
        // The first child with the name is taken for good: if the rest of the path fails below it,
        // a later sibling of the same name is not tried.
        for (Transform* child : current->children_)
            if (child->gameObject().name == head) {
                next = child;
                break;
            }
        current = next;
    }
    return const_cast<Transform*>(current);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        const auto roots = gameObject().scene().GetRootGameObjects();
        for (std::size_t i = 0; i < roots.size(); ++i)
            if (roots[i] == &gameObject()) return static_cast<int>(i);
        return 0;
    }
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    ++hierarchyChangeCount_;
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
    // Clamped after the removal, so `index` is the final position: moving A to 2 in A, B, C leaves
    // B, C and then appends A. SetAsLastSibling passes 3 here and gets 2.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(parent_ ? parent_->childCount() : 0); }

void Transform::DetachFromParent() {
    ++hierarchyChangeCount_;
    if (parent_) std::erase(parent_->children_, this);
    parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Warning("cannot make \"" + gameObject().name + "\" a child of its own descendant \"" +
                     newParent->gameObject().name + "\"");
        return;
    }
    // Read before detaching, while the old parent still defines the world pose.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();

    DetachFromParent();
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);

    // A child lives in its parent's scene.
    GameObject& go = gameObject();
    if (newParent && &newParent->gameObject().scene() != &go.scene())
        go.world().MoveToScene(go, newParent->gameObject().scene());

    if (worldPositionStays) {
        dirty_ = false; // force MarkDirty to reach the descendants
        MarkDirty();
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const Vector3 parentScale = newParent ? newParent->lossyScale() : Vector3(1.f);
        // Divides out the new parent's scale: a world scale of 2 under a parent scale of 4 becomes
        // 0.5. An axis where the parent's scale is zero takes the world scale unchanged.
        SetLocalScale(Vector3(parentScale.x != 0.f ? worldScale.x / parentScale.x : worldScale.x,
                              parentScale.y != 0.f ? worldScale.y / parentScale.y : worldScale.y,
                              parentScale.z != 0.f ? worldScale.z / parentScale.z : worldScale.z));
    } else {
        dirty_ = false;
        MarkDirty();
    }

    // Left to the end because this can run hooks, which then see the final parent, scene and pose.
    // A dormant object waits for Activate instead.
    if (!go.dormant_) {
        const bool parentActive = !newParent || newParent->gameObject().activeInHierarchy();
        go.world().SetActiveInHierarchy(go, go.activeSelf() && parentActive);
    }
}

} // namespace hp
