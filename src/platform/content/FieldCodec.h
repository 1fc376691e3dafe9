#pragma once
// Reading component fields from JSON. FieldCodec<T> knows one field type; FieldReader carries where the
// value comes from (file, object path, field) so that every error names them, and collects the object
// references that can only be resolved once the whole scene exists.

#include "platform/object/Math.h"
#include "platform/object/Ref.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace hp {

using Json = nlohmann::json;

class GameObject;
class Component;

/// A content error: the load stops, and the message names file, object path and field.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Resolves object paths once every object of the scene or template exists.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    /// The object at `path`, or null with `problem` saying why ("does not exist", "is ambiguous: ...").
    /// Scene paths start at a scene root ("School/Gym/Door_2"); inside a template, "." is the template's
    /// root and other paths start below it ("Head/Eyes").
    virtual GameObject* ResolveObject(std::string_view path, std::string& problem) = 0;
};

/// Kinds of content file that a field may name by text ("BodyBag" for content/templates/BodyBag.json).
/// A scene load checks every file its objects name, and the files those name, before the scene goes live.
enum class NamedKind { Template, AnimatorController };

struct NamedContent {
    NamedKind kind = NamedKind::Template;
    std::string name;
    std::string namedBy; ///< file, object and field that name it: `scenes/level.json: object "Pools", field "bodyBag"`
};

class FieldReader {
public:
    FieldReader(std::string file, std::string objectPath) : file_(std::move(file)), objectPath_(std::move(objectPath)) {}

    void SetField(std::string field) { field_ = std::move(field); }
    /// Appended to every failure message, e.g. ` (in the instance "School/Student_1" of scenes/level.json)`.
    void SetNote(std::string note) { note_ = std::move(note); }
    const std::string& file() const { return file_; }
    const std::string& objectPath() const { return objectPath_; }
    const std::string& field() const { return field_; }
    bool hasDeferred() const { return !deferred_.empty(); }

    /// Throws a ContentError whose message names file, object and field.
    [[noreturn]] void Fail(std::string_view what) const;
    /// Runs `resolve` once the scene exists; errors it raises name this field.
    void Defer(std::function<void(ReferenceResolver&, const FieldReader&)> resolve);

    /// Runs the deferred resolutions, in order.
    void ResolveAll(ReferenceResolver& resolver);

    /// Records that the field being read names a content file.
    void Name(NamedKind kind, std::string name);
    const std::vector<NamedContent>& named() const { return named_; }

private:
    std::string Where() const;

    std::string file_, objectPath_, field_, note_;
    std::vector<NamedContent> named_;
    struct Deferred {
        std::string field;
        std::function<void(ReferenceResolver&, const FieldReader&)> resolve;
    };
    std::vector<Deferred> deferred_;
};

// --- enums by name ---

class EnumNames {
public:
    static void Add(std::type_index type, std::string typeName, std::vector<std::pair<std::string, int>> values);
    /// Writes the value for `name` into `out`; false when the enum or the name is unknown.
    static bool Parse(std::type_index type, std::string_view name, int& out);
    static std::string ValuesOf(std::type_index type); ///< "A, B, C", for error messages
    static std::string_view NameOf(std::type_index type, int value); ///< empty when unknown
};

namespace detail {
struct EnumRegistrar {
    EnumRegistrar(std::type_index type, const char* typeName, std::initializer_list<std::pair<const char*, int>> values);
};
} // namespace detail

/// Declares the names of an enum's values for content: HP_ENUM(PanelShowBehaviour, {"KEEP_PREVIOUS", 0}, ...).
#define HP_ENUM(E, ...)                                                                                       \
    static const ::hp::detail::EnumRegistrar hpEnumRegistrar_##E(typeid(E), #E, {__VA_ARGS__})

template <class E> std::string_view EnumName(E value) {
    return EnumNames::NameOf(typeid(E), static_cast<int>(value));
}

// --- codecs ---

template <class T, class Enable = void> struct FieldCodec {
    static void Read(const Json& json, T& out, FieldReader& reader) {
        static_assert(sizeof(T) == 0, "no FieldCodec for this field type");
    }
};

template <> struct FieldCodec<bool> {
    static void Read(const Json& json, bool& out, FieldReader& reader);
};
template <> struct FieldCodec<int> {
    static void Read(const Json& json, int& out, FieldReader& reader);
};
template <> struct FieldCodec<float> {
    static void Read(const Json& json, float& out, FieldReader& reader);
};
template <> struct FieldCodec<double> {
    static void Read(const Json& json, double& out, FieldReader& reader);
};
template <> struct FieldCodec<std::string> {
    static void Read(const Json& json, std::string& out, FieldReader& reader);
};
template <> struct FieldCodec<Vector2> {
    static void Read(const Json& json, Vector2& out, FieldReader& reader);
};
template <> struct FieldCodec<Vector3> {
    static void Read(const Json& json, Vector3& out, FieldReader& reader);
};
template <> struct FieldCodec<Vector4> {
    static void Read(const Json& json, Vector4& out, FieldReader& reader);
};
/// Rotations are written as Euler angles in degrees.
template <> struct FieldCodec<Quaternion> {
    static void Read(const Json& json, Quaternion& out, FieldReader& reader);
};

template <class E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const Json& json, E& out, FieldReader& reader) {
        if (!json.is_string()) reader.Fail("expected the name of a value, one of: " + EnumNames::ValuesOf(typeid(E)));
        int value = 0;
        if (!EnumNames::Parse(typeid(E), json.get<std::string>(), value))
            reader.Fail("unknown value \"" + json.get<std::string>() + "\", expected one of: " +
                        EnumNames::ValuesOf(typeid(E)));
        out = static_cast<E>(value);
    }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static void Read(const Json& json, std::vector<T>& out, FieldReader& reader) {
        if (!json.is_array()) reader.Fail("expected a list");
        out.clear();
        out.resize(json.size());
        for (std::size_t i = 0; i < json.size(); ++i) FieldCodec<T>::Read(json[i], out[i], reader);
    }
};

namespace detail {
/// The object for a reference value: {"ref": "path"} or null.
/// `assign` gets the object (null for a null reference) and the path written in content.
void ReadObjectRef(const Json& json, FieldReader& reader,
                   std::function<void(GameObject*, const FieldReader&, const std::string&)> assign);
} // namespace detail

/// A reference to a game object or to a component of it, written {"ref": "School/Gym/Door_2"}, or null.
/// A reference to a component type takes the first such component of the named object. References are
/// resolved once every object of the scene or template exists (null ones too, so that an override wins).
template <class T> struct FieldCodec<Ref<T>> {
    static void Read(const Json& json, Ref<T>& out, FieldReader& reader) {
        detail::ReadObjectRef(json, reader, [&out](GameObject* object, const FieldReader& r, const std::string& path) {
            out = Pick(object, r, path);
        });
    }
    static T* Pick(GameObject* object, const FieldReader& r, const std::string& path);
};

} // namespace hp
