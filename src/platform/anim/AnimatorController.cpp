// Reading animator controllers from content/animators/<name>.json. The reader checks everything a frame
// relies on (states, parameters and kinds, condition modes, lengths) so that running a controller needs
// no checks; the first problem is logged with the file, layer, state, transition or parameter it is in.

#include "platform/anim/Animator.h"
#include "platform/app/Log.h"
#include "platform/content/ContentFiles.h"
#include "platform/content/Registry.h"
#include "platform/content/Template.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>

namespace hp {

namespace {

// Turns a controller's JSON into an immutable AnimatorController and keeps the result per file
// path. Load and Check both go through the cached Read function, which has
// AnimatorControllerReader fill a new controller; FromJson runs the same reader on JSON in memory
// and bypasses the cache. The reader works in a fixed order: parameters, then the states of every
// layer, then transitions, then the sorted look-up tables, because later steps store indices or
// views into what the earlier ones built. The first problem stops the reading, and the half-filled
// controller is dropped. Failures are cached like successes, with a flag that keeps Load from
// logging the same file problem twice.
constexpr std::string_view kAnyStateName = "Any State";

// One file's outcome: either `controller` is set and `error` is empty, or `controller` is null and
// `error` holds the reason.
struct CachedController {
    std::shared_ptr<const AnimatorController> controller; ///< null when the file cannot be used
    std::string error;                                   ///< why, naming the file
    bool reported = false;                               ///< the error has been told once
};

// The map is a function-local static, so it is built on first use and does not depend on the order
// in which statics of other source files are initialised. Its nodes do not move on insertion,
// which lets Read hand out references to entries.
std::map<std::string, CachedController, std::less<>>& Cache() {
    static std::map<std::string, CachedController, std::less<>> cache;
    return cache;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The name is pasted into a file path, so anything with a separator or ".." is refused before the
// path is built. This makes "enemies/Boss" invalid, and also "a..b", although it contains no
// separator.
bool ValidName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

} // namespace

// --- reading one file ---

class AnimatorControllerReader {
public:
    // `out` must be a fresh controller that outlives the reader: reading appends to its lists and
    // never clears them.
    explicit AnimatorControllerReader(AnimatorController& out) : out_(out) {}

    /// False with `error` set on the first problem.
    bool Read(const Json& root, std::string name) {
        // Set before the first check can fail, because FromJson has moved its own copy of the name
        // in here and takes the name for its log line from the controller.
        out_.name_ = std::move(name);
        if (!root.is_object()) return Fail("", "expected an object with \"parameters\" and \"layers\"");
        if (!OnlyKeys(root, "", {"parameters", "layers"})) return false;
        // Parameters are optional but come before the layers: a condition stores the index of its
        // parameter, so the list has to be complete by then.
        if (auto it = root.find("parameters"); it != root.end()) {
            if (!it->is_array()) return Fail("", "\"parameters\" must be a list");
            for (std::size_t i = 0; i < it->size(); ++i)
                if (!ReadParameter((*it)[i], i)) return false;
        }
        auto layers = root.find("layers");
        if (layers == root.end() || !layers->is_array() || layers->empty())
            return Fail("", "\"layers\" must be a list of at least one layer");
        // States first, in every layer, so that transitions can name any state of their layer.
        for (std::size_t i = 0; i < layers->size(); ++i)
            if (!ReadLayerStates((*layers)[i], i)) return false;
        // ReadLayerStates adds exactly one layer per JSON entry on success, so index i means the
        // same layer in the JSON list and in `layers_` during this second pass.
        for (std::size_t i = 0; i < layers->size(); ++i)
            if (!ReadLayerTransitions((*layers)[i], i)) return false;
        // Has to be last. The tables hold string views into the names stored in the controller's
        // vectors, and a later push_back could move those strings and leave the views dangling.
        BuildIndex();
        return true;
    }

