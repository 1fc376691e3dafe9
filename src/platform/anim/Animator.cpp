/*
 * Runs each animator through the states of its controller, layer by layer. A pass owned by the
 * world calls Advance on the enabled animators; Advance moves the clocks, ends finished fades,
 * then asks FindTransition for at most one transition per layer and starts it with Enter, which
 * Play uses too. The parameter setters only store values, and the next Advance weighs them. Both
 * SetController overloads end in Rebind, which sizes the layer and parameter tables to the
 * controller, so an index found in the controller is valid in those tables.
 */
#include "platform/anim/Animator.h"

#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"

#include <cmath>

namespace hp {

HP_REGISTER(Animator) {
    type.Field("controller", &Animator::controller).Names(NamedKind::AnimatorController);
    type.Field("avatar", &Animator::avatar);
    type.Field("speed", &Animator::speed);
    type.Method("Play", &Animator::PlayNamed);
    type.Method("SetTrigger", &Animator::SetTriggerNamed);
    type.Method("ResetTrigger", &Animator::ResetTriggerNamed);
    type.Method("Rebind", &Animator::Rebind);
}

// --- the world's pass over its animators ---

namespace detail {

/// Advances every enabled animator once per frame, before the components' Update, so that parameters
/// set anywhere in a frame (Update, tasks, LateUpdate) are seen together in the next one.
class AnimatorPass final : public WorldSystem {
public:
    explicit AnimatorPass(World& world) : world_(world) { animators_.reserve(64); }

    // The pass is created by the first animator that asks for it in a world.
    static AnimatorPass& Of(World& world) {
        if (auto* pass = world.GetSystem<AnimatorPass>()) return *pass;
        return world.AddSystem<AnimatorPass>(world);
    }

    // The animator remembers its own slot, which lets Remove go straight to it without a search.
    void Add(Animator& a) {
        a.passIndex_ = static_cast<int>(animators_.size());
        animators_.push_back(&a);
    }
    // The animator must be in the list. The last entry moves into the freed slot: taking B out of
    // A, B, C leaves A, C, with C's index now 1.
    void Remove(Animator& a) {
        // Order does not matter: animators do not read each other in the pass.
        Animator* last = animators_.back();
        animators_[a.passIndex_] = last;
        last->passIndex_ = a.passIndex_;
        animators_.pop_back();
        // Must come last: when the animator is itself the last entry, the lines above have just
        // written its old index back.
        a.passIndex_ = -1;
    }

