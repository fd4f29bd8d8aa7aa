/*
 * Builds the description of a C++ type the first time TypeOf asks for it. BuildType adds the entry
 * to the registry, sets its factory and passes a TypeBuilder to T::Describe, whose calls turn
 * member pointers into callbacks working on an untyped instance. Those callbacks lead into
 * ReadField when a file is loaded. The name is fixed at the first build, so Register has to come
 * before any other use of TypeOf for that type if its name is to count.
 */
#pragma once
// Template bodies of the type registry; included from type_registry.h.
#include <tuple>

#include "engine/core/event.h"
#include "engine/reflect/data_asset.h"
#include "engine/reflect/field_io.h"

namespace engine {

namespace detail {

// Matches the alternative held by the Value against the parameter type. bool is handled ahead of
// the integral branch, which would also take it; a non-zero int counts as true, but a float gives
// false.
template <class P>
std::decay_t<P> ArgumentAs(const Value& v) {
    using D = std::decay_t<P>;
    if constexpr (std::is_same_v<D, bool>) {
        if (auto* b = std::get_if<bool>(&v)) return *b;
        if (auto* i = std::get_if<int32_t>(&v)) return *i != 0;
        return false;
    } else if constexpr (std::is_enum_v<D>) {
        if (auto* i = std::get_if<int32_t>(&v)) return static_cast<D>(*i);
        return D{};
    } else if constexpr (std::is_integral_v<D>) {
        if (auto* i = std::get_if<int32_t>(&v)) return static_cast<D>(*i);
        // The cast drops the fraction, so 2.9 reaches an int parameter as 2.
        if (auto* f = std::get_if<float>(&v)) return static_cast<D>(*f);
        if (auto* b = std::get_if<bool>(&v)) return static_cast<D>(*b);
        return D{};
    } else if constexpr (std::is_floating_point_v<D>) {
        if (auto* f = std::get_if<float>(&v)) return static_cast<D>(*f);
        if (auto* i = std::get_if<int32_t>(&v)) return static_cast<D>(*i);
        return D{};
    } else if constexpr (std::is_convertible_v<std::string, D>) {
        if (auto* s = std::get_if<std::string>(&v)) return *s;
        return std::string();
    } else if constexpr (std::is_pointer_v<D> &&
                         std::is_base_of_v<Component, std::remove_pointer_t<D>>) {
        // A component of another class becomes null, so the called method has to expect a null
        // pointer.
        if (auto* c = std::get_if<Ref<Component>>(&v))
            return dynamic_cast<D>(c->Get());
        return nullptr;
    } else if constexpr (std::is_pointer_v<D> &&
                         std::is_same_v<std::remove_cv_t<std::remove_pointer_t<D>>, SceneObject>) {
        if (auto* o = std::get_if<Ref<SceneObject>>(&v)) return o->Get();
        return nullptr;
    } else {
        static_assert(sizeof(D) == 0, "unsupported argument type for a method called by name");
    }
}

// A type without a matching Describe still gets an entry, just without fields. A Describe
// inherited from a base that takes the base's TypeBuilder does not count for T.
template <class T>
concept Describable = requires(TypeBuilder<T>& b) { T::Describe(b); };

}  // namespace detail

template <class T>
template <class F>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string name, F T::*member) {
    FieldInfo f;
    f.name = name;
    // The instance must point at the T object itself: a cast from void* cannot adjust the address.
    f.read = [member](void* instance, const nlohmann::json& j, LoadContext& ctx) {
        return detail::ReadField(static_cast<T*>(instance)->*member, j, ctx);
    };
    info.fields.push_back(std::move(f));
    return *this;
}

template <class T>
template <class C, class R, class... A>
TypeBuilder<T>& TypeBuilder<T>::Method(std::string name, R (C::*method)(A...)) {
    static_assert(sizeof...(A) <= 1, "methods called by name take at most one argument");
    MethodInfo m;
    m.name = std::move(name);
    m.arg = detail::MethodArgKind(method);
    // Looks for C in the target on each call, so the method may come from a base of T. A target
    // that is not a C is skipped silently.
    m.call = [method](Component& target, const Value& argument) {
        auto* self = dynamic_cast<C*>(&target);
        if (!self) return;
        if constexpr (sizeof...(A) == 0) {
            (void)argument;
            (self->*method)();
        } else {
            (self->*method)(detail::ArgumentAs<A...>(argument));
        }
    };
    info.methods.push_back(std::move(m));
    return *this;
}

