/*
 * Flattens a glTF 2.0 file, as JSON text or binary GLB, into a single MeshData with node
 * transforms baked into the vertices. Load splits the container, has LoadBuffers fill the
 * Document, then walks the nodes through AppendNode and AppendMesh to AppendPrimitive, which reads
 * vertices and indices through AccessorView. Buffers must be loaded before the walk, since the
 * views point straight into them. Problems found on the way are thrown, and LoadGltf turns them
 * into one log line and nullopt, so a half-built mesh does not get out.
 */
#include "engine/assets/gltf_loader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Thrown inside the loader only; LoadGltf turns it into the one error line.
struct GltfError {
    // Holds only the rest of the sentence; LoadGltf puts the file's path in front.
    std::string message;
};

// Being noreturn, it lets callers carry on after a check as if the condition held.
[[noreturn]] void Fail(std::string message) { throw GltfError{std::move(message)}; }

// No real asset comes close; damaged counts do, and an accessor without data asks for its
// count of zeros from a file of a few bytes.
constexpr uint64_t kMaxElements = 1u << 20;

// Finds the size by seeking to the end. An empty file succeeds with an empty vector; a stream that
// cannot tell its position fails.
bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0) return false;
    in.seekg(0);
    out.resize(static_cast<size_t>(size));
    return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

// Assembles the bytes lowest first, so the result depends neither on the host's byte order nor on
// alignment. The caller must have checked that four bytes are there.
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Takes both the standard and the URL-safe alphabet. Anything else, spaces and line breaks
// included, gives -1.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

// Each character adds six bits to acc, and a byte is taken off the top whenever eight are waiting.
// For "TW" the values 19 and 22 make 1238 in 12 bits; shifted right by 4 that is 77, 'M', with 4
// bits left over. Old bits above the waiting ones are cut off by the cast, and leftovers at the
// end are dropped.
std::vector<uint8_t> DecodeBase64(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        int v = Base64Value(c);
        if (v < 0) Fail("buffer data URI is not valid base64");
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    return out;
}

// "my%20mesh.bin" becomes "my mesh.bin". A '%' with fewer than two characters after it is kept as
// it is; if no hex number follows, stoi throws and LoadGltf reports it.
std::string PercentDecode(std::string_view uri) {
    std::string out;
    for (size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size()) {
            out.push_back(static_cast<char>(std::stoi(std::string(uri.substr(i + 1, 2)), nullptr,
                                                      16)));
            i += 2;
        } else {
            out.push_back(uri[i]);
        }
    }
    return out;
}

// Gives a shared null for an absent key or a non-object, so lookups can be nested without checking
// each level. An explicit null in the file looks the same as an absent key.
const json& Member(const json& object, const char* key) {
    static const json null;
    if (!object.is_object()) return null;
    auto it = object.find(key);
    return it == object.end() ? null : *it;
}

// The fallback covers only absent or null members; negative, fractional and non-numeric values
// fail. Callers pass UINT64_MAX as the fallback when they need to tell that the member is absent.
uint64_t GetIndex(const json& object, const char* key, uint64_t fallback, const char* what) {
    const json& v = Member(object, key);
    if (v.is_null()) return fallback;
    if (!v.is_number_unsigned()) Fail(std::string(what) + " has a bad '" + key + "'");
    return v.get<uint64_t>();
}

const json& Element(const json& root, const char* array, uint64_t index) {
    const json& list = Member(root, array);
    if (!list.is_array() || index >= list.size())
        Fail(std::string(array) + " " + std::to_string(index) + " does not exist");
    return list[static_cast<size_t>(index)];
}

// buffers[i] belongs to entry i of the JSON list. Once LoadBuffers is done the vectors must not
// change, because accessor views keep raw pointers into them.
struct Document {
    json root;
    std::vector<std::vector<uint8_t>> buffers;
};

