#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/runtime_type.h"
#include "engine/core/value.h"

namespace engine {

class Component;
class DataAsset;
class LoadContext;
struct PersistentCall;
template <class... Args>
class Event;

// One designer-set field: how to read it from a data file into an instance.
struct FieldInfo {
    std::string name;
    // Returns false after logging through the context when the value is unusable.
    std::function<bool(void* instance, const nlohmann::json& value, LoadContext& ctx)> read;
};

// An event field that data files can bind persistent listeners to.
struct EventInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(void* instance, PersistentCall call)> bind;
};

// A registered type as data files see it: the object model's view of it (name, base, factory,
// methods, execution order) and the fields and events a file can set.
struct TypeInfo : RuntimeType {
    DataAsset* (*createAsset)() = nullptr;  // data assets only
    std::vector<FieldInfo> fields;
    std::vector<EventInfo> events;
    // Records only: a text in place of the record is read by this field (none when unnamed),
    // and `afterRead` checks a record once read, its error lines failing the read.
    FieldInfo textForm;
    std::function<void(void* instance, LoadContext& ctx)> afterRead;

    const FieldInfo* FindField(std::string_view n) const;
    const EventInfo* FindEvent(std::string_view n) const;
};

// Every type data files can name. Each engine module and the game list theirs in one
// registration function that the runner, the tests and the benchmarks call at start-up.
class TypeRegistry {
public:
    // The one registry of the process.
    static TypeRegistry& Instance();

    // Registers T under its data-file name. Registering a type again changes nothing, so
    // every world of a test run can ask for the same registrations.
    template <class T>
    const TypeInfo& Register(const char* name);
    // Names an enum's values for data files.
    template <class E>
    void Enum(std::vector<std::pair<std::string, E>> names);

    static const TypeInfo* Find(std::string_view name);
    static TypeInfo& Add(std::string name, const std::type_info& cppType);
    static const std::vector<std::unique_ptr<TypeInfo>>& All();
    // Applies the execution-order table from the project settings.
    static void SetExecutionOrder(std::string_view name, int order);

private:
    TypeRegistry() = default;
    std::vector<std::unique_ptr<TypeInfo>> types;
};

namespace detail {
template <class C, class R, class... A>
constexpr ArgKind MethodArgKind(R (C::*)(A...)) {
    if constexpr (sizeof...(A) == 0) return ArgKind::None;
    else {
        using First = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
        if constexpr (std::is_same_v<First, bool>) return ArgKind::Bool;
        else if constexpr (std::is_integral_v<First> || std::is_enum_v<First>) return ArgKind::Int;
        else if constexpr (std::is_floating_point_v<First>) return ArgKind::Float;
        else if constexpr (std::is_convertible_v<std::string, First>) return ArgKind::Text;
        else if constexpr (std::is_pointer_v<First> &&
                           std::is_base_of_v<Component, std::remove_pointer_t<First>>)
            return ArgKind::Component;
        else return ArgKind::Object;
    }
}

// Converts a call argument to the parameter type; mismatches fall back to a default value.
template <class P>
std::decay_t<P> ArgumentAs(const Value& v);

// Reads one field value from JSON; specialised in engine/reflect/field_io.h.
template <class F>
bool ReadField(F& out, const nlohmann::json& j, LoadContext& ctx);

void ReportFieldError(LoadContext& ctx, std::string_view field, std::string_view message);
// One error line when a type was first built under another name than the one it registers.
void CheckRegisteredName(const TypeInfo& info, const char* name);
}  // namespace detail

// Builds the description of one type; components, records and data assets all use it.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info(info) {}

    template <class F>
    TypeBuilder& Field(std::string name, F T::*member);
    template <class C, class R, class... A>
    TypeBuilder& Method(std::string name, R (C::*method)(A...));
    template <class... A>
    TypeBuilder& Event(std::string name, engine::Event<A...> T::*member);
    // Inherits the fields, methods and events of a registered base.
    template <class B>
    TypeBuilder& Base();
    TypeBuilder& ExecutionOrder(int order) {
        info.executionOrder = order;
        return *this;
    }
    // A record given as a text in a data file is read as this (already described) field.
    TypeBuilder& ReadTextAs(std::string_view field);
    // Checked each time a record is read from a data file; the error lines it logs through the
    // context make the read fail.
    TypeBuilder& AfterRead(void (*check)(T& record, LoadContext& ctx));
    TypeInfo& Info() { return info; }

private:
    TypeInfo& info;
};

// Registered description of T. Types with a static Describe(TypeBuilder<T>&) get it called once.
template <class T>
const TypeInfo& TypeOf();

}  // namespace engine

#include "engine/reflect/type_registry_impl.h"