    std::string error;

private:
    // --- parameters ---
    bool ReadParameter(const Json& p, std::size_t i) {
        // Problems are located by position until the name is known, then by name (`at`), which is
        // easier to find in the file.
        const std::string where = "parameter " + std::to_string(i);
        if (!p.is_object()) return Fail(where, "expected an object with \"name\" and \"type\"");
        AnimatorParameter param;
        if (!NameOf(p, where, param.name)) return false;
        const std::string at = "parameter " + Quoted(param.name);
        if (!OnlyKeys(p, at, {"name", "type", "default"})) return false;
        // The new parameter is not in the list yet, so a hit here means an earlier one with the
        // same name. Names must be unique because look-ups by name return a single index.
        if (FindParameter(param.name) >= 0) return Fail("", at + " is declared twice");
        auto type = p.find("type");
        if (type == p.end() || !type->is_string())
            return Fail(at, "\"type\" must be one of Float, Int, Bool, Trigger");
        const std::string& t = type->get_ref<const std::string&>();
        if (t == "Float")
            param.type = AnimatorParameterType::Float;
        else if (t == "Int")
            param.type = AnimatorParameterType::Int;
        else if (t == "Bool")
            param.type = AnimatorParameterType::Bool;
        else if (t == "Trigger")
            param.type = AnimatorParameterType::Trigger;
        else
            return Fail(at, "unknown type " + Quoted(t) + ", expected Float, Int, Bool or Trigger");
        if (auto d = p.find("default"); d != p.end()) {
            switch (param.type) {
            case AnimatorParameterType::Float:
                // Whole numbers pass too, so "default": 0 is valid for a Float.
                if (!d->is_number() || !std::isfinite(d->get<double>()))
                    return Fail(at, "\"default\" must be a number");
                param.defaultFloat = d->get<float>();
                break;
            case AnimatorParameterType::Int:
                // A number written with a fraction part is refused even when it is whole: 2
                // passes, 2.0 does not, since the JSON library stores it as floating point.
                if (!d->is_number_integer()) return Fail(at, "\"default\" must be a whole number");
                param.defaultInt = d->get<int>();
                break;
            case AnimatorParameterType::Bool:
            case AnimatorParameterType::Trigger:
                if (!d->is_boolean()) return Fail(at, "\"default\" must be true or false");
                param.defaultBool = d->get<bool>();
                break;
            }
        }
        out_.parameters_.push_back(std::move(param));
        return true;
    }

    // --- layers and states ---
    bool ReadLayerStates(const Json& l, std::size_t i) {
        const std::string where = "layer " + std::to_string(i);
        if (!l.is_object()) return Fail(where, "expected an object with \"states\"");
        AnimatorLayer layer;
        // An unnamed layer gets a name from its position: "Base Layer" for the first, "Layer 1"
        // for the second.
        layer.name = i == 0 ? "Base Layer" : "Layer " + std::to_string(i);
        if (auto n = l.find("name"); n != l.end()) {
            if (!n->is_string() || n->get_ref<const std::string&>().empty())
                return Fail(where, "\"name\" must be a text");
            layer.name = n->get<std::string>();
        }
        // Kept in a member because ReadState builds its error locations from it, so it must be set
        // before the states are read.
        layerName_ = "layer " + Quoted(layer.name);
        if (!OnlyKeys(l, layerName_, {"name", "weight", "defaultState", "states", "transitions"}))
            return false;
        if (auto w = l.find("weight"); w != l.end()) {
            if (!w->is_number() || w->get<double>() < 0.0 || w->get<double>() > 1.0)
                return Fail(layerName_, "\"weight\" must be a number from 0 to 1");
            layer.weight = w->get<float>();
        }
        auto states = l.find("states");
        if (states == l.end() || !states->is_array() || states->empty())
            return Fail(layerName_, "\"states\" must be a list of at least one state");
        for (std::size_t s = 0; s < states->size(); ++s) {
            AnimatorState state;
            if (!ReadState((*states)[s], s, state)) return false;
            // Transitions, defaultState and FindState all identify a state by name within its
            // layer, so a duplicate would leave one of the two unreachable by name. The same name
            // in another layer is allowed.
            for (const AnimatorState& other : layer.states)
                if (other.name == state.name)
                    return Fail(layerName_, "state " + Quoted(state.name) + " is declared twice");
            layer.states.push_back(std::move(state));
        }
        // Looked up after all states of the layer are read, so the position of the named state
        // does not matter. Without the key the index stays 0, the first state listed.
        if (auto d = l.find("defaultState"); d != l.end()) {
            if (!d->is_string())
                return Fail(layerName_, "\"defaultState\" must be the name of one of its states");
            layer.defaultState = StateIn(layer, d->get_ref<const std::string&>());
            if (layer.defaultState < 0)
                return Fail(layerName_,
                            "\"defaultState\" names no state of the layer: " + Quoted(d->get<std::string>()));
        }
        out_.layers_.push_back(std::move(layer));
        return true;
    }