    void PreUpdate() override {
        const float dt = world_.clock().deltaTime;
        // Advance neither enables nor disables animators, so the list does not change under this
        // loop.
        for (Animator* a : animators_)
            a->Advance(dt);
    }

private:
    World& world_;
    std::vector<Animator*> animators_;
};

} // namespace detail

// --- state info ---

float AnimatorStateInfo::ClipFraction() const {
    // A loop keeps only the part within the current round: 2.25 gives 0.25, and -0.25, reached
    // when playing backwards, gives 0.75. A state that does not loop stays at its first or last
    // frame.
    if (loop) return normalizedTime - std::floor(normalizedTime);
    return normalizedTime < 0.f ? 0.f : normalizedTime > 1.f ? 1.f : normalizedTime;
}

// --- lifecycle ---

void Animator::Awake() {
    if (!controller.empty()) SetController(controller);
}

void Animator::OnEnable() {
    // Writing to the field alone binds nothing; the new name is noticed here, the next time the
    // animator is enabled.
    if (bound_ != controller) SetController(controller); // the field changed after Awake
    detail::AnimatorPass::Of(world()).Add(*this);
}

void Animator::OnDisable() {
    // Remove leaves the index at -1, so disabling again finds nothing to take out.
    if (passIndex_ >= 0) detail::AnimatorPass::Of(world()).Remove(*this);
}

// --- controller and avatar ---

void Animator::SetController(std::string name) {
    controller = std::move(name);
    // Set even when loading fails below, so OnEnable does not try the same bad name again each
    // time.
    bound_ = controller;
    runtime_ = controller.empty() ? nullptr : AnimatorController::Load(controller);
    if (!controller.empty() && !runtime_) Warn("controller \"" + controller + "\" could not be loaded");
    Rebind();
}

// Binds a controller that is already loaded. The field and the bound name both take its name, so
// OnEnable sees no difference and does not load by name over it.
void Animator::SetController(std::shared_ptr<const AnimatorController> runtime) {
    runtime_ = std::move(runtime);
    controller = runtime_ ? runtime_->name() : std::string();
    bound_ = controller;
    Rebind();
}

// Puts every layer in its default state and every parameter at its default value, dropping fades
// and pending triggers. Without a controller both tables are emptied.
void Animator::Rebind() {
    if (!runtime_) {
        layers_.clear();
        values_.clear();
        return;
    }
    const auto& layers = runtime_->layers();
    // assign, unlike resize, also overwrites the layers that were already there, so no old clock
    // or fade survives.
    layers_.assign(layers.size(), LayerRuntime{});
    for (std::size_t i = 0; i < layers.size(); ++i)
        layers_[i].state = layers[i].defaultState;
    const auto& parameters = runtime_->parameters();
    // Entries already there survive the resize; the loop then overwrites the member that the
    // parameter's type uses.
    values_.resize(parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const AnimatorParameter& p = parameters[i];
        switch (p.type) {
        case AnimatorParameterType::Float:
            values_[i].f = p.defaultFloat;
            break;
        case AnimatorParameterType::Int:
            values_[i].i = p.defaultInt;
            break;
        case AnimatorParameterType::Bool:
        case AnimatorParameterType::Trigger:
            values_[i].b = p.defaultBool;
            break;
        }
    }
}

// --- states ---

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (!runtime_) {
        Warn("Play \"" + std::string(state) + "\": no controller");
        return;
    }
    int found = -1;
    // A negative layer means any layer: the first one that has the state is taken. If none has it,
    // `layer` stays negative and the warning below names no layer.
    if (layer < 0) {
        for (int l = 0; l < layerCount() && found < 0; ++l)
            if ((found = runtime_->FindState(l, state)) >= 0) layer = l;
    } else if (CheckLayer(layer, "Play")) {
        found = runtime_->FindState(layer, state);
    } else {
        // CheckLayer has already given the warning.
        return;
    }
    if (found < 0) {
        Warn("Play \"" + std::string(state) + "\": controller \"" + runtime_->name() +
             "\" has no such state" + (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()));
        return;
    }
    // A time that is not finite stands for no particular start: a state already current, even one
    // still fading in, is left alone, and another starts at 0. A finite time, 0 included, restarts
    // the state even when it is current.
    if (!std::isfinite(normalizedTime)) {
        if (layers_[layer].state == found) return; // already playing: goes on
        normalizedTime = 0.f;
    }
    // No fade: the change is a cut, and a fade under way is dropped.
    Enter(layer, found, normalizedTime, 0.f);
}

// During a fade this is the state being entered; GetLayerPose also gives the one being left.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (!CheckLayer(layer, "GetCurrentAnimatorStateInfo")) return {};
    return Info(layer, layers_[layer].state, layers_[layer].normalizedTime);
}

AnimatorLayerPose Animator::GetLayerPose(int layer) const {
    AnimatorLayerPose pose;
    if (!CheckLayer(layer, "GetLayerPose")) return pose;
    const LayerRuntime& r = layers_[layer];
    pose.current = Info(layer, r.state, r.normalizedTime);
    pose.weight = runtime_->layers()[layer].weight;
    if (r.previous >= 0) {
        pose.previous = Info(layer, r.previous, r.previousTime);
        // Share of the fade already done: 0.05 s of 0.2 s gives 0.25. Enter names a previous state
        // only together with a duration above zero, so this does not divide by zero, and Advance
        // drops that state once the share would reach 1.
        pose.blend = r.fadeElapsed / r.fadeDuration;
    }
    return pose;
}

// Checks neither index: callers pass a checked layer and a state taken from that layer.
AnimatorStateInfo Animator::Info(int layer, int state, double normalizedTime) const {
    const AnimatorState& s = runtime_->layers()[layer].states[state];
    AnimatorStateInfo info;
    info.name = s.name;
    info.clip = s.clip;
    // The clock runs in double and is narrowed only for the report, so small steps are not lost
    // after long play.
    info.normalizedTime = static_cast<float>(normalizedTime);
    info.length = s.length;
    info.speed = s.speed;
    info.loop = s.loop;
    return info;
}

