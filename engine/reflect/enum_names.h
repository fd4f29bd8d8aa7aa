#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Names of an enum's values for data files: RegisterEnum<Kind>({{"A", Kind::A}, ...}).
template <class E>
struct EnumNames {
    static std::vector<std::pair<std::string, E>>& Table() {
        static std::vector<std::pair<std::string, E>> table;
        return table;
    }
    static bool Find(std::string_view name, E& out) {
        for (const auto& [n, v] : Table())
            if (n == name) {
                out = v;
                return true;
            }
        return false;
    }
    static std::string_view Name(E value) {
        for (const auto& [n, v] : Table())
            if (v == value) return n;
        return {};
    }
};

template <class E>
bool RegisterEnum(std::vector<std::pair<std::string, E>> values) {
    EnumNames<E>::Table() = std::move(values);
    return true;
}

// Marks an enum as a set of bit flags: data files may give a list of names.
template <class E>
struct IsFlagsEnum : std::false_type {};

}  // namespace engine
