/*
 * Turns JSON values into typed fields and reports mistakes with the file, object and field they
 * belong to. Each codec checks the JSON type first and calls FieldReader::Fail, which throws,
 * before it converts anything. References are handled in two steps: reading checks their form and
 * queues a callback, and ResolveAll later runs the queue against a resolver. Enum names live in
 * one process-wide table that registrars fill and the EnumNames lookups search.
 */
#include "platform/content/FieldCodec.h"

#include "platform/object/GameObject.h"

#include <map>

namespace hp {

// --- reader ---

std::string FieldReader::Where() const {
    // Gives, for example: content/scenes/menu.json: object "Menu/Start", field "clip". The field
    // part is left out while no field is set.
    std::string where = file_ + ": object \"" + objectPath_ + "\"";
    if (!field_.empty()) where += ", field \"" + field_ + "\"";
    return where;
}

// Never returns normally. The codecs rely on this: the code after a failed check assumes the check
// held.
void FieldReader::Fail(std::string_view what) const {
    std::string message = Where() + ": ";
    message += what;
    message += note_;
    throw ContentError(message);
}

void FieldReader::Name(NamedKind kind, std::string name) {
    // The location is stored as finished text because the reader's current field can change before
    // the entry is used.
    named_.push_back({kind, std::move(name), Where() + note_});
}

void FieldReader::Defer(std::function<void(ReferenceResolver&, const FieldReader&)> resolve) {
    // The field name is kept with the callback so that an error raised during ResolveAll still
    // names the right field.
    deferred_.push_back({field_, std::move(resolve)});
}

void FieldReader::ResolveAll(ReferenceResolver& resolver) {
    const std::string saved = field_;
    for (auto& d : deferred_) {
        // Where() reads field_, so it has to match the callback about to run; the caller's field
        // is put back after the loop.
        field_ = d.field;
        d.resolve(resolver, *this);
    }
    // A second call does not run the same callbacks again.
    deferred_.clear();
    field_ = saved;
}

// --- enums ---

namespace {
struct EnumTable {
    std::string typeName;
    std::vector<std::pair<std::string, int>> values;
};
// A function-local static is built on first use, so a registrar constructed during static
// initialisation finds the map ready.
std::map<std::type_index, EnumTable>& Enums() {
    static std::map<std::type_index, EnumTable> enums;
    return enums;
}
} // namespace

void EnumNames::Add(std::type_index type, std::string typeName, std::vector<std::pair<std::string, int>> values) {
    // Registering a type again replaces its earlier table.
    Enums()[type] = {std::move(typeName), std::move(values)};
}

// The match is exact and case-sensitive. When the type or the name is unknown, out keeps its old
// value.
bool EnumNames::Parse(std::type_index type, std::string_view name, int& out) {
    auto it = Enums().find(type);
    if (it == Enums().end()) return false;
    for (const auto& [n, v] : it->second.values)
        if (n == name) {
            out = v;
            return true;
        }
    return false;
}

std::string EnumNames::ValuesOf(std::type_index type) {
    auto it = Enums().find(type);
    if (it == Enums().end()) return "(no names declared for this enum)";
    std::string out;
    for (const auto& [n, v] : it->second.values) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The view points into the table's own string, so it holds only until that type is registered
// again. If two names share a value, the first one listed is returned.
std::string_view EnumNames::NameOf(std::type_index type, int value) {
    auto it = Enums().find(type);
    if (it == Enums().end()) return {};
    for (const auto& [n, v] : it->second.values)
        if (v == value) return n;
    return {};
}

detail::EnumRegistrar::EnumRegistrar(std::type_index type, const char* typeName,
                                     std::initializer_list<std::pair<const char*, int>> values) {
    std::vector<std::pair<std::string, int>> v;
    for (const auto& [n, i] : values) v.emplace_back(n, i);
    EnumNames::Add(type, typeName, std::move(v));
}

// --- plain values ---

void FieldCodec<bool>::Read(const Json& json, bool& out, FieldReader& reader) {
    if (!json.is_boolean()) reader.Fail("expected true or false");
    out = json.get<bool>();
}

void FieldCodec<int>::Read(const Json& json, int& out, FieldReader& reader) {
    // Goes by how the number is written: 3 passes, while 3.0 is parsed as floating point and
    // refused.
    if (!json.is_number_integer()) reader.Fail("expected a whole number");
    const auto v = json.get<long long>();
    // Checked in the wider type, so 3000000000 is reported rather than squeezed into an int.
    if (v < INT32_MIN || v > INT32_MAX) reader.Fail("number out of range");
    out = static_cast<int>(v);
}

void FieldCodec<float>::Read(const Json& json, float& out, FieldReader& reader) {
    // Whole numbers are accepted too, so 2 reads as 2.0.
    if (!json.is_number()) reader.Fail("expected a number");
    out = json.get<float>();
}

void FieldCodec<double>::Read(const Json& json, double& out, FieldReader& reader) {
    if (!json.is_number()) reader.Fail("expected a number");
    out = json.get<double>();
}

void FieldCodec<std::string>::Read(const Json& json, std::string& out, FieldReader& reader) {
    if (!json.is_string()) reader.Fail("expected a text");
    out = json.get<std::string>();
}

namespace {
// Writes N floats in a row from out, so callers pass the address of the first member and the
// vector's members must be adjacent and in list order. A bad element fails after the ones before
// it have been written.
template <int N> void ReadFloats(const Json& json, float* out, FieldReader& reader) {
    if (!json.is_array() || json.size() != N) reader.Fail("expected a list of " + std::to_string(N) + " numbers");
    for (int i = 0; i < N; ++i) {
        if (!json[i].is_number()) reader.Fail("expected a list of " + std::to_string(N) + " numbers");
        out[i] = json[i].get<float>();
    }
}
} // namespace

void FieldCodec<Vector2>::Read(const Json& json, Vector2& out, FieldReader& reader) { ReadFloats<2>(json, &out.x, reader); }
void FieldCodec<Vector3>::Read(const Json& json, Vector3& out, FieldReader& reader) { ReadFloats<3>(json, &out.x, reader); }
void FieldCodec<Vector4>::Read(const Json& json, Vector4& out, FieldReader& reader) { ReadFloats<4>(json, &out.x, reader); }

// Content gives a rotation as three Euler angles, not as four quaternion components; a list of
// four is refused.
void FieldCodec<Quaternion>::Read(const Json& json, Quaternion& out, FieldReader& reader) {
    Vector3 euler;
    ReadFloats<3>(json, &euler.x, reader);
    out = math::Euler(euler);
}

// --- references ---

void detail::ReadObjectRef(const Json& json, FieldReader& reader,
                           std::function<void(GameObject*, const FieldReader&, const std::string&)> assign) {
    if (json.is_null()) {
        // Null is queued like a real reference, so assign runs in the same phase and in the order
        // the fields were read.
        reader.Defer([assign = std::move(assign)](ReferenceResolver&, const FieldReader& r) { assign(nullptr, r, {}); });
        return;
    }
    // The size check refuses any extra key beside "ref".
    if (!json.is_object() || json.size() != 1 || !json.contains("ref") || !json["ref"].is_string())
        reader.Fail("expected a reference {\"ref\": \"path/of/object\"} or null");
    std::string path = json["ref"].get<std::string>();
    // The path is captured by value because the callback runs after this function has returned.
    // Waiting also lets a reference name an object that comes later in the file.
    reader.Defer([path, assign = std::move(assign)](ReferenceResolver& resolver, const FieldReader& r) {
        std::string problem;
        GameObject* target = resolver.ResolveObject(path, problem);
        // The resolver's own explanation is used when it gives one; otherwise the message ends in
        // "which does not exist".
        if (!target) r.Fail("reference to \"" + path + "\", which " + (problem.empty() ? "does not exist" : problem));
        assign(target, r, path);
    });
}

} // namespace hp