// glbBinary is null for a text file. Only buffer 0 may go without a uri, and it then takes over
// the GLB's binary chunk by move.
void LoadBuffers(Document& doc, const std::filesystem::path& folder,
                 std::vector<uint8_t>* glbBinary) {
    const json& list = Member(doc.root, "buffers");
    if (list.is_null()) return;
    if (!list.is_array()) Fail("'buffers' is not a list");
    for (size_t i = 0; i < list.size(); ++i) {
        const json& buffer = list[i];
        const uint64_t length = GetIndex(buffer, "byteLength", UINT64_MAX, "a buffer");
        if (length == UINT64_MAX) Fail("buffer " + std::to_string(i) + " has no byteLength");
        const json& uri = Member(buffer, "uri");
        std::vector<uint8_t> data;
        if (uri.is_null()) {
            if (i != 0 || !glbBinary) Fail("buffer " + std::to_string(i) + " has no uri");
            data = std::move(*glbBinary);
        } else if (!uri.is_string()) {
            Fail("buffer " + std::to_string(i) + " has a bad uri");
        } else {
            const std::string& text = uri.get_ref<const std::string&>();
            if (text.rfind("data:", 0) == 0) {
                size_t comma = text.find(',');
                // Searching backwards from the comma finds the marker only in the URI's header,
                // not in the data after it.
                if (comma == std::string::npos || text.rfind(";base64", comma) == std::string::npos)
                    Fail("buffer " + std::to_string(i) + " data URI is not base64");
                data = DecodeBase64(std::string_view(text).substr(comma + 1));
            } else {
                // A buffer file is looked up from the folder of the glTF file, not from the
                // working directory.
                std::filesystem::path file = folder / PercentDecode(text);
                if (!ReadFile(file, data)) Fail("buffer file " + file.string() + " is missing");
            }
        }
        if (data.size() < length)
            Fail("buffer " + std::to_string(i) + " holds " + std::to_string(data.size()) +
                 " bytes, less than its byteLength " + std::to_string(length));
        // Can only shrink, given the check above. A 12-byte chunk padded around a byteLength of 10
        // loses its last 2 bytes, so later range checks work against the declared length.
        data.resize(static_cast<size_t>(length));
        doc.buffers.push_back(std::move(data));
    }
}

// Zero marks a type the loader does not read, matrices among them; Accessor turns it into an
// error.
int ComponentCount(const std::string& type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    return 0;
}

// Bytes per component for the codes that AccessorView::Component reads; zero means the code is
// unknown.
int ComponentSize(uint64_t componentType) {
    switch (componentType) {
        case 5120: case 5121: return 1;
        case 5122: case 5123: return 2;
        case 5125: case 5126: return 4;
        default: return 0;
    }
}

// A bounds-checked view of one accessor's elements.
struct AccessorView {
    // Borrowed from a buffer of the Document, which must outlive the view.
    const uint8_t* data = nullptr;  // null: the accessor has no buffer view and reads as zeros
    // Bytes from the start of one element to the next; more than the element's own size when
    // attributes are interleaved.
    size_t stride = 0;
    size_t count = 0;
    int components = 0;
    uint64_t componentType = 0;
    bool normalized = false;

    // Does no range check: Accessor has verified the whole span, and callers stay below count and
    // components. Values are copied out with memcpy because they may be unaligned. Normalized
    // signed types are clamped since -128 / 127 falls just below -1, and NaN or infinite floats
    // become 0 so they do not spread into the mesh.
    float Component(size_t element, int component) const {
        if (!data) return 0.0f;
        const uint8_t* p = data + element * stride +
                           static_cast<size_t>(component * ComponentSize(componentType));
        switch (componentType) {
            case 5126: { float f; std::memcpy(&f, p, 4); return std::isfinite(f) ? f : 0.0f; }
            case 5120: { int8_t v; std::memcpy(&v, p, 1);
                         return normalized ? std::max(v / 127.0f, -1.0f) : float(v); }
            case 5121: return normalized ? p[0] / 255.0f : float(p[0]);
            case 5122: { int16_t v; std::memcpy(&v, p, 2);
                         return normalized ? std::max(v / 32767.0f, -1.0f) : float(v); }
            case 5123: { uint16_t v; std::memcpy(&v, p, 2);
                         return normalized ? v / 65535.0f : float(v); }
            case 5125: { uint32_t v; std::memcpy(&v, p, 4);
                         // Divides in double, as a float cannot hold 4294967295 exactly.
                         return normalized ? float(v / 4294967295.0) : float(v); }
        }
        return 0.0f;
    }

