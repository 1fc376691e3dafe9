#pragma once
// Internal to the content loader: builds object specs (scene files, template instances) into dormant
// game objects, a few at a time, then resolves references and wakes them. Every content error is thrown
// as a ContentError whose message names the file, the object path and the field; the owner catches it
// and calls Abandon, which removes every object made so far without running any of their hooks.
//
// Planning (Plan*) reads the structure (objects, children, templates) and counts the objects;
// Step creates objects with their components and fields (references are only recorded);
// Resolve fills in the references and level-bound events; Wake activates the roots, in file order.

#include "platform/content/ContentFiles.h"
#include "platform/object/Ref.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hp {
class GameObject;
class Scene;
class Transform;
} // namespace hp

namespace hp::content {

/// Where a part of the content comes from: a scene file, or one template instance.
struct Context {
    std::string file; ///< name in messages
    bool isTemplate = false;
    bool fromCode = false;          ///< Template::Instantiate's own request, not a file
    Ref<GameObject> root;           ///< the instance root ("." inside the template)
    std::string rootPathInFile;     ///< the root's name inside the template file
    std::string rootScenePath;      ///< the root's path in what is being built
    std::string note;               ///< appended to messages: which instance, of which file
    const Context* outer = nullptr; ///< the context that instantiated this template
    std::shared_ptr<const Json> keepDocument;
    std::shared_ptr<const TemplateFile> keepTemplate;
};

class ObjectBuilder {
public:
    /// Objects go to `target`; roots under `parent` when it is given (a template instance).
    ObjectBuilder(Scene& target, Transform* parent);
    ~ObjectBuilder();
    ObjectBuilder(const ObjectBuilder&) = delete;
    ObjectBuilder& operator=(const ObjectBuilder&) = delete;

    /// The roots of a scene document {"objects": [...]}, read from `display`.
    void PlanScene(std::shared_ptr<const Json> document, const std::string& display);
    /// One instance of the named template as the only root.
    void PlanTemplate(const std::string& templateName);

    int total() const { return static_cast<int>(nodes_.size()); }
    int created() const { return next_; }
    bool allCreated() const { return next_ >= total(); }

    /// Creates up to `budget` more objects; true when all exist.
    bool Step(int budget);
    /// Fills in references and level-bound events (every object must exist).
    void Resolve();
    /// Checks every file the objects' fields name (templates, animator controllers), and the files those
    /// name in turn: each template is built into the target scene, dormant, and removed again. The first
    /// problem is thrown, with the way it was reached. Call after Resolve, before Wake.
    void CheckNamed();
    /// Wakes the roots, in file order; returns them. After this the builder no longer owns them.
    std::vector<GameObject*> Wake();
    /// Removes every object made so far (they are dormant: no hook runs).
    void Abandon();

    /// The roots made so far, in file order.
    std::vector<GameObject*> roots() const;

private:
    struct Layer {
        const Json* json = nullptr;
        std::shared_ptr<Context> context;
    };
    struct Node {
        std::vector<Layer> layers; ///< the base (innermost template root) first, overrides after
        int parent = -1;
        int depth = 1; ///< 1 for a root
        std::string name;
        std::string scenePath;
        std::vector<std::shared_ptr<Context>> rootOf; ///< template contexts whose root this is
        Ref<GameObject> object;
    };
    struct ReaderEntry {
        std::unique_ptr<FieldReader> reader;
        std::shared_ptr<Context> context;
    };

    void PlanObject(const Json& json, const std::shared_ptr<Context>& context, int parent,
                    const std::string& parentPath, const std::string& label, std::vector<std::string>& stack);
    void ExpandLayers(const Json& json, const std::shared_ptr<Context>& context, const std::string& label,
                      std::vector<Layer>& layers, std::vector<std::shared_ptr<Context>>& made,
                      std::vector<std::string>& stack);
    void Create(int index);
    FieldReader& ReaderFor(int node, const std::shared_ptr<Context>& context);
    static std::string PathIn(const Node& node, const Context& context);
    static std::string PathIn(const std::string& scenePath, const Context& context);

    Scene& target_;
    Ref<Transform> parent_;
    bool hasParent_ = false;
    std::vector<std::unique_ptr<Node>> nodes_;
    int next_ = 0;
    std::vector<ReaderEntry> readers_;
    std::map<std::pair<int, const Context*>, std::size_t> readerIndex_;
    bool woken_ = false;
};

} // namespace hp::content
