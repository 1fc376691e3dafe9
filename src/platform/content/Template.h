#pragma once
// Templates: reusable object hierarchies in content/templates/<name>.json, instantiated by name (the
// format is described in SceneBuild.h). A template field in content is written as the template's name:
// "bodyBag": "BodyBag". The parsed file is kept per name after its first use.

#include "platform/content/FieldCodec.h"
#include "platform/object/Math.h"

#include <string>
#include <string_view>

namespace hp {

class GameObject;
class Scene;
class Transform;

class Template {
public:
    Template() = default;
    explicit Template(std::string templateName) : name(std::move(templateName)) {}

    std::string name; ///< empty: no template

    explicit operator bool() const { return !name.empty(); }

    /// A new instance, awake at once if the template's root is active. The instance goes to the parent's
    /// scene, or to the active scene. A missing or broken template logs an error and gives null.
    GameObject* Instantiate(Transform* parent = nullptr) const;
    GameObject* Instantiate(const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr) const;
};

/// True when content/templates/<name>.json exists.
bool TemplateExists(std::string_view name);
/// Builds one instance of the template into `scratch` without waking anything (every field, reference
/// and event is checked, and every template and animator controller it names, and those they name) and
/// removes it again; returns the error message, empty when it is sound.
std::string CheckTemplate(std::string_view name, Scene& scratch);
/// Forgets the parsed templates (they are read again on next use); SetContentRoot does it too.
void ClearTemplateCache();

/// The content folder (scenes, templates, build.json); tests may point it at their fixtures.
const std::string& ContentRoot();
void SetContentRoot(std::string root);

/// Reads a template name; a name with no template file is a content error.
template <> struct FieldCodec<Template> {
    static void Read(const Json& json, Template& out, FieldReader& reader);
};

} // namespace hp