    // Whatever is not one or two bytes wide is read as four. AppendPrimitive therefore refuses
    // signed and float types before calling this.
    uint32_t Index(size_t element) const {
        if (!data) return 0;
        const uint8_t* p = data + element * stride;
        if (componentType == 5121) return p[0];
        if (componentType == 5123) { uint16_t v; std::memcpy(&v, p, 2); return v; }
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
};

// Does all range checking for an accessor once, so that Component and Index can read without any.
// A view that comes back with data set covers count elements inside its buffer view.
AccessorView Accessor(const Document& doc, uint64_t index, const char* what) {
    const json& accessor = Element(doc.root, "accessors", index);
    const std::string name = std::string(what) + " accessor " + std::to_string(index);
    AccessorView view;
    view.componentType = GetIndex(accessor, "componentType", 0, name.c_str());
    const int componentSize = ComponentSize(view.componentType);
    const json& type = Member(accessor, "type");
    view.components = type.is_string() ? ComponentCount(type.get<std::string>()) : 0;
    if (componentSize == 0 || view.components == 0) Fail(name + " has an unknown type");
    const uint64_t count = GetIndex(accessor, "count", UINT64_MAX, name.c_str());
    // The cap also keeps the size arithmetic below far from overflowing: at most 2^20 elements of
    // 256 bytes each.
    if (count == UINT64_MAX || count > kMaxElements) Fail(name + " has a bad count");
    if (!Member(accessor, "sparse").is_null()) Fail(name + " is sparse, which is not supported");
    const json& normalized = Member(accessor, "normalized");
    view.normalized = normalized.is_boolean() && normalized.get<bool>();
    view.count = static_cast<size_t>(count);

    const uint64_t viewIndex = GetIndex(accessor, "bufferView", UINT64_MAX, name.c_str());
    // The count is kept while data stays null, so such an accessor reads as that many zeros.
    if (viewIndex == UINT64_MAX) return view;
    const json& bufferView = Element(doc.root, "bufferViews", viewIndex);
    const uint64_t bufferIndex = GetIndex(bufferView, "buffer", UINT64_MAX, "a buffer view");
    if (bufferIndex >= doc.buffers.size())
        Fail("buffer view " + std::to_string(viewIndex) + " names a missing buffer");
    const std::vector<uint8_t>& buffer = doc.buffers[static_cast<size_t>(bufferIndex)];
    const uint64_t viewOffset = GetIndex(bufferView, "byteOffset", 0, "a buffer view");
    const uint64_t viewLength = GetIndex(bufferView, "byteLength", UINT64_MAX, "a buffer view");
    // Compares against what is left after the offset, because adding offset and length could wrap
    // around. An absent byteLength arrives as UINT64_MAX and fails here.
    if (viewOffset > buffer.size() || viewLength > buffer.size() - viewOffset)
        Fail("buffer view " + std::to_string(viewIndex) + " runs past the end of its buffer");

    const uint64_t elementSize = static_cast<uint64_t>(componentSize) * view.components;
    // Without a byteStride the elements are tightly packed.
    const uint64_t stride = GetIndex(bufferView, "byteStride", elementSize, "a buffer view");
    if (stride < elementSize || stride > 256)
        Fail("buffer view " + std::to_string(viewIndex) + " has a bad byteStride");
    const uint64_t offset = GetIndex(accessor, "byteOffset", 0, name.c_str());
    // The last element needs only its own bytes, not a full stride: 3 elements of 12 bytes at
    // stride 32 take 2 * 32 + 12 = 76 bytes, not 96.
    if (count > 0 && (offset > viewLength ||
                      (count - 1) * stride + elementSize > viewLength - offset))
        Fail(name + " runs past the end of its buffer view");
    view.data = buffer.data() + viewOffset + offset;
    view.stride = static_cast<size_t>(stride);
    return view;
}

// A matrix takes precedence over translation, rotation and scale. Its 16 numbers are column by
// column in both glTF and glm, so they are copied straight across. An entry that is not a number
// throws a json exception, which LoadGltf catches.
glm::mat4 LocalMatrix(const json& node) {
    const json& matrix = Member(node, "matrix");
    if (matrix.is_array()) {
        if (matrix.size() != 16) Fail("a node matrix does not have 16 numbers");
        glm::mat4 m;
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = matrix[static_cast<size_t>(i)].get<float>();
        return m;
    }
    auto vec = [&](const char* key, int n, glm::vec4 fallback) {
        const json& v = Member(node, key);
        if (v.is_null()) return fallback;
        if (!v.is_array() || v.size() != static_cast<size_t>(n)) Fail(std::string("a node has a bad ") + key);
        glm::vec4 out(0.0f);
        for (int i = 0; i < n; ++i) out[i] = v[static_cast<size_t>(i)].get<float>();
        return out;
    };
    glm::vec4 t = vec("translation", 3, glm::vec4(0.0f));
    glm::vec4 r = vec("rotation", 4, glm::vec4(0, 0, 0, 1));
    glm::vec4 s = vec("scale", 3, glm::vec4(1.0f));
    // glTF stores the quaternion as x, y, z, w, but this constructor takes w first.
    glm::quat q(r.w, r.x, r.y, r.z);
    // An all-zero rotation is left alone; mat4_cast then gives the identity.
    if (glm::length(q) > 0.0f) q = glm::normalize(q);
    // Read from the right: scale first, then rotate, then translate.
    return glm::translate(glm::mat4(1.0f), glm::vec3(t)) * glm::mat4_cast(q) *
           glm::scale(glm::mat4(1.0f), glm::vec3(s));
}

// Clamping comes before the power, as a negative base would give NaN. A linear 0.5 becomes about
// 0.73; alpha is not a light level and is only clamped.
glm::vec4 ToDisplayColor(glm::vec4 linear) {
    for (int i = 0; i < 3; ++i) linear[i] = std::pow(std::clamp(linear[i], 0.0f, 1.0f), 1.0f / 2.2f);
    linear.w = std::clamp(linear.w, 0.0f, 1.0f);
    return linear;
}

// White stands for no material or no factor, so multiplying it into the vertex colours changes
// nothing. The result is still linear; ToDisplayColor converts and clamps it later.
glm::vec4 BaseColor(const Document& doc, const json& primitive) {
    const uint64_t material = GetIndex(primitive, "material", UINT64_MAX, "a primitive");
    if (material == UINT64_MAX) return glm::vec4(1.0f);
    const json& factor =
        Member(Member(Element(doc.root, "materials", material), "pbrMetallicRoughness"),
               "baseColorFactor");
    if (factor.is_null()) return glm::vec4(1.0f);
    if (!factor.is_array() || factor.size() != 4) Fail("material has a bad baseColorFactor");
    glm::vec4 c;
    for (int i = 0; i < 4; ++i) c[i] = factor[static_cast<size_t>(i)].get<float>();
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) || !std::isfinite(c.w))
        Fail("material has a bad baseColorFactor");
    return c;
}