template <class T>
template <class... A>
TypeBuilder<T>& TypeBuilder<T>::Event(std::string name, engine::Event<A...> T::*member) {
    EventInfo e;
    e.name = name;
    e.arg = detail::EventArgKind<engine::Event<A...>>::value;
    e.bind = [member](void* instance, PersistentCall call) {
        (static_cast<T*>(instance)->*member).AddPersistentListener(std::move(call));
    };
    info.events.push_back(e);
    // Bindings are read like fields: a list of {target, method, arg}.
    FieldInfo f;
    // The event is entered in both lists: `events` for binding from code, `fields` for reading
    // from JSON. The name was copied above and may be moved only here, at its last use.
    f.name = std::move(name);
    f.read = [member](void* instance, const nlohmann::json& j, LoadContext& ctx) {
        return detail::ReadField(static_cast<T*>(instance)->*member, j, ctx);
    };
    info.fields.push_back(std::move(f));
    return *this;
}

template <class T>
TypeBuilder<T>& TypeBuilder<T>::ReadTextAs(std::string_view field) {
    // Takes a copy of the field as it is now, so the field must be described before this call. An
    // unknown name leaves the text form unset.
    if (const FieldInfo* f = info.FindField(field)) info.textForm = *f;
    return *this;
}

template <class T>
TypeBuilder<T>& TypeBuilder<T>::AfterRead(void (*check)(T& record, LoadContext& ctx)) {
    info.afterRead = [check](void* instance, LoadContext& ctx) {
        check(*static_cast<T*>(instance), ctx);
    };
    return *this;
}

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
    static_assert(std::is_base_of_v<B, T>);
    // Builds the base's entry now if nothing has asked for it before. Its fields, methods and
    // events are copied, but not its text form or its after-read check.
    const TypeInfo& base = TypeOf<B>();
    info.base = &base;
    for (const auto& f : base.fields) {
        FieldInfo copy = f;
        // Offsets differ with multiple inheritance; convert through the static types.
        copy.read = [read = f.read](void* instance, const nlohmann::json& j, LoadContext& ctx) {
            // Say B lies 16 bytes into T: the inner cast restores the T pointer and the outer one
            // adds the 16. Without them the base's reader would write into the wrong part of the
            // object.
            return read(static_cast<B*>(static_cast<T*>(instance)), j, ctx);
        };
        info.fields.push_back(std::move(copy));
    }
    // Copied unchanged, since each call starts from a Component and finds its class by
    // dynamic_cast.
    for (const auto& m : base.methods) info.methods.push_back(m);
    for (const auto& e : base.events) {
        EventInfo copy = e;
        copy.bind = [bind = e.bind](void* instance, PersistentCall call) {
            bind(static_cast<B*>(static_cast<T*>(instance)), std::move(call));
        };
        info.events.push_back(std::move(copy));
    }
    // Zero counts as not set, so an order given before Base is kept unless it is 0. One given
    // after Base overrides the inherited order.
    if (info.executionOrder == 0) info.executionOrder = base.executionOrder;
    return *this;
}

namespace detail {
template <class T>
TypeInfo& BuildType(std::string name) {
    TypeInfo& info = TypeRegistry::Add(std::move(name), typeid(T));
    if constexpr (std::is_base_of_v<Component, T>) registeredType<T> = &info;
    // An abstract component, or one without a default constructor, can be described but gets no
    // factory here.
    if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> &&
                  std::is_default_constructible_v<T>) {
        info.create = []() -> Component* { return new T(); };
    }
    if constexpr (std::is_base_of_v<DataAsset, T> && !std::is_abstract_v<T>) {
        info.createAsset = []() -> DataAsset* { return new T(); };
    }
    if constexpr (Describable<T>) {
        TypeBuilder<T> builder(info);
        T::Describe(builder);
    }
    return info;
}

template <class T>
struct TypeNameOverride {
    // Stays null for a type that was not registered by name; TypeOf then falls back to the
    // demangled C++ name.
    static inline const char* name = nullptr;
};
}  // namespace detail

template <class T>
const TypeInfo& TypeOf() {
    // The static makes the build run once per type. Describe must not ask for TypeOf of its own
    // type, as that would re-enter this initialisation. Field readers call TypeOf only when they
    // run, so a record may hold a list of its own type.
    static const TypeInfo& info = detail::BuildType<T>(
        detail::TypeNameOverride<T>::name ? std::string(detail::TypeNameOverride<T>::name)
                                          : DemangledName(typeid(T)));
    return info;
}

template <class T>
const TypeInfo& TypeRegistry::Register(const char* name) {
    // Named before the first build; a type already built (as another's base) keeps its record.
    if (!detail::TypeNameOverride<T>::name) detail::TypeNameOverride<T>::name = name;
    const TypeInfo& info = TypeOf<T>();
    detail::CheckRegisteredName(info, name);
    return info;
}

template <class E>
void TypeRegistry::Enum(std::vector<std::pair<std::string, E>> names) {
    RegisterEnum<E>(std::move(names));
}

}  // namespace engine