    bool ReadState(const Json& s, std::size_t i, AnimatorState& state) {
        const std::string where = layerName_ + ", state " + std::to_string(i);
        if (!s.is_object()) return Fail(where, "expected an object with \"name\" and \"length\"");
        if (!NameOf(s, where, state.name)) return false;
        const std::string at = layerName_ + ", state " + Quoted(state.name);
        // A state with this name could not be told apart from the "Any State" source when a
        // transition's "from" is read.
        if (state.name == kAnyStateName) return Fail(at, "the name is kept for transitions from any state");
        if (!OnlyKeys(s, at, {"name", "length", "loop", "speed", "clip"})) return false;
        auto length = s.find("length");
        // The length divides the time step when the normalised time advances, so zero must not get
        // through. Writing the test as !(x > 0) also rejects a NaN, which x <= 0 would let pass.
        if (length == s.end() || !length->is_number() || !(length->get<double>() > 0.0) ||
            !std::isfinite(length->get<double>()))
            return Fail(at, "\"length\" must be a number of seconds above 0");
        state.length = length->get<float>();
        if (auto loop = s.find("loop"); loop != s.end()) {
            if (!loop->is_boolean()) return Fail(at, "\"loop\" must be true or false");
            state.loop = loop->get<bool>();
        }
        // Only finiteness is checked, so 0 and negative speeds are accepted; without the key the
        // speed stays 1.
        if (auto speed = s.find("speed"); speed != s.end()) {
            if (!speed->is_number() || !std::isfinite(speed->get<double>()))
                return Fail(at, "\"speed\" must be a number");
            state.speed = speed->get<float>();
        }
        // The state's name is the fallback, replaced below when the file gives a clip. This lets
        // several states share one clip.
        state.clip = state.name;
        if (auto clip = s.find("clip"); clip != s.end()) {
            if (!clip->is_string() || clip->get_ref<const std::string&>().empty())
                return Fail(at, "\"clip\" must be a text");
            state.clip = clip->get<std::string>();
        }
        return true;
    }

    // --- transitions ---
    bool ReadLayerTransitions(const Json& l, std::size_t i) {
        // The reference stays valid for the whole call because no layer is added during this pass.
        // `layerName_` must be set again, since it still holds the last layer handled.
        AnimatorLayer& layer = out_.layers_[i];
        layerName_ = "layer " + Quoted(layer.name);
        auto list = l.find("transitions");
        if (list == l.end()) return true;
        if (!list->is_array()) return Fail(layerName_, "\"transitions\" must be a list");
        for (std::size_t t = 0; t < list->size(); ++t)
            if (!ReadTransition((*list)[t], t, layer)) return false;
        return true;
    }