// Builds the primitive as a part of its own, numbered from vertex 0, and joins it to out at the
// end. The skipped flag only serves Load's choice of message when no triangles come out.
void AppendPrimitive(const Document& doc, const json& primitive, const glm::mat4& world,
                     MeshData& out, bool& skipped) {
    const uint64_t mode = GetIndex(primitive, "mode", 4, "a primitive");
    const json& attributes = Member(primitive, "attributes");
    const uint64_t positionIndex = GetIndex(attributes, "POSITION", UINT64_MAX, "a primitive");
    if ((mode != 4 && mode != 5 && mode != 6) || positionIndex == UINT64_MAX) {
        skipped = true;  // points and lines have nothing to draw as a surface
        return;
    }
    const AccessorView positions = Accessor(doc, positionIndex, "POSITION");
    if (positions.components != 3) Fail("POSITION accessor is not VEC3");
    const size_t vertexCount = positions.count;
    // An absent attribute gives a view with count 0, which is what the tests on normals, uvs and
    // colors below look for. A present one must have an entry for each position, since the vertex
    // loop reads them all with the same index.
    auto optional = [&](const char* key, int minComponents, int maxComponents) {
        const uint64_t index = GetIndex(attributes, key, UINT64_MAX, "a primitive");
        if (index == UINT64_MAX) return AccessorView{};
        AccessorView view = Accessor(doc, index, key);
        if (view.count != vertexCount || view.components < minComponents ||
            view.components > maxComponents)
            Fail(std::string(key) + " accessor does not match POSITION");
        // Integer texture coordinates and colours are scaled even if the file lacks the flag, so a
        // colour byte of 255 reads as 1.0. NORMAL is left out: its vectors are brought to unit
        // length anyway.
        view.normalized = view.normalized || (view.componentType != 5126 && key[0] != 'N');
        return view;
    };
    const AccessorView normals = optional("NORMAL", 3, 3);
    const AccessorView uvs = optional("TEXCOORD_0", 2, 2);
    const AccessorView colors = optional("COLOR_0", 3, 4);
    const glm::vec4 baseColor = BaseColor(doc, primitive);

    MeshData part;
    part.vertices.resize(vertexCount);
    // The inverse transpose keeps normals perpendicular to their surface when a node scales its
    // axes unevenly.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
    for (size_t i = 0; i < vertexCount; ++i) {
        Vertex& v = part.vertices[i];
        glm::vec3 p(positions.Component(i, 0), positions.Component(i, 1), positions.Component(i, 2));
        p = glm::vec3(world * glm::vec4(p, 1.0f));
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            Fail("a node transform puts vertices out of range");
        // Z is negated only after the world transform, because node transforms are given in glTF's
        // axes.
        v.position = {p.x, p.y, -p.z};
        if (normals.count) {
            glm::vec3 n(normals.Component(i, 0), normals.Component(i, 1), normals.Component(i, 2));
            n = normalMatrix * n;
            float len = glm::length(n);
            // A node scaled to nothing has no normal matrix; its normals point up.
            n = len > 1e-12f && std::isfinite(len) ? n / len : glm::vec3(0, 1, 0);
            v.normal = {n.x, n.y, -n.z};
        }
        // Turns V over, so 0.25 becomes 0.75.
        if (uvs.count) v.uv = {uvs.Component(i, 0), 1.0f - uvs.Component(i, 1)};
        // Starting from white leaves alpha at 1 when the colours have three components.
        glm::vec4 color(1.0f);
        if (colors.count) {
            for (int c = 0; c < colors.components; ++c) color[c] = colors.Component(i, c);
        }
        // The product is taken while both colours are linear; converting them first would give a
        // different result.
        v.color = ToDisplayColor(color * baseColor);
    }

    std::vector<uint32_t> indices;
    const uint64_t indicesIndex = GetIndex(primitive, "indices", UINT64_MAX, "a primitive");
    if (indicesIndex != UINT64_MAX) {
        const AccessorView view = Accessor(doc, indicesIndex, "indices");
        if (view.components != 1 || view.componentType == 5126 || view.componentType == 5120 ||
            view.componentType == 5122)
            Fail("indices accessor is not unsigned SCALAR");
        indices.resize(view.count);
        for (size_t i = 0; i < view.count; ++i) {
            indices[i] = view.Index(i);
            // Checked here because the indices go on to ComputeNormals and into the merged mesh.
            if (indices[i] >= vertexCount)
                Fail("index " + std::to_string(indices[i]) + " is past the " +
                     std::to_string(vertexCount) + " vertices");
        }
    } else {
        // Without an index list the vertices are used in the order they are stored.
        indices.resize(vertexCount);
        for (size_t i = 0; i < vertexCount; ++i) indices[i] = static_cast<uint32_t>(i);
    }

    // Negating Z relabels the axes without mirroring the shape, so a face seen counter-clockwise
    // from outside stays so and the index order holds. A mirroring node transform does turn its
    // faces inside out (glTF then counts clockwise as front), so those get swapped.
    const bool swap = glm::determinant(glm::mat3(world)) < 0.0f;
    auto push = [&](uint32_t a, uint32_t b, uint32_t c) {
        part.indices.push_back(a);
        part.indices.push_back(swap ? c : b);
        part.indices.push_back(swap ? b : c);
    };
    if (mode == 4) {
        // Writing the bound as i + 2 < size avoids unsigned wrap-around on short lists; one or two
        // leftover indices are ignored.
        for (size_t i = 0; i + 2 < indices.size(); i += 3) push(indices[i], indices[i + 1], indices[i + 2]);
    } else if (mode == 5) {
        // Every second triangle of a strip runs the other way round, so its first two corners are
        // exchanged: 0, 1, 2, 3 gives (0, 1, 2) and (2, 1, 3).
        for (size_t i = 0; i + 2 < indices.size(); ++i) {
            if (i % 2 == 0) push(indices[i], indices[i + 1], indices[i + 2]);
            else push(indices[i + 1], indices[i], indices[i + 2]);
        }
    } else {
        // All triangles of a fan share the first corner: 0, 1, 2, 3 gives (0, 1, 2) and (0, 2, 3).
        for (size_t i = 1; i + 1 < indices.size(); ++i) push(indices[0], indices[i], indices[i + 1]);
    }
    // Needs the finished index list, and must run before the merge so that it works on this
    // primitive alone.
    if (!normals.count) part.ComputeNormals();

    // Taken before the insert: with 100 vertices already in out, the part's index 2 becomes 102.
    // The limit that follows applies to the whole merged mesh, not to one primitive.
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    if (out.vertices.size() + part.vertices.size() > kMaxElements) Fail("too many vertices");
    out.vertices.insert(out.vertices.end(), part.vertices.begin(), part.vertices.end());
    for (uint32_t index : part.indices) out.indices.push_back(base + index);
}

