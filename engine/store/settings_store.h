#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Hash and equality that accept std::string_view, so lookups by view never build a std::string.
struct StoreKeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept {
        return std::hash<std::string_view>{}(key);
    }
};

// All game progress: a flat map of case-sensitive keys to int32 or text values, kept in SQLite.
// Reads and writes work on memory; Flush commits every change since the last flush in one
// transaction, so after Flush returns true the values survive a kill at any instant.
// Main thread only.
class SettingsStore {
public:
    // Opens or creates the store file, creating missing parent folders. A damaged file is moved
    // aside (never deleted) and the store starts empty. Returns null with a reason when the file
    // is held by another running game or cannot be opened at all; never throws.
    static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& path,
                                               std::string* error = nullptr);
    // A store that keeps nothing between runs.
    static std::unique_ptr<SettingsStore> InMemory();
    // Reads the store file through a read-only connection of its own, as another process would
    // (the file stays untouched and the open store keeps its lock): true when it passes its
    // integrity check and every row of the settings table reads; `rows` gets their number.
    static bool CheckFile(const std::filesystem::path& path, std::string* error = nullptr,
                          size_t* rows = nullptr);
    // $XDG_DATA_HOME/vacuum-valley/settings.db, else ~/.local/share/vacuum-valley/settings.db.
    static std::filesystem::path DefaultPath();

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // A missing key, or one holding the other type, gives the caller's default.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;
    void SetInt(std::string_view key, int32_t value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Commits every pending write and delete in one transaction. On failure logs one error,
    // keeps the pending changes for the next try and returns false.
    bool Flush();
    bool HasPendingChanges() const;
    // Empty for an in-memory store.
    const std::filesystem::path& Path() const { return path; }

private:
    enum class Kind : uint8_t { Int, Text, Unreadable };
    struct Value {
        Kind kind = Kind::Int;
        int32_t intValue = 0;
        std::string text;
    };
    using ValueMap = std::unordered_map<std::string, Value, StoreKeyHash, std::equal_to<>>;
    using KeySet = std::unordered_set<std::string, StoreKeyHash, std::equal_to<>>;

    SettingsStore() = default;
    void MarkDirty(std::string_view key);
    bool CommitPending();
    // Both return an SQLite result code.
    int PrepareStatements(std::string* error);
    int LoadRows(std::string* error);
    void CloseDatabase();

    std::filesystem::path path;
    ValueMap values;
    KeySet dirtyKeys;       // written or deleted since the last flush
    bool clearAll = false;  // DeleteAll since the last flush: empty the table first

    sqlite3* db = nullptr;
    sqlite3_stmt* upsertStatement = nullptr;
    sqlite3_stmt* deleteStatement = nullptr;
    sqlite3_stmt* deleteAllStatement = nullptr;
    int lockFd = -1;
};

// Process-wide store for game code. Until a file store is installed, an in-memory one stands in,
// so code and tests without a store still work.
class Store {
public:
    static SettingsStore& Instance();
    // Replaces the current store; the old one flushes as it goes. Null returns to in-memory.
    static void Install(std::unique_ptr<SettingsStore> store);
    // Hands back the installed store (null if none) and returns to the in-memory stand-in.
    static std::unique_ptr<SettingsStore> Release();

    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0) {
        return Instance().GetInt(key, defaultValue);
    }
    static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
        return Instance().GetString(key, defaultValue);
    }
    static bool HasKey(std::string_view key) { return Instance().HasKey(key); }
    static void SetInt(std::string_view key, int32_t value) { Instance().SetInt(key, value); }
    static void SetString(std::string_view key, std::string_view value) {
        Instance().SetString(key, value);
    }
    static void DeleteKey(std::string_view key) { Instance().DeleteKey(key); }
    static void DeleteAll() { Instance().DeleteAll(); }
    static bool Flush() { return Instance().Flush(); }
};

}  // namespace engine
