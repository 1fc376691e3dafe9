/*
 * Builds game objects from scene files and templates in stages: plan, Step, Resolve, CheckNamed,
 * Wake. Planning flattens the hierarchy into a list of nodes, parents before children, where a
 * node holds its JSON layers from the innermost template out to the instance that overrides it.
 * Step makes dormant objects from those nodes, a few at a time if wanted, and gathers deferred
 * references in readers that Resolve then settles. A Context goes with each layer and says which
 * file it came from and where its paths start. Wake drops the readers, so Resolve and CheckNamed
 * must come before it; a builder destroyed without Wake removes what it made.
 */
#include "platform/content/ObjectBuilder.h"

#include "platform/content/Registry.h"
#include "platform/object/Scene.h"
#include "platform/object/World.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <set>

namespace hp::content {

namespace {

// ExpandLayers refuses other keys, and its message lists these. A new key belongs here and in the
// code that reads it, PlanObject or Create.
constexpr const char* kObjectKeys[] = {"template", "name",      "tag",        "layer",
                                       "active",   "transform", "components", "children"};
// Create treats a key that is neither "rotation" nor "position" as the scale, so a new entry here
// needs a branch of its own there.
constexpr const char* kTransformKeys[] = {"position", "rotation", "scale"};

std::string KeyList(const char* const* begin, const char* const* end) {
    std::string out;
    for (auto it = begin; it != end; ++it)
        out += (out.empty() ? "" : ", ") + std::string(*it);
    return out;
}

template <std::size_t N> bool IsOneOf(const std::string& key, const char* const (&keys)[N]) {
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* k) { return key == k; });
}