    bool ReadTransition(const Json& t, std::size_t i, AnimatorLayer& layer) {
        std::string at = layerName_ + ", transition " + std::to_string(i);
        if (!t.is_object()) return Fail(at, "expected an object with \"from\" and \"to\"");
        AnimatorTransition tr;
        auto to = t.find("to");
        if (to == t.end() || !to->is_string()) return Fail(at, "\"to\" must be the name of a state");
        const std::string& toName = to->get_ref<const std::string&>();
        // Searches this layer alone, so a transition cannot lead into a state of another layer.
        tr.to = StateIn(layer, toName);
        if (tr.to < 0) return Fail(at, "\"to\" names no state of the layer: " + Quoted(toName));

        // "from": one state, "Any State", or a list of them (one transition each, in that order).
        auto from = t.find("from");
        std::vector<int> sources;
        std::string fromText;
        // Resolves one source and appends it to `sources` and to the text used in messages.
        // Returns false for a value that is not a string or a name the layer does not have,
        // leaving the message to the caller.
        auto addSource = [&](const Json& name) {
            if (!name.is_string()) return false;
            const std::string& n = name.get_ref<const std::string&>();
            const int s = n == kAnyStateName ? AnimatorTransition::kAnyState : StateIn(layer, n);
            // StateIn reports "not found" as -1, which is also the value of kAnyState. The name
            // itself tells the two apart: -1 for "Any State" is a real source, -1 for a misspelt
            // "Idel" is an error.
            if (s == AnimatorTransition::kAnyState && n != kAnyStateName) return false;
            sources.push_back(s);
            if (!fromText.empty()) fromText += ", ";
            fromText += Quoted(n);
            return true;
        };
        if (from == t.end()) return Fail(at, "\"from\" must name a state, \"Any State\", or a list of them");
        // An empty list falls through to the single-value branch, where it is not a string and so
        // fails with [] in the message. Every transition that gets past this point has at least
        // one source.
        if (from->is_array() && !from->empty()) {
            for (const Json& f : *from)
                if (!addSource(f))
                    return Fail(at, "\"from\" names no state of the layer: " +
                                        (f.is_string() ? Quoted(f.get<std::string>()) : f.dump()));
        } else if (!addSource(*from)) {
            return Fail(at, "\"from\" names no state of the layer: " + from->dump());
        }
        // From here on messages carry the route as well, such as: layer "Base Layer", transition 0
        // (from "Idle" to "Walk").
        at += " (from " + fromText + " to " + Quoted(toName) + ")";
        if (!OnlyKeys(
                t, at,
                {"from", "to", "conditions", "hasExitTime", "exitTime", "duration", "canTransitionToSelf"}))
            return false;

        auto exitTime = t.find("exitTime");
        if (exitTime != t.end()) {
            if (!exitTime->is_number() || exitTime->get<double>() < 0.0 ||
                !std::isfinite(exitTime->get<double>()))
                return Fail(at, "\"exitTime\" must be a normalised time, 0 or more");
            // Giving an exit time switches it on by itself, so the file need not repeat
            // "hasExitTime".
            tr.exitTime = exitTime->get<float>();
            tr.hasExitTime = true;
        }
        // Read after "exitTime" so that an explicit value wins. An exitTime of 0.9 with
        // hasExitTime false gives no exit time, while hasExitTime true alone uses the default of
        // 1, the end of one play.
        if (auto has = t.find("hasExitTime"); has != t.end()) {
            if (!has->is_boolean()) return Fail(at, "\"hasExitTime\" must be true or false");
            tr.hasExitTime = has->get<bool>();
        }
        if (auto d = t.find("duration"); d != t.end()) {
            if (!d->is_number() || d->get<double>() < 0.0 || !std::isfinite(d->get<double>()))
                return Fail(at, "\"duration\" must be a number of seconds, 0 or more");
            tr.duration = d->get<float>();
        }
        if (auto self = t.find("canTransitionToSelf"); self != t.end()) {
            if (!self->is_boolean()) return Fail(at, "\"canTransitionToSelf\" must be true or false");
            tr.canTransitionToSelf = self->get<bool>();
        }
        if (auto conditions = t.find("conditions"); conditions != t.end()) {
            if (!conditions->is_array()) return Fail(at, "\"conditions\" must be a list");
            for (std::size_t c = 0; c < conditions->size(); ++c) {
                AnimatorCondition condition;
                if (!ReadCondition((*conditions)[c], at + ", condition " + std::to_string(c), condition))
                    return false;
                tr.conditions.push_back(condition);
            }
        }
        // Without either, the transition would fire on every frame.
        if (tr.conditions.empty() && !tr.hasExitTime)
            return Fail(at, "needs at least one condition or an exit time");

        // A list of sources becomes one stored transition per source, equal except for `from`. The
        // index is taken before the push_back, so it is the position the copy will get. With 2
        // transitions already stored, "from": ["Idle", "Any State"] puts index 2 in Idle's list
        // and index 3 in the any-state list. Appending in this order keeps both kinds of list in
        // file order, which decides which transition fires first.
        for (int source : sources) {
            AnimatorTransition copy = tr;
            copy.from = source;
            const int index = static_cast<int>(layer.transitions.size());
            if (source == AnimatorTransition::kAnyState)
                layer.anyStateTransitions.push_back(index);
            else
                layer.states[source].transitions.push_back(index);
            layer.transitions.push_back(std::move(copy));
        }
        return true;
    }

