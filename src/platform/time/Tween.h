#pragma once
// Tweens: a value moved from a start to an end over a duration, with delay, easing, scaled or real
// time and a completion callback. Each tween is bound to a target object and dies with it.
//
//   Tween::Scale(panel.transform(), Vector3(1.f), 0.3f).SetEase(Ease::OutBack).SetUpdate(true);

#include "platform/object/Math.h"
#include "platform/object/Ref.h"

#include <functional>
#include <memory>
#include <vector>

namespace hp {

class Transform;
struct Clock;
class Tweener;

namespace Tween {
Tweener& Scale(Transform& transform, const Vector3& to, float duration);
}

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutSine, OutBack, InBack };

/// Eased progress for t in [0, 1].
float Evaluate(Ease ease, float t);

class Tweener {
public:
    Tweener& SetDelay(float seconds) { delay_ = seconds; return *this; }
    Tweener& SetEase(Ease ease) { ease_ = ease; return *this; }
    /// With `unscaled` true the tween runs on real time, so it plays while the game is paused.
    Tweener& SetUpdate(bool unscaled) { unscaled_ = unscaled; return *this; }
    Tweener& OnComplete(std::function<void()> callback) { onComplete_ = std::move(callback); return *this; }

    bool active() const { return !killed_ && !completed_; }

private:
    friend class TweenRunner;
    friend Tweener& Tween::Scale(Transform& transform, const Vector3& to, float duration);
    Ref<Object> target_;
    std::function<float()> getFrom_; ///< read once, when the tween starts after its delay
    std::function<void(float)> apply_; ///< eased progress 0..1
    float duration_ = 0.f;
    float delay_ = 0.f;
    float elapsed_ = 0.f;
    Ease ease_ = Ease::OutQuad;
    bool unscaled_ = false;
    bool started_ = false;
    bool killed_ = false;
    bool completed_ = false;
    std::function<void()> start_;
    std::function<void()> onComplete_;
    Vector3 from_{0.f}, to_{0.f}; ///< a scale tween's ends, kept here so that its callbacks capture little
};

class TweenRunner {
public:
    /// A tween on `target` that calls `start` once when its delay has passed and `apply` with the
    /// eased progress every frame after that.
    Tweener& Add(Object& target, float duration, std::function<void()> start, std::function<void(float)> apply);
    /// Ends every tween of `target` without completing it.
    void Kill(const Object& target);
    void Update(const Clock& clock);
    std::size_t size() const { return tweens_.size(); }

private:
    friend Tweener& Tween::Scale(Transform& transform, const Vector3& to, float duration);
    Tweener& Take(Object& target, float duration);

    std::vector<std::unique_ptr<Tweener>> tweens_;
    std::vector<std::unique_ptr<Tweener>> spare_; ///< ended tweens, reused: a pulse allocates nothing
    int depth_ = 0;
};

namespace Tween {
/// Scales a transform from its scale when the tween starts to `to`.
Tweener& Scale(Transform& transform, const Vector3& to, float duration);
/// Moves any float (an image's alpha, a volume) from its value when the tween starts to `to`.
Tweener& Float(Object& target, std::function<float()> get, std::function<void(float)> set, float to,
               float duration);
/// Fades anything with `float alpha() const` and `void SetAlpha(float)` (images, canvas groups).
template <class T> Tweener& Fade(T& target, float to, float duration) {
    return Float(
        target, [&target] { return target.alpha(); }, [&target](float a) { target.SetAlpha(a); }, to, duration);
}
void Kill(const Object& target);
} // namespace Tween

} // namespace hp
