#pragma once
// Animation: animator controllers (content/animators/<name>.json) and the Animator component that runs
// one on a game object: named states with a length and a loop flag, bool / int / float / trigger
// parameters, transitions on conditions or exit time, states played by name (also at a normalised time
// on a layer), avatar swap and rebind. Clips are procedural poses evaluated by the renderer, which reads
// each layer's pose through GetLayerPose; nothing here moves bones.
//
// The controller file format is described in content/animators/README.md. In short:
//
//   { "parameters": [ {"name": "Speed", "type": "Float", "default": 0} ],
//     "layers": [ { "name": "Base Layer", "defaultState": "Idle",
//       "states": [ {"name": "Idle", "length": 2, "loop": true}, {"name": "Walk", "length": 1} ],
//       "transitions": [ {"from": "Idle", "to": "Walk", "duration": 0.2, "conditions":
//                          [ {"parameter": "Speed", "mode": "Greater", "threshold": 0.1} ]} ] } ] }
//
// How an animator runs, once per frame, before the components' Update (one pass over every enabled
// animator), on the frame's scaled delta time times `speed`; a frame of scaled time 0 changes nothing:
//   1. each layer's current state advances its normalised time by dt * speed * state speed / length;
//   2. then the layer's transitions are checked, those from "Any State" first, then the current state's,
//      each group in file order; the first whose conditions all hold (and whose exit time is reached, if
//      it has one) fires: the layer enters its target at normalised time 0 and the trigger parameters
//      of its conditions are reset. At most one transition fires per layer and frame.
// Normalised time is 0 at the start of a state and 1 at the end of one play; it keeps growing past 1,
// for looping and non-looping states alike, as engines report it (a non-looping state holds its last
// pose; AnimatorStateInfo::ClipFraction gives the point of the clip to show).
// Play switches at once (state info reflects it immediately) and ends any cross-fade.
// An unknown state or parameter, or a parameter of another kind, logs a warning and changes nothing.

#include "platform/content/Registry.h"

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hp {

// --- the controller asset ---

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

/// "If": a bool or trigger is set; "IfNot": a bool is false; the others compare an int or float.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.f;
    int defaultInt = 0;
    bool defaultBool = false; ///< bools and triggers
};

struct AnimatorCondition {
    int parameter = 0; ///< index into the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.f; ///< a whole number for int parameters
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;

    int from = kAnyState; ///< state index in the layer, or kAnyState
    int to = 0;
    bool hasExitTime = false;
    /// Normalised time of `from` after which the transition may fire. Below 1 on a looping state it is
    /// reached again in every loop, from that point to the loop's end; otherwise once, for good.
    float exitTime = 1.f;
    float duration = 0.f;             ///< cross-fade of the pose, seconds of animator time; 0 snaps
    bool canTransitionToSelf = false; ///< an "Any State" transition may restart its own target
    std::vector<AnimatorCondition> conditions;
};

struct AnimatorState {
    std::string name;
    std::string clip;   ///< the pose the renderer plays; the state's name unless the file says otherwise
    float length = 1.f; ///< seconds of one play at speed 1, above 0
    bool loop = false;
    float speed = 1.f;            ///< multiplies the animator's speed in this state
    std::vector<int> transitions; ///< indices into the layer's transitions from this state, file order
};

struct AnimatorLayer {
    std::string name;
    float weight = 1.f; ///< blend weight over the layers below, 0 to 1; the renderer's business
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<int> anyStateTransitions; ///< indices of the "Any State" transitions, file order
};

class AnimatorController {
public:
    AnimatorController() = default;
    AnimatorController(const AnimatorController&) = delete; // the look-up tables point into it
    AnimatorController& operator=(const AnimatorController&) = delete;

    /// content/animators/<name>.json under the content root, parsed once per file and kept. A missing or
    /// broken file logs an error naming the file and what is wrong, and gives null (remembered too).
    static std::shared_ptr<const AnimatorController> Load(std::string_view name);
    /// Reads the controller as Load does; returns what is wrong with it (naming the file), empty when it
    /// can be used. The caller reports the problem: Load does not log it again.
    static std::string Check(std::string_view name);
    /// A controller from JSON already in memory; `source` names it in error messages. Null on an error.
    static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& json, std::string name,
                                                              std::string_view source);
    /// Forgets the loaded controllers; animators keep the ones they hold.
    static void ClearCache();

    const std::string& name() const { return name_; }
    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorLayer>& layers() const { return layers_; }

    /// Index of the parameter, or -1. Does not allocate.
    int FindParameter(std::string_view parameter) const;
    /// Index of the state in the layer, or -1. Does not allocate.
    int FindState(int layer, std::string_view state) const;

