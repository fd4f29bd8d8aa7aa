#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;
class Component;
class AssetSource;
struct TypeInfo;

// What a data file loader knows while reading values: where it is (for error lines), how to
// reach assets, and the references to resolve once every object of the file exists.
class LoadContext {
public:
    std::string file;
    std::string objectPath;
    std::string componentType;
    std::string field;
    AssetSource* assets = nullptr;  // where data assets and templates named by path load from
    int errors = 0;

    // One error line: "<file>: <object path> (<Type>.<field>): <message>".
    void Error(std::string_view message);
    void Defer(std::function<void()> fixup) { fixups.push_back(std::move(fixup)); }
    void RunFixups();

    // "#id", "#id/Child/Path" or "#id:Type". Object and component lookups for the fix-ups.
    std::function<SceneObject*(std::string_view ref)> findObject;
    SceneObject* ResolveObject(std::string_view ref);
    // The component named by "#id:Type", or the first on the object that `accepts`.
    Component* ResolveComponent(std::string_view ref,
                                const std::function<bool(Component*)>& accepts,
                                std::string_view wantedName);

private:
    std::vector<std::function<void()>> fixups;
};

}  // namespace engine
