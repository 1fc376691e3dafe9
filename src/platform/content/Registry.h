#pragma once
// The component registry: for every component type that content may name, a factory, a field table
// (how each field is read from JSON) and a method table (what delayed calls and level-bound events may
// call). Each component declares its entry once, beside its class:
//
//   class TimeManager : public StaticSingleton<TimeManager> {
//       HP_COMPONENT(TimeManager)
//       ...
//   };
//   // TimeManager.cpp
//   HP_REGISTER(TimeManager) {
//       type.Field("timeSpeed", &TimeManager::timeSpeed);
//       type.Method("SetTime", &TimeManager::SetTime);
//   }

#include "platform/content/FieldCodec.h"
#include "platform/object/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

namespace hp {

/// The kinds of constant argument a level-bound call may carry.
enum class MethodArgKind { None, Bool, Int, Float, String, Object };

struct MethodArg {
    std::variant<std::monostate, bool, int, float, std::string, Ref<Object>> value;
};

struct MethodInfo {
    std::string name;
    MethodArgKind arg = MethodArgKind::None;
    std::function<void(Component&, const MethodArg&)> call;
    /// For an enum argument (kind Int): the enum, so that content may name its values. Else void.
    std::type_index argEnum = typeid(void);
    /// For an object argument: what of the named object the method takes (the object itself or its first
    /// component of the parameter's type); null when the object has none.
    std::function<Object*(GameObject&)> pickObject;
};

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const Json&, FieldReader&)> read;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create; ///< empty for abstract bases
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::type_index base = typeid(void); ///< a registered base whose fields and methods are inherited

    const FieldInfo* FindField(std::string_view fieldName) const;
    const MethodInfo* FindMethod(std::string_view methodName) const;
    const TypeInfo* Base() const;
};

class Registry {
public:
    static TypeInfo& Add(std::string name, std::type_index type);
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    static const TypeInfo* Find(const Component& component) { return Find(typeid(component)); }
    static std::vector<const TypeInfo*> All();

    /// How a scene load checks a file of a named kind (other than templates, which the loader builds):
    /// the message naming the file and what is wrong, empty when it can be used. Set by the facility
    /// that reads such files.
    using NamedCheck = std::function<std::string(std::string_view name)>;
    static void SetNamedCheck(NamedKind kind, NamedCheck check);
    static const NamedCheck* FindNamedCheck(NamedKind kind);
};

namespace detail {
template <class T> struct MemberArg;
template <class C> struct MemberArg<void (C::*)()> {
    using type = void;
};
template <class C, class A> struct MemberArg<void (C::*)(A)> {
    using type = std::remove_cvref_t<A>;
};

template <class A> constexpr MethodArgKind ArgKindOf() {
    if constexpr (std::is_void_v<A>) return MethodArgKind::None;
    else if constexpr (std::is_same_v<A, bool>) return MethodArgKind::Bool;
    else if constexpr (std::is_same_v<A, int> || std::is_enum_v<A>) return MethodArgKind::Int;
    else if constexpr (std::is_same_v<A, float>) return MethodArgKind::Float;
    else if constexpr (std::is_same_v<A, std::string>) return MethodArgKind::String;
    else return MethodArgKind::Object;
}

template <class A> A ArgFrom(const MethodArg& arg) {
    if constexpr (std::is_same_v<A, bool>) {
        auto* v = std::get_if<bool>(&arg.value);
        return v ? *v : false;
    } else if constexpr (std::is_same_v<A, int>) {
        auto* v = std::get_if<int>(&arg.value);
        return v ? *v : 0;
    } else if constexpr (std::is_enum_v<A>) {
        auto* v = std::get_if<int>(&arg.value);
        return static_cast<A>(v ? *v : 0);
    } else if constexpr (std::is_same_v<A, float>) {
        auto* v = std::get_if<float>(&arg.value);
        return v ? *v : 0.f;
    } else if constexpr (std::is_same_v<A, std::string>) {
        auto* v = std::get_if<std::string>(&arg.value);
        return v ? *v : std::string();
    } else {
        // A pointer to an engine object (GameObject*, a component pointer).
        auto* v = std::get_if<Ref<Object>>(&arg.value);
        Object* o = v ? v->get() : nullptr;
        return dynamic_cast<A>(o);
    }
}
} // namespace detail