private:
    friend class AnimatorControllerReader;

    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorLayer> layers_;
    // Sorted by name for look-ups that do not allocate.
    std::vector<std::pair<std::string_view, int>> parameterIndex_;
    std::vector<std::vector<std::pair<std::string_view, int>>> stateIndex_;
};

// --- the component ---

/// A layer's current state as the game sees it. The names point into the controller and stay valid
/// while the animator holds it.
struct AnimatorStateInfo {
    std::string_view name; ///< empty when the animator has no controller
    std::string_view clip;
    float normalizedTime = 0.f; ///< 0 at the start, 1 after one play; keeps growing past 1
    float length = 0.f;         ///< seconds of one play at speed 1
    float speed = 1.f;          ///< the state's own speed
    bool loop = false;

    bool IsName(std::string_view state) const { return !name.empty() && name == state; }
    /// Point of the clip to show, 0 to 1: the fraction of the current loop for a looping state, the
    /// normalised time held between 0 and 1 for a non-looping one.
    float ClipFraction() const;
};

/// What the renderer poses for a layer: the current state and, during a cross-fade, the state it left.
struct AnimatorLayerPose {
    AnimatorStateInfo current;
    AnimatorStateInfo previous; ///< name empty when no cross-fade is running
    float blend = 1.f;          ///< weight of `current` against `previous`, 0 to 1
    float weight = 1.f;         ///< the layer's weight
};

namespace detail {
class AnimatorPass;
}

class Animator : public Component {
    HP_COMPONENT(Animator)
public:
    /// Play's "no time given": the state starts from its beginning unless it is already playing.
    static constexpr float kNoTime = -std::numeric_limits<float>::infinity();

    float speed = 1.f; ///< multiplies every state's speed; 0 holds the poses (transitions still run)

    // --- controller and avatar ---
    const std::string& controllerName() const { return controller; }
    /// Loads the named controller and rebinds. An unknown one logs a warning; the animator then has none.
    void SetController(std::string name);
    /// Uses a controller built elsewhere (tools, tests) and rebinds.
    void SetController(std::shared_ptr<const AnimatorController> runtime);
    const AnimatorController* runtimeController() const { return runtime_.get(); }

    /// The skeleton binding the renderer maps clips onto. Swapping it keeps the state; Rebind after it.
    const std::string& GetAvatar() const { return avatar; }
    void SetAvatar(std::string name) { avatar = std::move(name); }
    /// Back to the start: every layer in its default state at normalised time 0, no cross-fade, every
    /// parameter at its default (triggers unset).
    void Rebind();

    // --- states ---
    /// Plays the state on the first layer that has it. Without a time, a state that is already playing
    /// goes on; any other starts at 0. With a time, it (re)starts at that normalised time.
    void Play(std::string_view state) { Play(state, -1, kNoTime); }
    /// `layer` -1 means the first layer that has the state; a time that is not finite means none.
    void Play(std::string_view state, int layer, float normalizedTime = kNoTime);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorLayerPose GetLayerPose(int layer) const;
    int layerCount() const { return static_cast<int>(layers_.size()); }

    // --- parameters ---
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class detail::AnimatorPass;

    struct LayerRuntime {
        int state = 0;
        double normalizedTime = 0.0; // double: a loop played for hours keeps its precision
        int previous = -1;           // state fading out, -1 when none
        double previousTime = 0.0;
        float fadeElapsed = 0.f;  // seconds
        float fadeDuration = 0.f; // seconds
    };
    union Value {
        float f;
        int i;
        bool b;
    };

    /// One frame of `deltaTime` scaled seconds (steps 1 and 2 above).
    void Advance(float deltaTime);
    void Enter(int layer, int state, double normalizedTime, float fade);
    const AnimatorTransition* FindTransition(int layer) const;
    bool ConditionsHold(const AnimatorTransition& transition) const;
    /// The parameter's index when it exists and has that kind; otherwise warns and gives -1.
    int Parameter(std::string_view name, AnimatorParameterType type, const char* operation) const;
    AnimatorStateInfo Info(int layer, int state, double normalizedTime) const;
    bool CheckLayer(int layer, const char* operation) const;
    void Warn(std::string_view what) const;

    // For level-bound calls, which take one std::string argument.
    void PlayNamed(std::string state) { Play(state); }
    void SetTriggerNamed(std::string name) { SetTrigger(name); }
    void ResetTriggerNamed(std::string name) { ResetTrigger(name); }

    std::string controller; ///< the controller's name in content/animators
    std::string avatar;
    std::shared_ptr<const AnimatorController> runtime_;
    std::string bound_; ///< the name `runtime_` was loaded for
    std::vector<LayerRuntime> layers_;
    std::vector<Value> values_;
    int passIndex_ = -1; ///< place in the world's animator pass while enabled
};

} // namespace hp
