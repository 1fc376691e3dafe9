#pragma once
// Conversations: lines from content/conversations/<name>.json, shown one after another, advanced by the
// player. The conversation system outlives scenes; anything may listen to its start and end.
//
//   { "lines": [ { "speaker": "Teacher", "text": "Back to class!" }, ... ] }

#include "platform/content/Registry.h"

#include <functional>
#include <string>
#include <vector>

namespace hp {

struct ConversationLine {
    std::string speaker;
    std::string text;
};

class Conversations {
public:
    using Handler = std::function<void()>;
    /// Handlers called when any conversation starts or ends; the id removes them again.
    static int AddStartedListener(Handler handler);
    static int AddEndedListener(Handler handler);
    static void RemoveListener(int id);
    static bool isRunning();

    /// The lines of a conversation file; empty (with an error logged) when it is missing or broken.
    static std::vector<ConversationLine> Load(const std::string& name);

private:
    friend class ConversationRunner;
    static void RaiseStarted();
    static void RaiseEnded();
};

/// Runs one conversation at a time. Bind StartConversation to a level event; Advance to the action key
/// or a click on the dialogue box.
class ConversationRunner : public Component {
    HP_COMPONENT(ConversationRunner)
public:
    std::string conversation; ///< name of the file under content/conversations/

    /// Starts `conversation`; nothing when one is running already or it has no lines.
    void StartConversation();
    void StartConversationNamed(std::string name);
    /// Shows the next line; after the last one the conversation ends.
    void Advance();
    void EndConversation();

    bool isRunning() const { return running_; }
    /// The line on show; null while no conversation runs.
    const ConversationLine* currentLine() const;

    void OnDisable() override;

private:
    std::vector<ConversationLine> lines_;
    std::size_t index_ = 0;
    bool running_ = false;
};

} // namespace hp