/// What HP_REGISTER's body fills in.
template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M> TypeBuilder& Field(std::string name, M T::*member) {
        info_.fields.push_back({std::move(name), [member](Component& c, const Json& json, FieldReader& reader) {
                                    FieldCodec<M>::Read(json, static_cast<T&>(c).*member, reader);
                                }});
        return *this;
    }

    /// The field declared last holds the name of a content file of that kind (a text), which scene
    /// loads check: type.Field("controller", &Animator::controller).Names(NamedKind::AnimatorController).
    TypeBuilder& Names(NamedKind kind) {
        FieldInfo& field = info_.fields.back();
        field.read = [read = std::move(field.read), kind](Component& c, const Json& json, FieldReader& reader) {
            read(c, json, reader);
            if (json.is_string() && !json.get_ref<const std::string&>().empty())
                reader.Name(kind, json.get<std::string>());
        };
        return *this;
    }

    template <class F> TypeBuilder& Method(std::string name, F method) {
        using A = typename detail::MemberArg<F>::type;
        MethodInfo m;
        m.name = std::move(name);
        m.arg = detail::ArgKindOf<A>();
        m.call = [method](Component& c, const MethodArg& arg) {
            if constexpr (std::is_void_v<A>)
                (static_cast<T&>(c).*method)();
            else
                (static_cast<T&>(c).*method)(detail::ArgFrom<A>(arg));
        };
        if constexpr (std::is_enum_v<A>) m.argEnum = typeid(A);
        if constexpr (detail::ArgKindOf<A>() == MethodArgKind::Object) {
            static_assert(std::is_pointer_v<A>, "an object argument is a pointer to a game object or a component");
            using P = std::remove_cv_t<std::remove_pointer_t<A>>;
            m.pickObject = [](GameObject& go) -> Object* {
                if constexpr (std::is_same_v<P, GameObject>)
                    return &go;
                else
                    return go.GetComponent<P>();
            };
        }
        info_.methods.push_back(std::move(m));
        return *this;
    }

    /// Inherits the fields and methods registered for base class B.
    template <class B> TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        info_.base = typeid(B);
        return *this;
    }

private:
    TypeInfo& info_;
};

namespace detail {
template <class T> struct Registrar {
    explicit Registrar(const char* name) {
        TypeInfo& info = Registry::Add(name, typeid(T));
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.create = [] { return std::unique_ptr<Component>(new T()); };
        TypeBuilder<T> builder(info);
        T::RegisterType(builder);
    }
};
} // namespace detail

} // namespace hp

/// In the class body: lets the registration see private fields.
#define HP_COMPONENT(T)                                                                                       \
public:                                                                                                       \
    static void RegisterType(::hp::TypeBuilder<T>& type);                                                     \
                                                                                                              \
private:

/// In the class's .cpp: the registration body, run once at start-up; `type` is the TypeBuilder.
#define HP_REGISTER(T)                                                                                        \
    static const ::hp::detail::Registrar<T> hpRegistrar_##T(#T);                                               \
    void T::RegisterType([[maybe_unused]] ::hp::TypeBuilder<T>& type)

namespace hp {
template <class T> T* FieldCodec<Ref<T>>::Pick(GameObject* object, const FieldReader& r, const std::string& path) {
    if (!object) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
        return object;
    } else {
        T* found = object->GetComponent<T>();
        if (!found) {
            const TypeInfo* type = Registry::Find(typeid(T));
            r.Fail("reference to \"" + path + "\", which has no " +
                   (type ? type->name + " component" : std::string("component of the referenced type")));
        }
        return found;
    }
}
} // namespace hp
