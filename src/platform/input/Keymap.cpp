/*
 * Keeps a list of keys for each input action and converts that table to and from JSON text. Load
 * starts from the default keys, lays the file's entries over them, and falls back to plain
 * defaults when the file is missing or cannot be used. FromJson works on a copy and takes it over
 * only at the end, so a bad entry halfway through changes nothing.
 */
#include "platform/input/Keymap.h"

#include "platform/app/Log.h"
#include "platform/app/SmallFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace hp {
namespace {

// A name's place here must be the numeric value of its action, since lookups go both ways by
// index. The assertion below checks the count, not the order.
constexpr std::string_view kActionNames[] = {"MoveForward", "MoveBack", "MoveLeft", "MoveRight", "Use",
                                             "TurnLeft",    "TurnRight"};
static_assert(std::size(kActionNames) == static_cast<std::size_t>(InputAction::Count), "every action has a name");

std::optional<InputAction> ActionFromName(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kActionNames); ++i)
        if (kActionNames[i] == name) return static_cast<InputAction>(i);
    return std::nullopt;
}

} // namespace

Keymap::Keymap() {
    keys_[Index(InputAction::MoveForward)] = {Key::W, Key::UpArrow};
    keys_[Index(InputAction::MoveBack)] = {Key::S, Key::DownArrow};
    keys_[Index(InputAction::MoveLeft)] = {Key::A, Key::LeftArrow};
    keys_[Index(InputAction::MoveRight)] = {Key::D, Key::RightArrow};
    keys_[Index(InputAction::Use)] = {Key::Space, Key::Return};
    keys_[Index(InputAction::TurnLeft)] = {Key::Q};
    keys_[Index(InputAction::TurnRight)] = {Key::E};
}

std::string_view Keymap::ActionName(InputAction action) {
    // Count is one past the last name, so it must not reach the table.
    return action == InputAction::Count ? std::string_view() : kActionNames[Index(action)];
}

void Keymap::Bind(InputAction action, std::vector<Key> keys) {
    if (action == InputAction::Count) return;
    std::vector<Key> kept;
    // Order is kept: W, W, Count, UpArrow becomes W, UpArrow.
    for (Key k : keys)
        if (k != Key::Count && std::find(kept.begin(), kept.end(), k) == kept.end() && kept.size() < kMaxKeysPerAction)
            kept.push_back(k);
    keys_[Index(action)] = std::move(kept);
}

bool Keymap::IsBound(InputAction action, Key key) const {
    if (action == InputAction::Count) return false;
    const auto& keys = keys_[Index(action)];
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string Keymap::ToJson() const {
    // The ordered variant writes actions in enum order; the plain json type would sort them by
    // name.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (std::size_t a = 0; a < keys_.size(); ++a) {
        // The array is created even for an action without keys, so it is written as an empty list.
        // Left out, it would come back with its default keys.
        auto& names = out[std::string(kActionNames[a])] = nlohmann::ordered_json::array();
        for (Key k : keys_[a]) names.push_back(std::string(KeyName(k)));
    }
    return out.dump(2) + "\n";
}

bool Keymap::FromJson(std::string_view text, std::string& why) {
    // With false as the last argument a syntax error gives a discarded value instead of an
    // exception.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        why = "it is not JSON";
        return false;
    }
    if (!json.is_object()) {
        why = "it is not an object of actions";
        return false;
    }
    // Actions the text does not mention keep the keys this keymap has now, which are the defaults
    // when Load calls.
    Keymap read = *this;
    for (const auto& [name, keys] : json.items()) {
        const auto action = ActionFromName(name);
        if (!action) {
            why = "no action is called \"" + name + "\"";
            return false;
        }
        // The limit counts the entries as written, before Bind drops repeats, so nine entries are
        // refused even if two are equal.
        if (!keys.is_array() || keys.size() > kMaxKeysPerAction) {
            why = "\"" + name + "\" is not a list of at most " + std::to_string(kMaxKeysPerAction) + " keys";
            return false;
        }
        std::vector<Key> bound;
        for (const auto& k : keys) {
            const auto key = k.is_string() ? KeyFromName(k.get<std::string>()) : std::nullopt;
            if (!key) {
                why = "\"" + name + "\" names " + k.dump() + ", which is no key";
                return false;
            }
            bound.push_back(*key);
        }
        read.Bind(*action, std::move(bound));
    }
    *this = std::move(read);
    return true;
}

Keymap Keymap::Load(const std::string& path) {
    Keymap keymap;
    std::string text, why;
    switch (ReadSmallFile(path, kMaxFileBytes, text, why)) {
    case SmallFileRead::Missing: Log::Info("keymap: no " + path + "; playing with the default keys"); break;
    case SmallFileRead::Whole:
        if (keymap.FromJson(text, why)) {
            Log::Info("keymap: the keys of " + path);
            break;
        }
        // Text that was read whole but did not parse is handled like a damaged file, with the
        // reason from FromJson.
        [[fallthrough]];
    case SmallFileRead::Damaged:
        keymap = Keymap();
        Log::Warning("keymap: " + path + " is damaged (" + why + "); playing with the default keys, the file is left as it is");
        break;
    }
    return keymap;
}

bool Keymap::Save(const std::string& path, std::string& why) const { return WriteSmallFile(path, ToJson(), why); }

} // namespace hp
