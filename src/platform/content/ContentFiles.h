#pragma once
// Internal to the content loader: content files, their names in messages, and the template cache.

#include "platform/content/FieldCodec.h"

#include <memory>
#include <string>
#include <string_view>

namespace hp::content {

/// How a file is named in messages: "content/scenes/menu.json" for a file under the content root
/// (the root's own folder name first), the path as given otherwise.
std::string DisplayName(const std::string& path);

/// A path relative to the content root ("scenes/menu.json") made full; absolute paths, and relative
/// paths that exist from the working folder when nothing exists under the root, are kept.
std::string ResolveContentPath(const std::string& path);

/// How deep brackets ([ ] and { }) may nest in a content file. Real content nests a dozen levels; the
/// limit keeps every reader that walks a value recursively (copies, dumps) far from the stack's end.
constexpr int kMaxJsonNesting = 1024;
/// How deep objects may nest in a built hierarchy (children, templates' children included).
constexpr int kMaxObjectDepth = 256;

/// Reads and parses a JSON file; throws ContentError naming the file on a missing or malformed file.
std::shared_ptr<const Json> ReadJsonFile(const std::string& path);
/// Parses JSON text that came from `display`; throws ContentError naming it when the text is malformed
/// or nests deeper than kMaxJsonNesting.
std::shared_ptr<const Json> ParseJsonText(std::string_view text, const std::string& display);

struct TemplateFile {
    std::string name;
    bool exists = false;              ///< the file is there (it may still be broken)
    std::string path;                 ///< full path
    std::string display;              ///< name in messages
    std::shared_ptr<const Json> root; ///< null when `error` is set
    std::string error;                ///< why the template cannot be used (missing, malformed)
};

/// content/templates/<name>.json for a template name (null for names that cannot be one, e.g. with "..").
std::string TemplatePath(std::string_view name);
/// The parsed template, cached per name; never null (a missing or broken file carries its error).
std::shared_ptr<const TemplateFile> LoadTemplate(std::string_view name);

} // namespace hp::content