// A root has an empty parent path and so gets no leading slash: "" and "School" give "School",
// then "Gym" gives "School/Gym".
std::string Join(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

/// A path of many names, shortened for a message: "School/a/b/.../y/z".
std::string ShortPath(const std::string& path) {
    // Up to six names stay as they are. With seven, "a/b/c/d/e/f/g" has six slashes: the head ends
    // at the third, the tail starts at the fifth, giving "a/b/c/.../f/g".
    constexpr std::size_t kHead = 3, kTail = 2;
    std::vector<std::size_t> slashes;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (path[i] == '/') slashes.push_back(i);
    if (slashes.size() < kHead + kTail + 1) return path;
    return path.substr(0, slashes[kHead - 1]) + "/..." + path.substr(slashes[slashes.size() - kTail]);
}

// Empty names are kept: "A//B" gives "A", "" and "B", and an empty path gives one empty part. The
// result thus has at least one part, which lets ResolveObject read parts[0].
std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto slash = path.find('/', start);
        parts.emplace_back(
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

// Follows all children with the right name, not just the first, so that the caller can tell a
// unique path from an ambiguous one. `i` is the number of names already matched; when it reaches
// the end, `from` is a match.
void MatchBelow(GameObject& from, const std::vector<std::string>& parts, std::size_t i,
                std::vector<GameObject*>& out) {
    if (i == parts.size()) {
        out.push_back(&from);
        return;
    }
    for (Transform* child : from.transform().children())
        if (child->gameObject().name == parts[i]) MatchBelow(child->gameObject(), parts, i + 1, out);
}

/// Scene paths from the target scene's roots; template paths from the instance root.
class PathResolver final : public ReferenceResolver {
public:
    // Both arguments are kept by reference and must outlive the resolver. Resolve makes one on the
    // stack for a single reader.
    PathResolver(const std::vector<GameObject*>& sceneRoots, const Context& context)
        : sceneRoots_(sceneRoots), context_(context) {}

    GameObject* ResolveObject(std::string_view path, std::string& problem) override {
        std::vector<GameObject*> matches;
        if (context_.isTemplate) {
            // Create sets the root when it makes the instance; it is null if that object has been
            // destroyed since.
            GameObject* root = context_.root.get();
            if (!root) {
                problem = "cannot be resolved: the template instance is gone";
                return nullptr;
            }
            if (path == ".") return root;
            // "./Head" and "Head" mean the same object below the template's root.
            if (path.starts_with("./")) path.remove_prefix(2);
            if (path.empty()) {
                problem = "is empty";
                return nullptr;
            }
            MatchBelow(*root, SplitPath(path), 0, matches);
        } else {
            if (path == "." || path.starts_with("./")) {
                problem =
                    "is not a scene path (\".\" names the root of a template, inside the template only)";
                return nullptr;
            }
            const auto parts = SplitPath(path);
            // In a scene path the first name is the root's own, so matching goes on from part 1. A
            // template path leaves its root out and starts at part 0. For "School/Gym", each root
            // called "School" is searched for "Gym".
            for (GameObject* root : sceneRoots_)
                if (root->name == parts[0]) MatchBelow(*root, parts, 1, matches);
        }
        if (matches.empty()) {
            problem = context_.isTemplate ? "does not exist in the template" : "does not exist";
            return nullptr;
        }
        // Two siblings of the same name make the path useless as a reference. Taking the first
        // would let the order of objects decide.
        if (matches.size() > 1) {
            problem = "is ambiguous: " + std::to_string(matches.size()) + " objects have that path";
            return nullptr;
        }
        return matches.front();
    }

private:
    const std::vector<GameObject*>& sceneRoots_;
    const Context& context_;
};

} // namespace

// hasParent_ remembers that a parent was given, because parent_ itself turns null when that object
// is destroyed. Create can then report the loss instead of making a root object.
ObjectBuilder::ObjectBuilder(Scene& target, Transform* parent)
    : target_(target), parent_(parent), hasParent_(parent != nullptr) {}

// Leaving a load early, by an exception for instance, removes the dormant objects made so far.
ObjectBuilder::~ObjectBuilder() {
    if (!woken_) Abandon();
}

std::string ObjectBuilder::PathIn(const Node& node, const Context& context) {
    return PathIn(node.scenePath, context);
}

// Turns a scene path into the path as the context's file writes it. With the instance at
// "School/Student_1" and a template root called "Student", "School/Student_1/Head" becomes
// "Student" + "/Head".
std::string ObjectBuilder::PathIn(const std::string& scenePath, const Context& context) {
    if (!context.isTemplate) return scenePath;
    // substr throws when its start lies past the end, so the start is capped at the path's length.
    return context.rootPathInFile +
           scenePath.substr(std::min(context.rootScenePath.size(), scenePath.size()));
}

// --- planning ---

void ObjectBuilder::PlanScene(std::shared_ptr<const Json> document, const std::string& display) {
    auto context = std::make_shared<Context>();
    context->file = display;
    // Layers hold bare pointers into the JSON, so the context keeps the document alive for as long
    // as nodes use it.
    context->keepDocument = document;
    const Json& doc = *document;
    if (!doc.is_object()) throw ContentError(display + ": a scene file holds {\"objects\": [...]}");
    for (const auto& [key, value] : doc.items())
        if (key != "objects")
            throw ContentError(display + ": unknown key \"" + key + "\" (a scene file holds \"objects\")");
    if (!doc.contains("objects")) throw ContentError(display + ": a scene file holds {\"objects\": [...]}");
    const Json& objects = doc["objects"];
    if (!objects.is_array()) throw ContentError(display + ": \"objects\" must be a list [...]");
    // Names of the templates being expanded at the moment. PlanObject leaves it as it found it, so
    // one stack serves all root objects.
    std::vector<std::string> stack;
    for (std::size_t i = 0; i < objects.size(); ++i)
        PlanObject(objects[i], context, -1, "", "objects[" + std::to_string(i) + "]", stack);
}

void ObjectBuilder::PlanTemplate(const std::string& templateName) {
    // A synthetic instance {"template": name}, made from code.
    auto doc = std::make_shared<const Json>(Json{{"template", templateName}});
    auto context = std::make_shared<Context>();
    context->file = "Template::Instantiate(\"" + templateName + "\")";
    // There is no content file around this instance, so messages about the template leave out the
    // "in the instance" note.
    context->fromCode = true;
    context->keepDocument = doc;
    std::vector<std::string> stack;
    PlanObject(*doc, context, -1, "", templateName, stack);
}

// Goes down into the template first and adds this object's own JSON last, so later layers override
// earlier ones. A scene object that is an instance of B, whose root is an instance of A, gives the
// layers A, B, scene. `made` gets the contexts the other way round, outermost first: B, A.
void ObjectBuilder::ExpandLayers(const Json& json, const std::shared_ptr<Context>& context,
                                 const std::string& label, std::vector<Layer>& layers,
                                 std::vector<std::shared_ptr<Context>>& made,
                                 std::vector<std::string>& stack) {
    FieldReader reader(context->file, label);
    reader.SetNote(context->note);
    if (!json.is_object()) reader.Fail("expected an object {\"name\": ..., \"components\": [...]}");
    for (const auto& [key, value] : json.items())
        if (!IsOneOf(key, kObjectKeys)) {
            reader.SetField(key);
            reader.Fail("unknown key; an object has " +
                        KeyList(std::begin(kObjectKeys), std::end(kObjectKeys)));
        }
    if (json.contains("template")) {
        reader.SetField("template");
        const Json& t = json["template"];
        if (!t.is_string() || t.get<std::string>().empty()) reader.Fail("expected the name of a template");
        const std::string name = t.get<std::string>();
        // Checked before loading, since the recursion would otherwise not end. With A and B on the
        // stack, naming A again reports "A > B > A".
        if (std::find(stack.begin(), stack.end(), name) != stack.end()) {
            std::string chain;
            for (const auto& s : stack)
                chain += s + " > ";
            reader.Fail("template \"" + name + "\" contains itself (" + chain + name + ")");
        }
        auto file = LoadTemplate(name);
        // A template that does not exist is the fault of the field naming it, so the error names
        // this object. One that exists without a usable root is reported by its own file's error.
        if (!file->root && !file->exists) reader.Fail(file->error);
        if (!file->root) { // the template file is what is broken: it comes first
            if (context->fromCode) throw ContentError(file->error);
            throw ContentError(file->error + " (in the instance \"" + label + "\" of " + context->file + ")" +
                               context->note);
        }
        auto inner = std::make_shared<Context>();
        inner->file = file->display;
        inner->isTemplate = true;
        // The layers added below point into the template's JSON, so the context holds on to the
        // file. `outer` is a bare pointer; the layer pushed at the end of this call keeps that
        // context alive.
        inner->keepTemplate = file;
        inner->outer = context.get();
        const auto rootName = file->root->find("name");
        // Messages about the template's file use the name written there, even when the instance
        // gives its root another one.
        inner->rootPathInFile =
            rootName != file->root->end() && rootName->is_string() ? rootName->get<std::string>() : name;
        made.push_back(inner);
        // On the stack just while its own root is expanded, so the same template used twice side
        // by side is no cycle.
        stack.push_back(name);
        ExpandLayers(*file->root, inner, inner->rootPathInFile, layers, made, stack);
        stack.pop_back();
    }
    layers.push_back({&json, context});
}

// Adds the node for one object and then, recursively, those of its children. A parent's index is
// therefore lower than its children's, which Create relies on to find the parent already made.
void ObjectBuilder::PlanObject(const Json& json, const std::shared_ptr<Context>& context, int parent,
                               const std::string& parentPath, const std::string& label,
                               std::vector<std::string>& stack) {
    auto node = std::make_unique<Node>();
    node->parent = parent;
    node->depth = parent < 0 ? 1 : nodes_[parent]->depth + 1;
    std::vector<std::shared_ptr<Context>> made;
    // Until the name is known, errors name the object by its place in the file.
    const std::string where =
        PathIn(Join(parentPath, json.is_object() && json.contains("name") && json["name"].is_string()
                                    ? json["name"].get<std::string>()
                                    : label),
               *context);
    // Planning, building and waking walk the hierarchy recursively: a chain of children without end
    // would run them off the stack.
    if (node->depth > kMaxObjectDepth) {
        FieldReader reader(context->file, ShortPath(where));
        reader.SetNote(context->note);
        reader.Fail("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    }
    ExpandLayers(json, context, where, node->layers, made, stack);

    // The name: from the outermost layer that has one, else the template's name, else "GameObject".
    std::string name;
    // Runs from the outermost layer inwards and stops at the first name: a template root "Student"
    // placed with the name "Student_1" becomes "Student_1".
    for (auto it = node->layers.rbegin(); it != node->layers.rend() && name.empty(); ++it) {
        const Json& j = *it->json;
        if (!j.contains("name")) continue;
        FieldReader reader(it->context->file, where);
        reader.SetNote(it->context->note);
        reader.SetField("name");
        if (!j["name"].is_string() || j["name"].get<std::string>().empty())
            reader.Fail("expected a non-empty text");
        name = j["name"].get<std::string>();
        if (name.find('/') != std::string::npos)
            reader.Fail("a name cannot hold '/' (it separates the names of a path)");
    }
    if (name.empty()) name = json.contains("template") ? json["template"].get<std::string>() : "GameObject";
    node->name = name;
    node->scenePath = Join(parentPath, name);

    // Template contexts rooted here: their paths, then (outermost first) which instance they are.
    for (const auto& c : made)
        c->rootScenePath = node->scenePath;
    // Needs the scene paths set by the loop before it, because PathIn cuts at the outer context's
    // root. An outer note must be complete before an inner one appends it, hence the order.
    for (const auto& c : made) {
        const Context& outer = *c->outer;
        if (outer.fromCode) continue;
        c->note = " (in the instance \"" + PathIn(*node, outer) + "\" of " + outer.file + ")" + outer.note;
    }
    node->rootOf = made;

    // The node is moved into nodes_ next, and the recursive calls lengthen that list. The index
    // stays right, and the copies serve the loops that follow.
    const int index = static_cast<int>(nodes_.size());
    const std::string path = node->scenePath;
    const std::vector<Layer> layers = node->layers;
    nodes_.push_back(std::move(node));

    // The templates this object is an instance of stay on the stack while its children are planned, so
    // that a template holding an instance of itself, however deep, is found.
    for (const auto& c : made)
        stack.push_back(c->keepTemplate->name);
    // Children of all layers become nodes, the template's first. An instance can thus add
    // children, while an entry with the name of a template's child makes a second object. Each
    // child list keeps its own layer's context, so its paths and errors belong to the file that
    // wrote it.
    for (const Layer& layer : layers) {
        const Json& j = *layer.json;
        if (!j.contains("children")) continue;
        const Json& children = j["children"];
        if (!children.is_array()) {
            FieldReader reader(layer.context->file, PathIn(*nodes_[index], *layer.context));
            reader.SetNote(layer.context->note);
            reader.SetField("children");
            reader.Fail("expected a list of objects [...]");
        }
        for (std::size_t i = 0; i < children.size(); ++i)
            PlanObject(children[i], layer.context, index, path, "children[" + std::to_string(i) + "]", stack);
    }
    // Takes off just what this call pushed, so the next sibling starts from the same chain.
    stack.resize(stack.size() - made.size());
}

// --- creation ---

FieldReader& ObjectBuilder::ReaderFor(int node, const std::shared_ptr<Context>& context) {
    // One reader serves a node and context for the whole build, so its deferred references and
    // named files gather in one place.
    const auto key = std::make_pair(node, context.get());
    if (auto it = readerIndex_.find(key); it != readerIndex_.end()) return *readers_[it->second].reader;
    auto reader = std::make_unique<FieldReader>(context->file, PathIn(*nodes_[node], *context));
    reader->SetNote(context->note);
    // The entry holds the context too, which keeps the pointer in the key valid. The reader lives
    // behind a unique_ptr, so references handed out earlier survive growth of the list.
    readers_.push_back({std::move(reader), context});
    readerIndex_.emplace(key, readers_.size() - 1);
    return *readers_.back().reader;
}

// The budget counts objects, so a load can be spread over several calls. With a budget of 0
// nothing is made and the result just tells whether the plan is finished.
bool ObjectBuilder::Step(int budget) {
    for (int made = 0; made < budget && next_ < total(); ++made) {
        Create(next_);
        ++next_;
    }
    return allCreated();
}

void ObjectBuilder::Create(int index) {
    Node& node = *nodes_[index];
    Transform* parent = nullptr;
    if (node.parent >= 0) {
        // Steps can lie apart in time, and the parent may have been destroyed in between.
        GameObject* p = nodes_[node.parent]->object.get();
        if (!p)
            throw ContentError(node.layers.back().context->file + ": object \"" + node.scenePath +
                               "\": its parent was destroyed during the load");
        parent = &p->transform();
    } else if (hasParent_) {
        parent = parent_.get();
        if (!parent)
            throw ContentError(node.layers.back().context->file + ": the parent of \"" + node.scenePath +
                               "\" was destroyed during the load");
    }
    // A given parent decides the scene; target_ counts for objects without one.
    Scene& scene = parent ? parent->gameObject().scene() : target_;
    GameObject& go = scene.CreateDormantGameObject(node.name, parent);
    node.object = &go;
    // Nested templates that share this root all start their paths at the same object.
    for (const auto& c : node.rootOf)
        c->root = &go;

    // Plain properties: the outermost layer that sets one wins.
    for (const Layer& layer : node.layers) {
        const Json& j = *layer.json;
        FieldReader& reader = ReaderFor(index, layer.context);
        if (j.contains("tag")) {
            reader.SetField("tag");
            FieldCodec<std::string>::Read(j["tag"], go.tag, reader);
        }
        if (j.contains("layer")) {
            reader.SetField("layer");
            int value = 0;
            if (j["layer"].is_string()) {
                // Layers by name ("Wall"), from the physics layer table.
                value = LayerMask::NameToLayer(j["layer"].get<std::string>());
                // A negative result means that no layer has this name.
                if (value < 0) reader.Fail("unknown layer \"" + j["layer"].get<std::string>() + "\"");
            } else {
                FieldCodec<int>::Read(j["layer"], value, reader);
                if (value < 0 || value > 31) reader.Fail("expected a layer from 0 to 31, or a layer's name");
            }
            go.layer = value;
        }
        if (j.contains("active")) {
            reader.SetField("active");
            bool active = true;
            FieldCodec<bool>::Read(j["active"], active, reader);
            go.SetActive(active);
        }
        if (j.contains("transform")) {
            reader.SetField("transform");
            const Json& t = j["transform"];
            if (!t.is_object())
                reader.Fail(
                    "expected {\"position\": [x, y, z], \"rotation\": [x, y, z], \"scale\": [x, y, z]}");
            // Keys are applied one by one: an instance that writes just "position" keeps the
            // template's rotation and scale.
            for (const auto& [key, value] : t.items()) {
                reader.SetField("transform." + key);
                if (!IsOneOf(key, kTransformKeys))
                    reader.Fail("unknown key; a transform has " +
                                KeyList(std::begin(kTransformKeys), std::end(kTransformKeys)));
                if (key == "rotation") {
                    Quaternion q;
                    FieldCodec<Quaternion>::Read(value, q, reader);
                    go.transform().SetLocalRotation(q);
                } else {
                    Vector3 v;
                    FieldCodec<Vector3>::Read(value, v, reader);
                    if (key == "position")
                        go.transform().SetLocalPosition(v);
                    else
                        go.transform().SetLocalScale(v);
                }
            }
        }
        // The reader is used again later, and a message about something else must not name this
        // field.
        reader.SetField("");
    }

    // Components: the base layer's entries make components; in a later layer the n-th entry of a type
    // overrides the n-th component of that type made by the layers before it, or adds one.
    struct Source {
        const Json* json;
        std::size_t layer;
    };
    // One component to be made. `firstLayer` is the layer that introduced it, and `sources` lists
    // the JSON entries for it from base to outermost.
    struct Entry {
        const TypeInfo* info;
        std::size_t firstLayer;
        std::vector<Source> sources;
    };
    std::vector<Entry> entries;
    for (std::size_t li = 0; li < node.layers.size(); ++li) {
        const Layer& layer = node.layers[li];
        const Json& j = *layer.json;
        if (!j.contains("components")) continue;
        FieldReader& reader = ReaderFor(index, layer.context);
        const Json& list = j["components"];
        reader.SetField("components");
        if (!list.is_array()) reader.Fail("expected a list of components [{\"type\": ...}, ...]");
        // Counts the entries of a type within this layer alone, so the numbering starts afresh in
        // the next.
        std::map<const TypeInfo*, int> seen;
        for (std::size_t ci = 0; ci < list.size(); ++ci) {
            const Json& c = list[ci];
            reader.SetField("components[" + std::to_string(ci) + "]");
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                reader.Fail("expected a component {\"type\": \"TypeName\", ...fields}");
            const std::string type = c["type"].get<std::string>();
            reader.SetField("components[" + std::to_string(ci) + "].type");
            const TypeInfo* info = Registry::Find(type);
            if (!info) reader.Fail("unknown component type \"" + type + "\"");
            if (info->type == typeid(Transform))
                reader.Fail("the transform is written as the object's \"transform\"");
            const int nth = seen[info]++;
            Entry* match = nullptr;
            int count = 0;
            // Suppose the template has two components of a type and the instance lists three. Its
            // entries 0 and 1 find the template's two and override them; entry 2 finds none and is
            // added. Types must be identical here: an entry of a derived type does not match its
            // base. `count` rises just for components made by earlier layers.
            if (li > 0)
                for (Entry& e : entries)
                    if (e.info == info && e.firstLayer < li && count++ == nth) {
                        match = &e;
                        break;
                    }
            if (match)
                match->sources.push_back({&c, li});
            else {
                if (!info->create)
                    reader.Fail("component type \"" + type + "\" cannot be created (it is abstract)");
                entries.push_back({info, li, {{&c, li}}});
            }
        }
        reader.SetField("");
    }

    for (const Entry& entry : entries) {
        // Added before its fields are read, since a reference field is captured by address and
        // filled in by Resolve. The component must not move in between.
        Component* component = go.AddComponent(entry.info->create());
        // Each field is read once, from the outermost layer that sets it.
        std::vector<std::pair<std::string, Source>> fields;
        // A later layer replaces the source but keeps the field's place in the order. Reading both
        // would not do: a list of event bindings is filled in Resolve, so the template's bindings
        // would be added next to the instance's.
        for (const Source& s : entry.sources)
            for (const auto& item : s.json->items()) {
                const std::string& key = item.key(); // a plain name: lambdas may capture it
                if (key == "type") continue;
                auto it =
                    std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == key; });
                if (it != fields.end())
                    it->second = s;
                else
                    fields.push_back({key, s});
            }
        for (const auto& [key, source] : fields) {
            // The layer that wrote the value supplies the reader, and so the meaning of its
            // references: a path from the scene file starts at the scene's roots, one from a
            // template at the instance's root.
            FieldReader& reader = ReaderFor(index, node.layers[source.layer].context);
            reader.SetField(key);
            const Json& value = (*source.json)[key];
            // Handled before the field lookup, as it belongs to the component rather than to its
            // type's fields. A registered field of that name would not be reached.
            if (key == "enabled") {
                bool enabled = true;
                FieldCodec<bool>::Read(value, enabled, reader);
                component->SetEnabled(enabled);
                continue;
            }
            const FieldInfo* field = entry.info->FindField(key);
            if (!field) {
                std::string known;
                for (const TypeInfo* t = entry.info; t; t = t->Base())
                    for (const auto& f : t->fields)
                        known += (known.empty() ? "" : ", ") + f.name;
                reader.Fail("unknown field of " + entry.info->name +
                            " (its fields: " + (known.empty() ? "none" : known) + ", enabled)");
            }
            field->read(*component, value, reader);
        }
    }
    for (const Layer& layer : node.layers)
        ReaderFor(index, layer.context).SetField("");
}

// --- references, waking, removal ---

void ObjectBuilder::Resolve() {
    // Resolution only reads the hierarchy, so the scene's roots are listed once.
    const std::vector<GameObject*> sceneRoots = target_.GetRootGameObjects();
    // All nodes have to be created by now, or a path to a later object would be reported as
    // missing. The resolver is made per reader because the context decides where paths start.
    for (auto& entry : readers_) {
        if (!entry.reader->hasDeferred()) continue;
        PathResolver resolver(sceneRoots, *entry.context);
        entry.reader->ResolveAll(resolver);
    }
}

// Walks the named files breadth first, starting from what this builder's readers recorded.
// Templates are built on trial to find the names they use in turn; other kinds go to their
// registered check. Step must have run, since names are recorded while fields are read.
void ObjectBuilder::CheckNamed() {
    struct Pending {
        NamedContent what;
        std::string route; ///< who named it, from the first file on
    };
    std::deque<Pending> open;
    // The names are copied, because a trial builder and its readers are gone before the queue is
    // worked off. The route grows with each file, as in "first > second".
    auto collect = [&open](const ObjectBuilder& builder, const std::string& route) {
        for (const auto& entry : builder.readers_)
            for (const NamedContent& named : entry.reader->named())
                open.push_back({named, route.empty() ? named.namedBy : route + " > " + named.namedBy});
    };
    collect(*this, "");
    std::set<std::pair<NamedKind, std::string>> seen;
    while (!open.empty()) {
        const Pending next = std::move(open.front());
        open.pop_front();
        // Each kind and name is checked once, which also ends the walk when two templates name
        // each other. Errors show the first route found.
        if (!seen.emplace(next.what.kind, next.what.name).second) continue;
        const std::string reached = " (reached from " + next.route + ")";
        if (next.what.kind == NamedKind::Template) {
            auto file = LoadTemplate(next.what.name);
            if (!file->root) throw ContentError(file->error + reached);
            ObjectBuilder instance(target_, nullptr); // never woken: it removes what it made
            try {
                instance.PlanTemplate(next.what.name);
                // The trial has no frame to spare time for, so the whole template is made in one
                // call.
                instance.Step(INT_MAX);
                instance.Resolve();
            } catch (const ContentError& e) {
                throw ContentError(e.what() + reached);
            }
            collect(instance, next.route);
        } else if (const Registry::NamedCheck* check = Registry::FindNamedCheck(next.what.kind)) {
            // An empty text from the check means no error. A kind without a registered check is
            // accepted as it is.
            if (std::string error = (*check)(next.what.name); !error.empty()) throw ContentError(error + reached);
        }
    }
}

// Leaves out roots that have not been created yet or have been destroyed since, so the list can be
// shorter than the plan's.
std::vector<GameObject*> ObjectBuilder::roots() const {
    std::vector<GameObject*> out;
    for (const auto& n : nodes_)
        if (n->parent < 0)
            if (GameObject* go = n->object.get()) out.push_back(go);
    return out;
}

std::vector<GameObject*> ObjectBuilder::Wake() {
    // Set first: from here on the destructor leaves the objects alone, even if activation throws.
    woken_ = true;
    readers_.clear();
    readerIndex_.clear();
    std::vector<GameObject*> made = roots();
    // The roots are activated together in one call. The world is reached through the first of
    // them, so an empty list has to be kept out.
    if (!made.empty()) made.front()->world().Activate(made);
    return made;
}

// After Wake this drops just the readers, and the objects stay. Before it, the roots are destroyed
// and the plan is kept.
void ObjectBuilder::Abandon() {
    readers_.clear();
    readerIndex_.clear();
    if (woken_) return;
    for (GameObject* root : roots())
        root->world().DestroyImmediate(*root);
    for (auto& n : nodes_)
        n->object.reset();
    // With the references reset, Step can make the same plan again from its first node.
    next_ = 0;
}

} // namespace hp::content
