#include "platform/input/Keymap.h"

#include "platform/app/Log.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace hp {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kActionNames[] = {"MoveForward", "MoveBack", "MoveLeft", "MoveRight", "Use"};
static_assert(std::size(kActionNames) == static_cast<std::size_t>(InputAction::Count), "every action has a name");

std::optional<InputAction> ActionFromName(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kActionNames); ++i)
        if (kActionNames[i] == name) return static_cast<InputAction>(i);
    return std::nullopt;
}

enum class Read { Whole, Missing, Damaged };

/// Only a regular file of at most kMaxFileBytes is read, so a folder or a device in its place is damage.
Read ReadFile(const std::string& path, std::string& text, std::string& why) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) return Read::Missing;
    if (!fs::is_regular_file(status)) {
        why = "it is not a file";
        return Read::Damaged;
    }
    const auto size = fs::file_size(path, ec);
    if (ec || size > Keymap::kMaxFileBytes) {
        why = ec ? ec.message() : "larger than " + std::to_string(Keymap::kMaxFileBytes) + " bytes";
        return Read::Damaged;
    }
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        why = "it cannot be read";
        return Read::Damaged;
    }
    return Read::Whole;
}

} // namespace

Keymap::Keymap() {
    keys_[Index(InputAction::MoveForward)] = {Key::W, Key::UpArrow};
    keys_[Index(InputAction::MoveBack)] = {Key::S, Key::DownArrow};
    keys_[Index(InputAction::MoveLeft)] = {Key::A, Key::LeftArrow};
    keys_[Index(InputAction::MoveRight)] = {Key::D, Key::RightArrow};
    keys_[Index(InputAction::Use)] = {Key::Space, Key::Return};
}

std::string_view Keymap::ActionName(InputAction action) {
    return action == InputAction::Count ? std::string_view() : kActionNames[Index(action)];
}

void Keymap::Bind(InputAction action, std::vector<Key> keys) {
    if (action == InputAction::Count) return;
    std::vector<Key> kept;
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
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (std::size_t a = 0; a < keys_.size(); ++a) {
        auto& names = out[std::string(kActionNames[a])] = nlohmann::ordered_json::array();
        for (Key k : keys_[a]) names.push_back(std::string(KeyName(k)));
    }
    return out.dump(2) + "\n";
}

bool Keymap::FromJson(std::string_view text, std::string& why) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        why = "it is not JSON";
        return false;
    }
    if (!json.is_object()) {
        why = "it is not an object of actions";
        return false;
    }
    Keymap read = *this;
    for (const auto& [name, keys] : json.items()) {
        const auto action = ActionFromName(name);
        if (!action) {
            why = "no action is called \"" + name + "\"";
            return false;
        }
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
    switch (ReadFile(path, text, why)) {
    case Read::Missing: Log::Info("keymap: no " + path + "; playing with the default keys"); break;
    case Read::Whole:
        if (keymap.FromJson(text, why)) {
            Log::Info("keymap: the keys of " + path);
            break;
        }
        [[fallthrough]];
    case Read::Damaged:
        keymap = Keymap();
        Log::Warning("keymap: " + path + " is damaged (" + why + "); playing with the default keys, the file is left as it is");
        break;
    }
    return keymap;
}

bool Keymap::Save(const std::string& path, std::string& why) const {
    const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << ToJson();
        out.flush();
        if (!out) {
            why = "cannot write " + temporary;
            std::error_code ec;
            fs::remove(temporary, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        why = "cannot replace " + path + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace hp