    bool ReadCondition(const Json& c, const std::string& where, AnimatorCondition& out) {
        if (!c.is_object()) return Fail(where, "expected an object with \"parameter\" and \"mode\"");
        if (!OnlyKeys(c, where, {"parameter", "mode", "threshold"})) return false;
        auto p = c.find("parameter");
        if (p == c.end() || !p->is_string())
            return Fail(where, "\"parameter\" must be the name of a parameter");
        // The name is replaced by an index, which stays correct because the parameter list no
        // longer changes once layers are being read.
        out.parameter = FindParameter(p->get_ref<const std::string&>());
        if (out.parameter < 0) return Fail(where, "unknown parameter " + Quoted(p->get<std::string>()));
        const AnimatorParameter& param = out_.parameters_[out.parameter];
        const std::string at = where + " on " + Quoted(param.name);
        auto m = c.find("mode");
        if (m == c.end() || !m->is_string())
            return Fail(at, "\"mode\" must be one of If, IfNot, Greater, Less, Equals, NotEqual");
        const std::string& mode = m->get_ref<const std::string&>();
        const bool numeric =
            param.type == AnimatorParameterType::Float || param.type == AnimatorParameterType::Int;
        if (mode == "If")
            out.mode = AnimatorConditionMode::If;
        else if (mode == "IfNot")
            out.mode = AnimatorConditionMode::IfNot;
        else if (mode == "Greater")
            out.mode = AnimatorConditionMode::Greater;
        else if (mode == "Less")
            out.mode = AnimatorConditionMode::Less;
        else if (mode == "Equals")
            out.mode = AnimatorConditionMode::Equals;
        else if (mode == "NotEqual")
            out.mode = AnimatorConditionMode::NotEqual;
        else
            return Fail(at, "unknown mode " + Quoted(mode) +
                                ", expected If, IfNot, Greater, Less, Equals or NotEqual");

        const bool flagMode =
            out.mode == AnimatorConditionMode::If || out.mode == AnimatorConditionMode::IfNot;
        // A numeric parameter needs a comparing mode and a bool or trigger needs a flag mode, so
        // the two booleans must differ. Float with If gives true == true and is refused; Bool with
        // Greater gives false == false and is refused; Float with Greater gives true == false and
        // passes. The second part narrows triggers further, leaving them If alone.
        if (numeric == flagMode ||
            (param.type == AnimatorParameterType::Trigger && out.mode != AnimatorConditionMode::If)) {
            const char* allowed = numeric ? "Greater, Less, Equals or NotEqual"
                                  : param.type == AnimatorParameterType::Bool ? "If or IfNot"
                                                                              : "If";
            return Fail(at, "mode " + Quoted(mode) + " does not suit this parameter's kind; use " + allowed);
        }
        auto th = c.find("threshold");
        if (flagMode) {
            // Refused instead of ignored, since a threshold here suggests that the file meant a
            // comparing mode.
            if (th != c.end()) return Fail(at, "\"threshold\" has no meaning with mode " + Quoted(mode));
            return true;
        }
        // Comparing modes have no default threshold: leaving it out is an error, not a comparison
        // with 0.
        if (th == c.end() || !th->is_number() || !std::isfinite(th->get<double>()))
            return Fail(at, "\"threshold\" must be a number");
        if (param.type == AnimatorParameterType::Int && !th->is_number_integer())
            return Fail(at, "\"threshold\" must be a whole number for an Int parameter");
        out.threshold = th->get<float>();
        return true;
    }

