#pragma once
#include <string>

namespace engine {

struct TypeInfo;
template <class T>
class TypeBuilder;

// A shared, read-only piece of data loaded from a JSON file (resource kinds, sound clips,
// upgrades...). Two loads of one path give the same object.
class DataAsset {
public:
    virtual ~DataAsset() = default;
    std::string path;  // relative to the assets folder
    const TypeInfo* type = nullptr;
    // Called once after the fields are read.
    virtual void OnLoaded() {}
};

}  // namespace engine
