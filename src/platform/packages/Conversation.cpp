/*
 * Loads conversations from JSON files, steps through their lines and tells listeners about each
 * start and end. The listeners and the count of running conversations are shared by all runners,
 * while each ConversationRunner holds its own lines and position. A runner raises one start and
 * one matching end per conversation, which keeps the count right.
 */
#include "platform/packages/Conversation.h"

#include "platform/app/Log.h"
#include "platform/content/Template.h"

#include <fstream>
#include <utility>

namespace hp {
namespace {
// Both kinds of handler share one list and one id sequence, so RemoveListener() needs just the id.
struct Listeners {
    struct Entry {
        int id;
        bool started;
        Conversations::Handler handler;
    };
    std::vector<Entry> entries;
    int nextId = 1;
    int running = 0;
};
Listeners& L() {
    static Listeners listeners;
    return listeners;
}

void Raise(bool started) {
    // A copy: handlers may add or remove handlers.
    const auto entries = L().entries;
    for (const auto& e : entries)
        if (e.started == started && e.handler) e.handler();
}
} // namespace

int Conversations::AddStartedListener(Handler handler) {
    L().entries.push_back({L().nextId, true, std::move(handler)});
    return L().nextId++;
}

int Conversations::AddEndedListener(Handler handler) {
    L().entries.push_back({L().nextId, false, std::move(handler)});
    return L().nextId++;
}

void Conversations::RemoveListener(int id) {
    std::erase_if(L().entries, [id](const auto& e) { return e.id == id; });
}

bool Conversations::isRunning() { return L().running > 0; }

void Conversations::RaiseStarted() {
    // Counted before the handlers run, so isRunning() is already true inside them.
    ++L().running;
    Raise(true);
}

void Conversations::RaiseEnded() {
    if (L().running > 0) --L().running;
    Raise(false);
}

std::vector<ConversationLine> Conversations::Load(const std::string& name) {
    std::vector<ConversationLine> lines;
    // The name becomes part of a path, so separators and ".." are refused: "act1/intro" logs an
    // error and gives no lines.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) {
        Log::Error("conversation name \"" + name + "\" is not a plain name");
        return lines;
    }
    const std::string file = ContentRoot() + "/conversations/" + name + ".json";
    std::ifstream in(file);
    if (!in) {
        Log::Error(file + ": no such conversation");
        return lines;
    }
    // With the last argument false, a syntax error comes back as a discarded value instead of an
    // exception.
    const Json json = Json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("lines") || !json["lines"].is_array()) {
        Log::Error(file + ": expected {\"lines\": [{\"speaker\": ..., \"text\": ...}, ...]}");
        return lines;
    }
    for (const auto& line : json["lines"]) {
        if (!line.is_object() || !line.contains("text") || !line["text"].is_string()) {
            Log::Error(file + ": every line needs a \"text\"");
            // One bad line rejects the whole file, including the lines read so far.
            return {};
        }
        lines.push_back({line.value("speaker", std::string()), line["text"].get<std::string>()});
    }
    return lines;
}

// --- runner ---

HP_REGISTER(ConversationRunner) {
    type.Field("conversation", &ConversationRunner::conversation);
    type.Method("StartConversation", &ConversationRunner::StartConversation);
    type.Method("Advance", &ConversationRunner::Advance);
    type.Method("EndConversation", &ConversationRunner::EndConversation);
}

void ConversationRunner::StartConversation() { StartConversationNamed(conversation); }

void ConversationRunner::StartConversationNamed(std::string name) {
    if (running_) return;
    lines_ = Conversations::Load(name);
    // A failed load or an empty list leaves the runner idle and raises no event.
    if (lines_.empty()) return;
    index_ = 0;
    running_ = true;
    Conversations::RaiseStarted();
}

void ConversationRunner::Advance() {
    if (!running_) return;
    // With three lines the index goes 0, 1, 2, and the advance that makes it 3 ends the
    // conversation.
    if (++index_ >= lines_.size()) EndConversation();
}

void ConversationRunner::EndConversation() {
    if (!running_) return;
    // State is reset before the event, so a handler may start the next conversation on this
    // runner, and a nested EndConversation() does nothing.
    running_ = false;
    lines_.clear();
    Conversations::RaiseEnded();
}

// The pointer leads into lines_, so it must not be kept past the end of the conversation.
const ConversationLine* ConversationRunner::currentLine() const {
    return running_ && index_ < lines_.size() ? &lines_[index_] : nullptr;
}

// A runner that goes away mid-conversation still ends it, so nobody waits for an end that never comes.
void ConversationRunner::OnDisable() { EndConversation(); }

} // namespace hp