    // --- helpers ---
    bool NameOf(const Json& j, const std::string& where, std::string& name) {
        // `name` is left untouched on failure, so callers must not use it then.
        auto n = j.find("name");
        if (n == j.end() || !n->is_string() || n->get_ref<const std::string&>().empty())
            return Fail(where, "\"name\" must be a text");
        name = n->get<std::string>();
        return true;
    }

    /// Rejects keys the format does not know, so that a misspelt one ("exitTim") is not silently ignored.
    bool OnlyKeys(const Json& j, const std::string& where, std::initializer_list<std::string_view> keys) {
        // Needs a JSON object, because entries of other kinds have no key; the callers test
        // is_object first.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
                return Fail(where, "unknown key " + Quoted(it.key()));
        return true;
    }

    // A linear search over what has been read so far. The controller's own FindParameter cannot
    // serve here, as its sorted table is empty until BuildIndex runs.
    int FindParameter(std::string_view name) const {
        for (std::size_t i = 0; i < out_.parameters_.size(); ++i)
            if (out_.parameters_[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // The -1 for "not found" equals kAnyState, so callers must test the result before storing it
    // as a transition's source.
    static int StateIn(const AnimatorLayer& layer, std::string_view name) {
        for (std::size_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // Pairs each name with its position in the original list and sorts by name, leaving the lists
    // themselves in file order. States ["Walk", "Idle"] give the table ("Idle", 1), ("Walk", 0),
    // so stored indices such as `defaultState` remain valid. `stateIndex_` gets one table per
    // layer, in layer order.
    void BuildIndex() {
        auto byName = [](const auto& a, const auto& b) { return a.first < b.first; };
        for (std::size_t i = 0; i < out_.parameters_.size(); ++i)
            out_.parameterIndex_.emplace_back(out_.parameters_[i].name, static_cast<int>(i));
        std::sort(out_.parameterIndex_.begin(), out_.parameterIndex_.end(), byName);
        for (const AnimatorLayer& layer : out_.layers_) {
            auto& index = out_.stateIndex_.emplace_back();
            for (std::size_t i = 0; i < layer.states.size(); ++i)
                index.emplace_back(layer.states[i].name, static_cast<int>(i));
            std::sort(index.begin(), index.end(), byName);
        }
    }

    // Returns false in every case so that a check can record its message and leave in one
    // statement. An empty `where` adds no prefix, for problems of the file as a whole or messages
    // that already name their place.
    bool Fail(const std::string& where, const std::string& what) {
        error = where.empty() ? what : where + ": " + what;
        return false;
    }

    AnimatorController& out_;
    std::string layerName_;
};

// --- the asset ---

std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const Json& json, std::string name,
                                                                       std::string_view source) {
    // Created on the heap before reading and never copied afterwards, since the look-up tables
    // point into this very object.
    auto controller = std::make_shared<AnimatorController>();
    AnimatorControllerReader reader(*controller);
    if (!reader.Read(json, std::move(name))) {
        // Nothing is remembered on this path, so bad JSON passed in repeatedly is logged each
        // time.
        Log::Error("animator controller " + Quoted(controller->name_) + " (" + std::string(source) +
                   "): " + reader.error);
        return nullptr;
    }
    return controller;
}

namespace {

/// Reads the file once per path; a broken file is not read again.
CachedController& Read(std::string_view name) {
    // The full path is the key, so the same controller name under a different content root gets
    // its own entry.
    std::string path = ContentRoot() + "/animators/" + std::string(name) + ".json";
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    CachedController entry;
    const std::string display = content::DisplayName(path);
    // A ContentError is turned into a remembered failure. Any other exception leaves before the
    // entry is stored, so the next call tries the file again.
    try {
        const auto json = content::ReadJsonFile(path);
        auto controller = std::make_shared<AnimatorController>();
        AnimatorControllerReader reader(*controller);
        if (reader.Read(*json, std::string(name)))
            entry.controller = std::move(controller);
        else
            entry.error = display + ": " + reader.error;
    } catch (const ContentError& e) {
        entry.error = e.what(); // missing or malformed, named by the file reader
    }
    // The reference points into the map and holds until ClearCache, also when further entries are
    // added. Callers use it to set `reported` on the stored entry itself.
    return cache.emplace(std::move(path), std::move(entry)).first->second;
}

std::string InvalidName(std::string_view name) {
    return "animator controller " + Quoted(name) + ": not a controller name";
}

// Scene loads check the controllers their animators name before anything wakes.
const bool kChecked = [] {
    // The constant exists for its initialiser, which registers the check while statics are being
    // initialised. The check shares the cache with Load, so a controller verified this way is not
    // parsed again when it is loaded.
    Registry::SetNamedCheck(NamedKind::AnimatorController,
                            [](std::string_view name) { return AnimatorController::Check(name); });
    return true;
}();

} // namespace

// A file problem is logged on the first Load and later calls return null silently, also when Check
// has already handed the message to its caller. An invalid name has no cache entry to remember
// that, so it is logged on every call.
std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view name) {
    if (!ValidName(name)) {
        Log::Error(InvalidName(name));
        return nullptr;
    }
    CachedController& entry = Read(name);
    if (!entry.controller && !entry.reported) {
        entry.reported = true;
        Log::Error(entry.error);
    }
    // The caller gets its own share of the controller, which keeps it alive after the cache is
    // cleared.
    return entry.controller;
}

// Returns the message on every call, whether or not it was reported before; the `reported` flag
// affects Load alone.
std::string AnimatorController::Check(std::string_view name) {
    if (!ValidName(name)) return InvalidName(name);
    CachedController& entry = Read(name);
    if (entry.controller) return {};
    entry.reported = true; // the caller tells it
    return entry.error;
}

// Failures and their `reported` flags go too, so a corrected file is picked up by the next Load
// and one that is still broken is logged again.
void AnimatorController::ClearCache() { Cache().clear(); }

// A binary search for the first name not less than the wanted one, which may be a different name,
// hence the equality test. With "Jump" and "Speed" in the table, looking for "Run" lands on
// "Speed" and gives -1. The comparison is case-sensitive.
int AnimatorController::FindParameter(std::string_view parameter) const {
    auto it = std::lower_bound(parameterIndex_.begin(), parameterIndex_.end(), parameter,
                               [](const auto& entry, std::string_view n) { return entry.first < n; });
    return it != parameterIndex_.end() && it->first == parameter ? it->second : -1;
}

int AnimatorController::FindState(int layer, std::string_view state) const {
    // A layer out of range counts as "not found", so callers may pass an unchecked layer number.
    if (layer < 0 || layer >= static_cast<int>(stateIndex_.size())) return -1;
    const auto& index = stateIndex_[layer];
    auto it = std::lower_bound(index.begin(), index.end(), state,
                               [](const auto& entry, std::string_view n) { return entry.first < n; });
    // The result is the state's position in the layer's `states`, not its place in the sorted
    // table.
    return it != index.end() && it->first == state ? it->second : -1;
}

} // namespace hp
