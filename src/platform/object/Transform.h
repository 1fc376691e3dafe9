#pragma once
// Transform: position, rotation and scale of a game object, relative to its parent. World values are
// derived lazily and cached until the transform or one of its ancestors changes.

#include "platform/object/Component.h"
#include "platform/object/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace hp {

class Transform final : public Component {
public:
    // --- local pose ---
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(math::Euler(degrees)); }

    // --- world pose ---
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const { return math::EulerAngles(rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(math::Euler(degrees)); }

    Vector3 forward() const { return rotation() * math::Forward; }
    Vector3 right() const { return rotation() * math::Right; }
    Vector3 up() const { return rotation() * math::Up; }
    /// Turns the transform so that its forward is `direction` (ignored when zero).
    void SetForward(const Vector3& direction);

    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = math::Up);
    void LookAt(const Transform& target, const Vector3& worldUp = math::Up) { LookAt(target.position(), worldUp); }
    /// Rotates by Euler angles (degrees), in local space or in world space.
    void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
    void Translate(const Vector3& delta, bool worldSpace = false);

    // --- conversions ---
    const Matrix4& localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const;

    // --- hierarchy ---
    Transform* parent() const { return parent_; }

    /// Counts every change of any transform in the process; equal counts mean nothing moved in between,
    /// which lets queries skip looking for movers.
    static std::uint64_t changeCount() { return changeCount_; }
    /// Counts every change of a parent or of a sibling order in the process, so that a walk of a tree (the
    /// UI's draw list) can be kept until the tree changes.
    static std::uint64_t hierarchyChangeCount() { return hierarchyChangeCount_; }
    /// Re-parents; with `worldPositionStays` the world pose is kept, otherwise the local pose.
    /// Refused (with a warning) when `newParent` is this transform or one of its descendants.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    /// Finds a descendant by a path of names separated by '/', e.g. "Head/Eyes".
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const; ///< true for itself too, as engines do
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();

private:
    void MarkDirty();
    void DetachFromParent();

    Vector3 localPosition_{0.f};
    Quaternion localRotation_{math::Identity};
    Vector3 localScale_{1.f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable Matrix4 world_{1.f};
    mutable Quaternion worldRotation_{math::Identity};
    mutable bool dirty_ = true;
    static inline std::uint64_t changeCount_ = 0;
    static inline std::uint64_t hierarchyChangeCount_ = 0;

    friend class GameObject;
    friend class World;
};

} // namespace hp

// --- GameObject look-ups (they walk the transform hierarchy) ---

namespace hp {

template <class T> T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
        if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<GameObject*> objects;
    CollectHierarchy(objects, includeInactive);
    std::vector<T*> out;
    for (GameObject* go : objects)
        for (const auto& c : go->components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T> T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        const GameObject& go = t->gameObject();
        if (!includeInactive && !go.activeInHierarchy_) continue;
        if (T* found = go.GetComponent<T>()) return found;
    }
    return nullptr;
}

} // namespace hp