// --- the frame ---

namespace {
bool ExitTimeReached(const AnimatorState& state, double normalizedTime, float exitTime) {
    if (state.loop && exitTime < 1.f) return normalizedTime - std::floor(normalizedTime) >= exitTime;
    return normalizedTime >= exitTime;
}
} // namespace

void Animator::Advance(float deltaTime) {
    if (!runtime_ || deltaTime <= 0.f) return; // a paused game holds every animator as it is
    const double dt = static_cast<double>(deltaTime) * speed;
    const auto& layers = runtime_->layers();
    for (int l = 0; l < layerCount(); ++l) {
        LayerRuntime& r = layers_[l];
        const AnimatorLayer& layer = layers[l];
        const AnimatorState& current = layer.states[r.state];
        // Time is counted in lengths of the state: 0.5 s at speed 1 in a state 2 s long adds 0.25.
        // It is not wrapped for loops, because exit times of 1 and more need the full count.
        r.normalizedTime += dt * current.speed / current.length;
        if (r.previous >= 0) {
            const AnimatorState& previous = layer.states[r.previous];
            r.previousTime += dt * previous.speed / previous.length;
            // The absolute value lets a fade finish when a negative speed plays the animator
            // backwards. The fade follows the animator's speed but not that of either state.
            r.fadeElapsed += static_cast<float>(std::abs(dt));
            if (r.fadeElapsed >= r.fadeDuration) r.previous = -1;
        }
        // One transition per layer and frame: the state entered here starts at 0 and first moves
        // in the next Advance.
        if (const AnimatorTransition* t = FindTransition(l)) {
            // Parameters are shared by all layers, so a trigger used up here is already off when
            // the later layers are looked at in this same frame.
            for (const AnimatorCondition& c : t->conditions)
                if (runtime_->parameters()[c.parameter].type == AnimatorParameterType::Trigger)
                    values_[c.parameter].b = false; // a trigger is used up by the transition it fires
            Enter(l, t->to, 0.0, t->duration);
        }
    }
}

// Makes `state` current on the layer, either fading from the present one or, with no fade, cutting
// to it. Only one outgoing state is kept: a change in the middle of a fade from A to B drops A and
// fades from B.
void Animator::Enter(int layer, int state, double normalizedTime, float fade) {
    LayerRuntime& r = layers_[layer];
    if (fade > 0.f) {
        // The outgoing state and its clock must be saved before they are overwritten below.
        r.previous = r.state;
        r.previousTime = r.normalizedTime;
        r.fadeElapsed = 0.f;
        r.fadeDuration = fade;
    } else {
        r.previous = -1;
    }
    r.state = state;
    r.normalizedTime = normalizedTime;
}

// Returns the first transition that may fire, or null. Those from any state come before the
// current state's own, each group in its listed order, so order decides when several could fire.
// The pointer leads into the controller's data and lasts no longer than that does.
const AnimatorTransition* Animator::FindTransition(int l) const {
    const AnimatorLayer& layer = runtime_->layers()[l];
    const LayerRuntime& r = layers_[l];
    const AnimatorState& current = layer.states[r.state];
    auto fires = [&](int index) {
        const AnimatorTransition& t = layer.transitions[index];
        // Otherwise a condition that stays true would restart the target state in every frame.
        if (t.from == AnimatorTransition::kAnyState && t.to == r.state && !t.canTransitionToSelf)
            return false;
        // The clock tested is the current state's, also for a transition from any state.
        if (t.hasExitTime && !ExitTimeReached(current, r.normalizedTime, t.exitTime)) return false;
        return ConditionsHold(t);
    };
    for (int index : layer.anyStateTransitions)
        if (fires(index)) return &layer.transitions[index];
    for (int index : current.transitions)
        if (fires(index)) return &layer.transitions[index];
    return nullptr;
}