// A mesh used by several nodes is appended once for each of them, with that node's transform baked
// in.
void AppendMesh(const Document& doc, uint64_t meshIndex, const glm::mat4& world, MeshData& out,
                bool& skipped) {
    const json& primitives = Member(Element(doc.root, "meshes", meshIndex), "primitives");
    if (!primitives.is_array()) Fail("mesh " + std::to_string(meshIndex) + " has no primitives");
    for (const json& primitive : primitives) AppendPrimitive(doc, primitive, world, out, skipped);
}

// Goes depth first, handing each node's world matrix down to its children. Marks in visited are
// not taken back, so a node with two parents is refused just like a cycle; the depth limit bounds
// the recursion.
void AppendNode(const Document& doc, uint64_t nodeIndex, const glm::mat4& parent, int depth,
                std::vector<bool>& visited, MeshData& out, bool& skipped) {
    // Must come before visited is indexed: Element rejects numbers beyond the node list, and
    // visited has that list's length.
    const json& node = Element(doc.root, "nodes", nodeIndex);
    if (depth > 64 || visited[static_cast<size_t>(nodeIndex)])
        Fail("node " + std::to_string(nodeIndex) + " is reached twice (a cycle?)");
    visited[static_cast<size_t>(nodeIndex)] = true;
    const glm::mat4 world = parent * LocalMatrix(node);
    const uint64_t mesh = GetIndex(node, "mesh", UINT64_MAX, "a node");
    if (mesh != UINT64_MAX) AppendMesh(doc, mesh, world, out, skipped);
    const json& children = Member(node, "children");
    if (children.is_array()) {
        for (const json& child : children) {
            if (!child.is_number_unsigned()) Fail("a node has a bad child");
            AppendNode(doc, child.get<uint64_t>(), world, depth + 1, visited, out, skipped);
        }
    }
}

