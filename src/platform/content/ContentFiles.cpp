/*
 * Locates content files under a settable root folder, parses them as JSON and keeps parsed
 * templates in memory. Text goes through a nesting check before it reaches the parser, and a
 * failure of either kind leaves as a ContentError that starts with the file's display name.
 * LoadTemplate catches that error and stores its text in the result, so its callers look at a
 * field instead of catching. Cached templates are keyed by name alone, which is why changing the
 * root also empties the cache.
 */
#include "platform/content/ContentFiles.h"

#include "platform/content/Template.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace hp {

namespace {
std::string& Root() {
    static std::string root = HALLPASS_CONTENT_DIR;
    return root;
}
// The transparent std::less<> lets LoadTemplate search with a string_view without building a
// string first.
std::map<std::string, std::shared_ptr<const content::TemplateFile>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const content::TemplateFile>, std::less<>> cache;
    return cache;
}
} // namespace

const std::string& ContentRoot() { return Root(); }

void SetContentRoot(std::string root) {
    // "data//" becomes "data"; the size check keeps a lone "/" from turning into an empty path.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    Root() = std::move(root);
    // The same template name may mean another file under the new root.
    ClearTemplateCache();
}

// Templates already handed out stay alive through their shared_ptr; only later lookups read the
// disk again.
void ClearTemplateCache() { Cache().clear(); }

namespace content {

namespace fs = std::filesystem;

// With the root at /game/content, /game/content/scenes/menu.json gives the relative path
// scenes/menu.json and so the name content/scenes/menu.json. If either path cannot be made
// canonical, the path comes back as given.
std::string DisplayName(const std::string& path) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::path(ContentRoot()), ec);
    if (ec) return path;
    const fs::path full = fs::weakly_canonical(fs::path(path), ec);
    if (ec) return path;
    const fs::path rel = full.lexically_relative(root);
    // An empty result means no relative path exists between the two, and a leading ".." means the
    // file lies outside the root.
    if (rel.empty() || *rel.begin() == "..") return path;
    return (root.filename() / rel).generic_string();
}

std::string ResolveContentPath(const std::string& path) {
    const fs::path p(path);
    if (p.is_absolute()) return path;
    const fs::path underRoot = fs::path(ContentRoot()) / p;
    std::error_code ec;
    // The root wins when both files exist. When neither does, the path under the root is returned,
    // so a later "cannot open" error points there.
    if (fs::exists(underRoot, ec) || !fs::exists(p, ec)) return underRoot.string();
    return path;
}

namespace {
/// Where the brackets first nest deeper than the limit, as "line L, column C"; empty when they never do.
/// Brackets inside strings do not count. Malformed text is left to the parser.
std::string TooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false;
    int line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            lineStart = i + 1;
        }
        if (inString) {
            // Steps over the escaped character, so \" does not end the string and the brackets
            // after it stay uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Bracket number 1024 in depth still passes and the next one is reported. Columns
            // count bytes from 1.
            if (++depth > kMaxJsonNesting)
                return "line " + std::to_string(line) + ", column " + std::to_string(i - lineStart + 1);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return {};
}

/// True for an object with no component and no template instance anywhere in it (a malformed part counts
/// as something: the builder names what is wrong with it).
bool BuildsNothing(const Json& object) {
    // Uses its own stack of pending objects instead of recursion. The pointers lead into the
    // caller's JSON, which is not modified here.
    std::vector<const Json*> open{&object};
    while (!open.empty()) {
        const Json& o = *open.back();
        open.pop_back();
        if (!o.is_object() || o.contains("template")) return false;
        // A missing or empty component list counts as nothing; a value of any other type counts as
        // something.
        if (auto c = o.find("components"); c != o.end() && !(c->is_array() && c->empty())) return false;
        if (auto children = o.find("children"); children != o.end()) {
            if (!children->is_array()) return false;
            for (const Json& child : *children)
                open.push_back(&child);
        }
    }
    return true;
}
} // namespace

std::shared_ptr<const Json> ParseJsonText(std::string_view text, const std::string& display) {
    // Has to come before the parse, so that a value nested too deeply is never built.
    if (std::string at = TooDeepAt(text); !at.empty())
        throw ContentError(display + ": lists and objects nest deeper than " + std::to_string(kMaxJsonNesting) +
                           " levels at " + at);
    try {
        return std::make_shared<const Json>(Json::parse(text));
    } catch (const Json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
        std::string what = e.what();
        const std::string marker = "parse error ";
        if (auto pos = what.find(marker); pos != std::string::npos) what = what.substr(pos + marker.size());
        throw ContentError(display + ": malformed JSON " + what);
    } catch (const Json::exception& e) {
        // A number too large for a double, and the like.
        std::string what = e.what();
        if (auto pos = what.find("] "); pos != std::string::npos) what = what.substr(pos + 2);
        throw ContentError(display + ": malformed JSON: " + what);
    }
}

std::shared_ptr<const Json> ReadJsonFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ContentError(DisplayName(path) + ": cannot open the file");
    std::stringstream text;
    text << in.rdbuf();
    return ParseJsonText(text.str(), DisplayName(path));
}

std::string TemplatePath(std::string_view name) {
    // Slashes inside a name are allowed, so "props/door" maps to templates/props/door.json. Two
    // dots are refused anywhere, even in "a..b".
    if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos ||
        name.find('\\') != std::string_view::npos)
        return {};
    return ContentRoot() + "/templates/" + std::string(name) + ".json";
}

// Failures are cached like successes: a file repaired on disk keeps its old error until
// ClearTemplateCache runs or the root changes.
std::shared_ptr<const TemplateFile> LoadTemplate(std::string_view name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto t = std::make_shared<TemplateFile>();
    t->name = std::string(name);
    t->path = TemplatePath(name);
    t->display = t->path.empty() ? t->name : DisplayName(t->path);
    std::error_code ec;
    if (t->path.empty()) {
        t->error = "\"" + t->name + "\" cannot be a template name";
    } else if (!fs::is_regular_file(t->path, ec)) {
        t->error = "no template \"" + t->name + "\" (" + t->display + " does not exist)";
    } else {
        // Set before reading, so a file that is present but broken has exists true, an error and a
        // null root.
        t->exists = true;
        try {
            t->root = ReadJsonFile(t->path);
            if (!t->root->is_object()) {
                t->error = t->display + ": a template file holds one object {...}";
                // Dropping the parsed value keeps the rule that root is null whenever error is
                // set.
                t->root.reset();
            } else if (BuildsNothing(*t->root)) {
                // An instance would stand in the scene doing nothing, and whatever the level needed of it
                // would be missing without a word.
                t->error = t->display + ": the template builds nothing (no component in it, and no template)";
                t->root.reset();
            }
        } catch (const ContentError& e) {
            // ReadJsonFile threw before the assignment, so root is still null here.
            t->error = e.what();
        }
    }
    std::shared_ptr<const TemplateFile> result = std::move(t);
    cache.emplace(std::string(name), result);
    return result;
}

} // namespace content
} // namespace hp
