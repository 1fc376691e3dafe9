/*
 * Builds single template instances with an ObjectBuilder, going through the same plan, create and
 * resolve stages as a scene load. Both Instantiate overloads go through Build, which also places
 * and wakes the instance; CheckTemplate stops before waking and reports the error as text. The
 * field codec accepts a name only if its file exists, and hands it to the reader so that the load
 * can check the template itself later.
 */
#include "platform/content/Template.h"

#include "platform/app/Log.h"
#include "platform/content/ObjectBuilder.h"
#include "platform/object/Scene.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"

#include <climits>
#include <exception>
#include <filesystem>
#include <optional>

namespace hp {

namespace {
// Null position or rotation leaves the template's own value in place. Failures are logged and give
// null, so callers must test the result.
GameObject* Build(const std::string& name, Transform* parent, const Vector3* position,
                  const Quaternion* rotation) {
    if (name.empty()) {
        Log::Error("Template::Instantiate: no template named");
        return nullptr;
    }
    // A parent decides both world and scene; the current world and its active scene serve only
    // when there is no parent.
    World* world = parent ? &parent->world() : World::CurrentOrNull();
    if (!world) {
        Log::Error("Template::Instantiate(\"" + name + "\"): no world");
        return nullptr;
    }
    Scene& scene = parent ? parent->gameObject().scene() : world->activeScene();
    content::ObjectBuilder builder(scene, parent);
    try {
        builder.PlanTemplate(name);
        builder.Step(INT_MAX);
        builder.Resolve();
    } catch (const std::exception& e) {
        Log::Error(e.what());
        builder.Abandon();
        return nullptr;
    }
    std::vector<GameObject*> roots = builder.roots();
    if (roots.empty()) return nullptr;
    GameObject* root = roots.front();
    // Placement comes before Wake, so the creation hooks already find the object at the position
    // and rotation asked for.
    if (position) root->transform().SetPosition(*position);
    if (rotation) root->transform().SetRotation(*rotation);
    builder.Wake();
    return root;
}
} // namespace

GameObject* Template::Instantiate(Transform* parent) const { return Build(name, parent, nullptr, nullptr); }

GameObject* Template::Instantiate(const Vector3& position, const Quaternion& rotation,
                                  Transform* parent) const {
    return Build(name, parent, &position, &rotation);
}

std::string CheckTemplate(std::string_view name, Scene& scratch) {
    content::ObjectBuilder builder(scratch, nullptr);
    try {
        builder.PlanTemplate(std::string(name));
        builder.Step(INT_MAX);
        builder.Resolve();
        builder.CheckNamed();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {}; // the builder, never woken, removes the instance
}

bool TemplateExists(std::string_view name) {
    const std::string path = content::TemplatePath(name);
    std::error_code ec;
    // The error_code overload makes a file system error read as "does not exist" instead of
    // throwing. An empty path means the name cannot be a template name.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

void FieldCodec<Template>::Read(const Json& json, Template& out, FieldReader& reader) {
    // Both null and an empty string give a Template that tests false; neither is looked up or
    // passed to reader.Name.
    if (json.is_null()) {
        out = Template();
        return;
    }
    // The string read below relies on Fail not returning.
    if (!json.is_string()) reader.Fail("expected the name of a template");
    const std::string name = json.get<std::string>();
    if (!name.empty() && !TemplateExists(name)) {
        const std::string path = content::TemplatePath(name);
        if (path.empty()) reader.Fail("\"" + name + "\" cannot be a template name");
        reader.Fail("no template \"" + name + "\" (" + content::DisplayName(path) + " does not exist)");
    }
    if (!name.empty()) reader.Name(NamedKind::Template, name); // checked, with what it names, by the load
    out = Template(name);
}

} // namespace hp