// All conditions must hold. A transition without any passes, so one with only an exit time fires
// on time alone.
bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
    const auto& parameters = runtime_->parameters();
    for (const AnimatorCondition& c : transition.conditions) {
        const Value v = values_[c.parameter];
        bool holds = false;
        if (parameters[c.parameter].type == AnimatorParameterType::Int) {
            // Thresholds are floats; for an Int the fraction is cut off, so 2.9 compares as 2.
            const int threshold = static_cast<int>(c.threshold);
            switch (c.mode) {
            case AnimatorConditionMode::Greater:
                holds = v.i > threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = v.i < threshold;
                break;
            case AnimatorConditionMode::Equals:
                holds = v.i == threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                holds = v.i != threshold;
                break;
            default:
                break; // refused by the reader
            }
        } else if (parameters[c.parameter].type == AnimatorParameterType::Float) {
            switch (c.mode) {
            case AnimatorConditionMode::Greater:
                holds = v.f > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = v.f < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                // Exact equality: a value that was computed may miss the threshold by a rounding
                // error.
                holds = v.f == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                holds = v.f != c.threshold;
                break;
            default:
                break;
            }
        } else {
            // Bool and Trigger share one flag, and every mode other than If asks for it to be
            // false.
            holds = c.mode == AnimatorConditionMode::If ? v.b : !v.b;
        }
        if (!holds) return false;
    }
    return true;
}

// --- parameters ---

namespace {
const char* KindName(AnimatorParameterType type) {
    switch (type) {
    case AnimatorParameterType::Float:
        return "Float";
    case AnimatorParameterType::Int:
        return "Int";
    case AnimatorParameterType::Bool:
        return "Bool";
    case AnimatorParameterType::Trigger:
        return "Trigger";
    }
    return "?";
}
} // namespace

// The lookup behind all the setters and getters: the parameter's index, or -1 after a warning that
// names the calling operation. The kind must match exactly, so SetBool on a Trigger is refused
// although both are stored as a flag.
int Animator::Parameter(std::string_view name, AnimatorParameterType type, const char* operation) const {
    if (!runtime_) {
        Warn(std::string(operation) + " \"" + std::string(name) + "\": no controller");
        return -1;
    }
    const int index = runtime_->FindParameter(name);
    if (index < 0) {
        Warn(std::string(operation) + " \"" + std::string(name) + "\": controller \"" + runtime_->name() +
             "\" has no such parameter");
        return -1;
    }
    const AnimatorParameterType actual = runtime_->parameters()[index].type;
    if (actual != type) {
        Warn(std::string(operation) + " \"" + std::string(name) + "\": the parameter is of kind " +
             KindName(actual) + ", not " + KindName(type));
        return -1;
    }
    return index;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Parameter(name, AnimatorParameterType::Bool, "SetBool"); i >= 0) values_[i].b = value;
}
// When the lookup fails the getters answer false or zero, so only the warning tells that from a
// real value.
bool Animator::GetBool(std::string_view name) const {
    const int i = Parameter(name, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && values_[i].b;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (int i = Parameter(name, AnimatorParameterType::Int, "SetInteger"); i >= 0) values_[i].i = value;
}
int Animator::GetInteger(std::string_view name) const {
    const int i = Parameter(name, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? values_[i].i : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Parameter(name, AnimatorParameterType::Float, "SetFloat"); i >= 0) values_[i].f = value;
}
float Animator::GetFloat(std::string_view name) const {
    const int i = Parameter(name, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? values_[i].f : 0.f;
}
// The trigger stays set until a transition that tests it fires, or until ResetTrigger or Rebind.
// Setting it twice before then counts once.
void Animator::SetTrigger(std::string_view name) {
    if (int i = Parameter(name, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0) values_[i].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Parameter(name, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0) values_[i].b = false;
}

// --- reporting ---

bool Animator::CheckLayer(int layer, const char* operation) const {
    // Negative numbers are refused as well; Play deals with its any-layer case before it calls
    // this.
    if (layer >= 0 && layer < layerCount()) return true;
    Warn(std::string(operation) + ": no layer " + std::to_string(layer) +
         (runtime_ ? " in controller \"" + runtime_->name() + "\"" : std::string(" (no controller)")));
    return false;
}

void Animator::Warn(std::string_view what) const {
    Log::Warning("Animator on \"" + gameObject().name + "\": " + std::string(what));
}

} // namespace hp
