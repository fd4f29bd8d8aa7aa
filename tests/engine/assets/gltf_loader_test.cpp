/*
 * Builds small glTF files from arrays, saves them in three container forms and checks the mesh
 * that LoadGltf returns, or the error it logs. GltfBuilder turns the arrays into a JSON document
 * and a block of bytes, and the fixture's Write joins the two and saves them in a folder of the
 * test's own. The sound files check the change from glTF's right-handed frame to the engine's
 * left-handed one, where positions, normals and winding must all change together. The damaged ones
 * start from a valid triangle or from broken bytes and must give no mesh and a single error.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/gltf_loader.h"
#include "engine/core/log.h"

namespace engine {
namespace {

using json = nlohmann::json;

// Packs three bytes into 24 bits and writes them as four characters of six bits. Where the last
// group is short, the missing bytes count as zero and their characters become "=": the single byte
// 0x4D gives "TQ==". Empty input gives an empty string.
std::string Base64(const std::vector<uint8_t>& data) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < data.size(); i += 3) {
        uint32_t v = uint32_t(data[i]) << 16;
        if (i + 1 < data.size()) v |= uint32_t(data[i + 1]) << 8;
        if (i + 2 < data.size()) v |= data[i + 2];
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += i + 1 < data.size() ? abc[(v >> 6) & 63] : '=';
        out += i + 2 < data.size() ? abc[v & 63] : '=';
    }
    return out;
}

// Copies the value's memory as it stands, so T must be trivially copyable and without padding.
// glTF data is little-endian, so the host has to be as well.
template <class T>
void Put(std::vector<uint8_t>& bytes, const T& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

// Where the binary data goes: inside the JSON as base64, in a file beside it, or in one binary
// file together with the JSON.
enum class Container { DataUri, ExternalBin, Glb };

// A glTF file (right-handed, as exporters write it) built from plain arrays.
struct GltfBuilder {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;  // empty: left out
    std::vector<uint32_t> indices;
    // glTF's code for the index type: 5121 is one byte, 5123 two bytes and 5125 four.
    int indexComponent = 5123;
    glm::vec4 baseColor{1.0f};
    // Extra properties for the file's one node, such as its scale. It must stay a JSON object,
    // because Document adds the mesh to a copy of it.
    json node = json::object();

    // Appends positions, normals, indices and padding to bin, in that order, and returns the JSON
    // that describes them. The bin must be empty on entry, since the position view starts at
    // offset 0. The buffer is left without a "uri", which the caller adds where the container
    // needs one.
    json Document(std::vector<uint8_t>& bin) const {
        for (const glm::vec3& p : positions) Put(bin, p);
        const size_t normalOffset = bin.size();
        for (const glm::vec3& n : normals) Put(bin, n);
        const size_t indexOffset = bin.size();
        for (uint32_t i : indices) {
            // The casts drop high bits, so the indices must fit the chosen type. The cube's
            // highest is 23, which fits even one byte.
            if (indexComponent == 5121) Put(bin, static_cast<uint8_t>(i));
            else if (indexComponent == 5123) Put(bin, static_cast<uint16_t>(i));
            else Put(bin, i);
        }
        while (bin.size() % 4) bin.push_back(0);
        json attributes = {{"POSITION", 0}};
        json accessors = json::array();
        json views = json::array();
        // Three floats of four bytes make 12 bytes per vector.
        views.push_back({{"buffer", 0}, {"byteOffset", 0}, {"byteLength", positions.size() * 12}});
        accessors.push_back({{"bufferView", 0}, {"componentType", 5126}, {"type", "VEC3"},
                             {"count", positions.size()}});
        if (!normals.empty()) {
            views.push_back({{"buffer", 0}, {"byteOffset", normalOffset}, {"byteLength", normals.size() * 12}});
            accessors.push_back({{"bufferView", 1}, {"componentType", 5126}, {"type", "VEC3"},
                                 {"count", normals.size()}});
            attributes["NORMAL"] = 1;
        }
        const size_t indexSize = indexComponent == 5121 ? 1 : indexComponent == 5123 ? 2 : 4;
        views.push_back({{"buffer", 0}, {"byteOffset", indexOffset}, {"byteLength", indices.size() * indexSize}});
        // The index view is number 2 with normals and number 1 without, so it is taken from the
        // end of the list.
        accessors.push_back({{"bufferView", views.size() - 1}, {"componentType", indexComponent},
                             {"type", "SCALAR"}, {"count", indices.size()}});
        json n = node;
        n["mesh"] = 0;
        // The braces matter: a list made up of name and value pairs becomes an object, and one
        // more pair of braces makes that object the only item of an array, as "scenes" and
        // "meshes" need.
        return {{"asset", {{"version", "2.0"}}},
                {"scene", 0},
                {"scenes", {{{"nodes", {0}}}}},
                {"nodes", {n}},
                {"meshes", {{{"primitives", {{{"attributes", attributes},
                                              {"indices", accessors.size() - 1},
                                              {"material", 0}}}}}}},
                {"materials", {{{"pbrMetallicRoughness",
                                 {{"baseColorFactor", {baseColor.x, baseColor.y, baseColor.z, baseColor.w}}}}}}},
                {"accessors", accessors},
                {"bufferViews", views},
                {"buffers", {{{"byteLength", bin.size()}}}}};
    }
};

class GltfLoaderTest : public testing::Test {
public:
    void SetUp() override {
        // The test's name is part of the path, so tests run side by side do not share files.
        // Anything left by an earlier run is removed first.
        folder = std::filesystem::path(testing::TempDir()) /
                 ("vv_gltf_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        std::filesystem::path path = folder / name;
        // The temporary stream closes at the end of the statement, so the file is complete when
        // the path is returned. Binary mode keeps the bytes as they are.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Takes the name without an extension and returns the path of the file to load, not of the
    // separate data file.
    std::filesystem::path Write(const GltfBuilder& b, Container container, const std::string& name) {
        std::vector<uint8_t> bin;
        json doc = b.Document(bin);
        if (container == Container::DataUri) {
            doc["buffers"][0]["uri"] = "data:application/octet-stream;base64," + Base64(bin);
        } else if (container == Container::ExternalBin) {
            Write(name + " data.bin", std::string(bin.begin(), bin.end()));
            // The file's name has a real space and the URI spells it as %20, so the loader must
            // decode the URI before it opens the file.
            doc["buffers"][0]["uri"] = name + "%20data.bin";
        } else {
            // The JSON chunk has to fill whole groups of four bytes, and spaces do not change its
            // meaning. The binary part was already padded by Document.
            std::string text = doc.dump();
            while (text.size() % 4) text += ' ';
            std::vector<uint8_t> glb;
            Put(glb, uint32_t{0x46546C67});
            Put(glb, uint32_t{2});
            // The total counts the 12-byte header and an 8-byte header for each chunk: 400 bytes
            // of text and 80 of data give 12 + 8 + 400 + 8 + 80 = 508.
            Put(glb, uint32_t(12 + 8 + text.size() + 8 + bin.size()));
            Put(glb, uint32_t(text.size()));
            Put(glb, uint32_t{0x4E4F534A});
            glb.insert(glb.end(), text.begin(), text.end());
            Put(glb, uint32_t(bin.size()));
            Put(glb, uint32_t{0x004E4942});
            glb.insert(glb.end(), bin.begin(), bin.end());
            return Write(name + ".glb", std::string(glb.begin(), glb.end()));
        }
        return Write(name + ".gltf", doc.dump());
    }

    // Public, like the Write methods, because the damaged cases are lambdas that reach the fixture
    // from outside.
    std::filesystem::path folder;
};

GltfBuilder Triangle() {
    GltfBuilder b;
    // Counter-clockwise seen from +Z, glTF's viewer side.
    b.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    b.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    b.indices = {0, 1, 2};
    return b;
}

// A unit cube with one quad per face, wound counter-clockwise from outside in glTF's frame.
GltfBuilder Cube(int indexComponent, bool withNormals) {
    GltfBuilder b;
    b.indexComponent = indexComponent;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a) {
        for (float sign : {1.0f, -1.0f}) {
            glm::vec3 n = axes[a] * sign;
            // Only u takes the sign, which turns the cross product round with the face. For the
            // face at -X, u is (0, -1, 0) and v is (0, 0, 1), and their cross product is (-1, 0,
            // 0).
            glm::vec3 u = axes[(a + 1) % 3] * sign, v = axes[(a + 2) % 3];  // cross(u, v) == n
            // Taken before the corners are added, so the face's indices start at its own first
            // vertex.
            uint32_t base = static_cast<uint32_t>(b.positions.size());
            // The corners go round in order, which the index pattern below relies on to give both
            // triangles the same winding.
            for (auto [x, y] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
                b.positions.push_back(0.5f * (n + u * float(x) + v * float(y)));
                if (withNormals) b.normals.push_back(n);
            }
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) b.indices.push_back(base + i);
        }
    }
    return b;
}

TEST_F(GltfLoaderTest, TriangleComesInLeftHandedWithTransformAndColour) {
    GltfBuilder b = Triangle();
    b.baseColor = {1.0f, 0.5f, 0.25f, 0.8f};
    // The scale applies before the move, so the corner (1, 0, 0) lands at (2, 0, 2) and then at z
    // = -2 in the engine's frame.
    b.node = {{"translation", {0, 0, 2}}, {"scale", {2, 2, 2}}};
    LogCapture log;
    auto mesh = LoadGltf(Write(b, Container::DataUri, "triangle"));
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
    ASSERT_EQ(mesh->vertices.size(), 3u);
    ASSERT_EQ(mesh->indices.size(), 3u);
    // glTF's +Z (towards its viewer) is our -Z.
    EXPECT_EQ(mesh->boundsMin, glm::vec3(0, 0, -2));
    EXPECT_EQ(mesh->boundsMax, glm::vec3(2, 2, -2));
    // Corners are reached through the indices, so the test does not depend on the order in which
    // the loader stores vertices.
    const Vertex& a = mesh->vertices[mesh->indices[0]];
    const Vertex& v1 = mesh->vertices[mesh->indices[1]];
    const Vertex& v2 = mesh->vertices[mesh->indices[2]];
    EXPECT_EQ(a.normal, glm::vec3(0, 0, -1));
    // Still a front face for a viewer on the normal's side.
    EXPECT_GT(glm::dot(FaceNormal(a.position, v1.position, v2.position), a.normal), 0.0f);
    EXPECT_NEAR(a.color.x, 1.0f, 1e-4f);
    // glTF's factor is linear and the vertex colour is gamma-encoded, so 0.5 becomes about 0.73
    // and 0.25 about 0.53. Alpha is carried over as it is.
    EXPECT_NEAR(a.color.y, std::pow(0.5f, 1.0f / 2.2f), 1e-3f);
    EXPECT_NEAR(a.color.z, std::pow(0.25f, 1.0f / 2.2f), 1e-3f);
    EXPECT_NEAR(a.color.w, 0.8f, 1e-4f);
}

TEST_F(GltfLoaderTest, CubeLoadsFromEveryContainerAndIndexSize) {
    struct Case { Container container; int indexComponent; bool normals; glm::vec3 scale; };
    // Together the rows cover each container and each index size. Those without normals make the
    // loader supply its own.
    const Case cases[] = {
        {Container::DataUri, 5123, true, {1, 1, 1}},
        {Container::ExternalBin, 5121, false, {1, 1, 1}},
        {Container::Glb, 5125, true, {1, 1, 1}},
        {Container::Glb, 5123, false, {-1, 2, 1}},  // a mirroring node keeps faces outward
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        GltfBuilder b = Cube(c.indexComponent, c.normals);
        // The quaternion, in x, y, z, w order, is a turn of 45 degrees about Y: sin and cos of
        // 22.5 degrees. Such a turn leaves heights alone, so the top is at half the Y scale, or
        // 1.0 in the last case.
        b.node = {{"rotation", {0, 0.3826834f, 0, 0.9238795f}}, {"scale", {c.scale.x, c.scale.y, c.scale.z}}};
        LogCapture log;
        auto mesh = LoadGltf(Write(b, c.container, "cube" + std::to_string(n++)));
        ASSERT_TRUE(mesh);
        EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
        // Six faces of four corners each. Corners of neighbouring faces must not be merged, even
        // when the file has no normals.
        ASSERT_EQ(mesh->vertices.size(), 24u);
        ASSERT_EQ(mesh->indices.size(), 36u);
        EXPECT_NEAR(mesh->boundsMax.y, 0.5f * std::abs(c.scale.y), 1e-4f);
        for (size_t t = 0; t < mesh->indices.size(); t += 3) {
            const Vertex& a = mesh->vertices[mesh->indices[t]];
            const Vertex& b1 = mesh->vertices[mesh->indices[t + 1]];
            const Vertex& b2 = mesh->vertices[mesh->indices[t + 2]];
            // The cube is centred on the origin, so the way to a triangle's centre leads outward,
            // and a positive dot product means that the face or normal points out too.
            glm::vec3 centroid = (a.position + b1.position + b2.position) / 3.0f;
            EXPECT_GT(glm::dot(FaceNormal(a.position, b1.position, b2.position), centroid), 0.0f);
            EXPECT_GT(glm::dot(a.normal, centroid), 0.0f);
        }
    }
}

TEST_F(GltfLoaderTest, DamagedFilesLogOneErrorAndLoadNothing) {
    struct Case { std::string name; std::function<std::string(GltfLoaderTest&)> write; };
    // Makes a writer that builds a valid triangle file, applies one change and saves it. The data
    // is already encoded when the change runs, so a change to the bytes must set the "uri" again.
    auto withDoc = [](auto change) {
        return [change](GltfLoaderTest& t) {
            std::vector<uint8_t> bin;
            GltfBuilder b = Triangle();
            json doc = b.Document(bin);
            doc["buffers"][0]["uri"] = "data:application/octet-stream;base64," + Base64(bin);
            change(doc, bin);
            return t.Write("damaged.gltf", doc.dump()).string();
        };
    };
    // Most cases make one part of the file disagree with another: 300 positions need 3600 bytes
    // where their view has 36, and an offset of 1u << 30 lies far beyond the 80-byte buffer. A
    // node that is its own child would keep a plain recursive walk from ending.
    const Case cases[] = {
        {"truncated buffer", withDoc([](json& d, std::vector<uint8_t>& bin) {
             // Leaves 72 bytes while the document still declares 80.
             bin.resize(bin.size() - 8);
             d["buffers"][0]["uri"] = "data:application/octet-stream;base64," + Base64(bin);
         })},
        {"accessor past its view", withDoc([](json& d, auto&) { d["accessors"][0]["count"] = 300; })},
        {"view past its buffer", withDoc([](json& d, auto&) { d["bufferViews"][0]["byteOffset"] = 1u << 30; })},
        {"missing accessor", withDoc([](json& d, auto&) { d["meshes"][0]["primitives"][0]["indices"] = 99; })},
        {"index out of range", withDoc([](json& d, std::vector<uint8_t>& bin) {
             // The indices begin at byte 72, so byte 76 is the low byte of the third one. The
             // highest valid index is 2.
             bin[bin.size() - 4] = 7;  // the last of three u16 indices (padded to 8 bytes)
             d["buffers"][0]["uri"] = "data:application/octet-stream;base64," + Base64(bin);
         })},
        {"wrong value type", withDoc([](json& d, auto&) { d["accessors"][0]["count"] = "three"; })},
        {"node cycle", withDoc([](json& d, auto&) { d["nodes"][0]["children"] = {0}; })},
        {"bad base64", withDoc([](json& d, auto&) { d["buffers"][0]["uri"] = "data:application/octet-stream;base64,@@@"; })},
        {"missing buffer file", withDoc([](json& d, auto&) { d["buffers"][0]["uri"] = "nowhere.bin"; })},
        {"not json", [](GltfLoaderTest& t) { return t.Write("damaged.gltf", "{\"asset\": ").string(); }},
        {"truncated glb", [](GltfLoaderTest& t) {
             std::string bytes = "glTF";
             // The length is passed because the text contains zero bytes, which would otherwise
             // end it. The header claims 255 bytes in all and a chunk of 64, but the file has 22.
             bytes += std::string("\x02\0\0\0\xff\0\0\0\x40\0\0\0JSON{}", 18);
             return t.Write("damaged.glb", bytes).string();
         }},
        {"missing file", [](GltfLoaderTest& t) { return (t.folder / "absent.gltf").string(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.write(*this);
        // A fresh capture for each case, so the count below starts from zero.
        LogCapture log;
        EXPECT_FALSE(LoadGltf(path));
        // Counts lines of every level, so an extra warning fails the case as well.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.Lines()[0].text.find(path), std::string::npos) << log.Lines()[0].text;
    }
}

}  // namespace
}  // namespace engine