MeshData Load(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes)) Fail("cannot be read");

    Document doc;
    std::vector<uint8_t> binary;
    // The first bytes decide the format, not the file's extension.
    bool glb = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    if (glb) {
        // 20 bytes are the 12-byte file header plus the 8-byte header of the first chunk.
        if (bytes.size() < 20) Fail("GLB header is truncated");
        if (ReadU32(bytes.data() + 4) != 2) Fail("GLB is not version 2");
        // The smaller of the declared and the real size, so bytes after the declared end are
        // ignored and a cut-off file is not read past its end.
        const size_t total = std::min<size_t>(ReadU32(bytes.data() + 8), bytes.size());
        size_t at = 12;
        bool haveJson = false;
        while (at + 8 <= total) {
            const size_t length = ReadU32(bytes.data() + at);
            const uint32_t type = ReadU32(bytes.data() + at + 4);
            at += 8;
            if (length > total - at) Fail("GLB chunk runs past the end of the file");
            if (!haveJson) {
                if (type != 0x4E4F534Au) Fail("GLB does not start with a JSON chunk");
                doc.root = json::parse(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                       bytes.begin() + static_cast<std::ptrdiff_t>(at + length),
                                       nullptr, false);
                haveJson = true;
            } else if (type == 0x004E4942u && binary.empty()) {
                binary.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
            }
            // Chunks start on 4-byte boundaries, so a length of 13 advances by 16. This may pass
            // total after the last chunk, which just ends the loop.
            at += (length + 3) & ~size_t(3);
        }
        if (!haveJson) Fail("GLB has no JSON chunk");
    } else {
        doc.root = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    }
    if (doc.root.is_discarded() || !doc.root.is_object()) Fail("is not valid glTF JSON");
    const json& version = Member(Member(doc.root, "asset"), "version");
    // A prefix test, so "2.1" is accepted as well as "2.0".
    if (!version.is_string() || version.get<std::string>().rfind("2", 0) != 0)
        Fail("is not glTF 2.0");
    LoadBuffers(doc, path.parent_path(), glb ? &binary : nullptr);

    MeshData out;
    bool skipped = false;
    const json& nodes = Member(doc.root, "nodes");
    const size_t nodeCount = nodes.is_array() ? nodes.size() : 0;
    std::vector<bool> visited(nodeCount, false);
    const json& scenes = Member(doc.root, "scenes");
    // Only one scene is loaded, the one named by "scene" or else the first. Nodes outside it are
    // left out.
    if (scenes.is_array() && !scenes.empty()) {
        const json& scene = Element(doc.root, "scenes", GetIndex(doc.root, "scene", 0, "the file"));
        const json& roots = Member(scene, "nodes");
        if (roots.is_array()) {
            for (const json& root : roots) {
                if (!root.is_number_unsigned()) Fail("a scene has a bad node");
                AppendNode(doc, root.get<uint64_t>(), glm::mat4(1.0f), 0, visited, out, skipped);
            }
        }
    } else if (nodeCount > 0) {
        // With no scene, the roots are the nodes that no other node lists as a child. A bad child
        // number is passed over here and reported once AppendNode reaches it.
        std::vector<bool> isChild(nodeCount, false);
        for (const json& node : nodes) {
            const json& children = Member(node, "children");
            if (!children.is_array()) continue;
            for (const json& child : children)
                if (child.is_number_unsigned() && child.get<uint64_t>() < nodeCount)
                    isChild[static_cast<size_t>(child.get<uint64_t>())] = true;
        }
        for (size_t i = 0; i < nodeCount; ++i)
            if (!isChild[i]) AppendNode(doc, i, glm::mat4(1.0f), 0, visited, out, skipped);
    } else {
        // With no nodes either, each mesh is taken once, untransformed.
        const json& meshes = Member(doc.root, "meshes");
        for (size_t i = 0; meshes.is_array() && i < meshes.size(); ++i)
            AppendMesh(doc, i, glm::mat4(1.0f), out, skipped);
    }
    if (out.indices.empty()) Fail(skipped ? "has only point or line primitives" : "has no triangles");
    // Bounds are computed once, when all primitives have been merged.
    out.ComputeBounds();
    return out;
}

}  // namespace

// json::exception derives from std::exception, so its handler has to come first. The last one
// takes what the standard library throws, such as stoi on a bad percent escape.
std::optional<MeshData> LoadGltf(const std::filesystem::path& path) {
    try {
        return Load(path);
    } catch (const GltfError& error) {
        Log::Error("glTF " + path.string() + ": " + error.message);
    } catch (const json::exception& error) {
        Log::Error("glTF " + path.string() + ": unexpected value (" + error.what() + ")");
    } catch (const std::exception& error) {
        Log::Error("glTF " + path.string() + ": " + error.what());
    }
    return std::nullopt;
}

}  // namespace engine
