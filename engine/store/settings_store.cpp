#include "engine/store/settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// How long a flush waits for a foreign reader/writer (a debugging tool, say) before giving up.
// The game itself never contends for the file: it holds the lock file.
constexpr int BusyTimeoutMs = 200;

// Sidecar files SQLite keeps beside the database; they travel with it when it is moved aside,
// so a stale journal is never replayed into the fresh store.
constexpr const char* SidecarSuffixes[] = {"-wal", "-shm", "-journal"};

// Damaged makes Open move the file aside and try once more; Failed leaves the file where it is and
// ends the open.
enum class OpenOutcome { Ok, Damaged, Failed };

// Extended SQLite codes carry the primary code in their low byte, so the mask handles both forms:
// SQLITE_CORRUPT_INDEX is 779, and 779 & 0xff is 11, SQLITE_CORRUPT. A busy or I/O error counts as
// Failed, because the file itself may be fine.
OpenOutcome Classify(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? OpenOutcome::Damaged
                                                                 : OpenOutcome::Failed;
}

// Appends to the full name without a separator and keeps the extension: "settings.db" with "-wal"
// gives "settings.db-wal", the name SQLite uses.
fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    fs::path out = path;
    out += std::string(suffix);
    return out;
}

// Looks at the link itself rather than its target, so a dangling symlink still counts as a taken
// name.
bool PathExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Holds an exclusive advisory lock on "<path>.lock" so a second running game cannot touch the
// store, not even to move a damaged file aside. Returns the descriptor or -1.
int AcquireLock(const fs::path& lockPath, std::string& reason) {
    int fd = -1;
    do {
        // flock needs no write access, so a lock file made by another user still works.
        fd = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        reason = "cannot open lock file " + lockPath.string() + ": " + std::strerror(errno);
        return -1;
    }
    int rc = 0;
    do {
        // LOCK_NB fails at once instead of waiting for the other game to exit. The lock lives as
        // long as this open descriptor, so the store keeps it until its destructor.
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved first, since close may overwrite errno.
        const int err = errno;
        ::close(fd);
        reason = err == EWOULDBLOCK
                     ? "it is in use by another running game (lock " + lockPath.string() + ")"
                     : "cannot lock " + lockPath.string() + ": " + std::strerror(err);
        return -1;
    }
    return fd;
}

// The first free "<path>.damaged-<n>", so earlier aside files are kept.
fs::path AsidePath(const fs::path& path) {
    for (int n = 1; n < 100000; ++n) {
        fs::path candidate = WithSuffix(path, ".damaged-" + std::to_string(n));
        bool taken = PathExists(candidate);
        // A leftover sidecar also makes the number taken; otherwise the move could overwrite it or
        // pair it with the wrong database. If only "settings.db.damaged-1-wal" exists, the result
        // ends in "damaged-2".
        for (const char* suffix : SidecarSuffixes)
            taken = taken || PathExists(WithSuffix(candidate, suffix));
        if (!taken) return candidate;
    }
    // An empty path means every number is taken; Open checks for it before moving anything.
    return {};
}

// Needs the database closed, so that SQLite no longer works on the files being renamed. The new
// names lie in the same folder, so these are plain renames without copying.
bool MoveAside(const fs::path& path, const fs::path& aside, std::string& reason) {
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        reason = "cannot move it to " + aside.string() + ": " + ec.message();
        return false;
    }
    for (const char* suffix : SidecarSuffixes) {
        const fs::path from = WithSuffix(path, suffix);
        // Which sidecars exist depends on the journal mode and on how the last run ended, so a
        // missing one is no error.
        if (!PathExists(from)) continue;
        fs::rename(from, WithSuffix(aside, suffix), ec);
        if (ec) {
            reason = "cannot move " + from.string() + " aside: " + ec.message();
            return false;
        }
    }
    return true;
}

// The size is asked for after the blob call, because fetching the value may convert it and change
// its length. An integer column comes back as its decimal text, which is why Open can compare a
// count with "1". Copying by length keeps embedded zero bytes, and NULL becomes an empty string.
std::string ColumnBytes(sqlite3_stmt* statement, int column) {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return data ? std::string(data, static_cast<size_t>(size)) : std::string();
}

// Runs a query and keeps the first column of its first row; returns SQLITE_ROW on success.
int QueryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    // Without a row `out` keeps its old content and the code is SQLITE_DONE or an error; callers
    // treat both as failure.
    if (rc == SQLITE_ROW) out = ColumnBytes(statement, 0);
    sqlite3_finalize(statement);
    return rc;
}

const char* TypeName(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "integer";
        case SQLITE_FLOAT:
            return "real";
        case SQLITE_TEXT:
            return "text";
        case SQLITE_BLOB:
            return "blob";
        default:
            return "null";
    }
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::Open(const fs::path& path, std::string* error) {
    // Every failing exit goes through here, so the log and the caller get the same text. Logging
    // comes first because the message is then moved away.
    auto fail = [&](std::string message) -> std::unique_ptr<SettingsStore> {
        Log::Error(message);
        if (error) *error = std::move(message);
        return nullptr;
    };
    const std::string shown = path.string();
    if (path.empty()) return fail("Cannot open settings store: the path is empty");

    std::error_code ec;
    // A bare file name has no parent, and asking for an empty folder would be an error.
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec)
            return fail("Cannot open settings store " + shown + ": cannot create folder " +
                        path.parent_path().string() + ": " + ec.message());
    }

    std::string reason;
    const int lockFd = AcquireLock(WithSuffix(path, ".lock"), reason);
    if (lockFd < 0) return fail("Cannot open settings store " + shown + ": " + reason);

    // The constructor is private, so std::make_unique cannot reach it. Once lockFd is stored
    // below, each early return releases the lock through the destructor.
    std::unique_ptr<SettingsStore> store(new SettingsStore());
    store->path = path;
    store->lockFd = lockFd;

    // Runs once, or twice after a damaged file was moved aside. It therefore starts by dropping
    // the handle, the statements and any rows that the previous try loaded before it met the
    // damage.
    auto attempt = [&](std::string& why) -> OpenOutcome {
        store->CloseDatabase();
        store->values.clear();
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        int rc = sqlite3_open_v2(path.c_str(), &store->db, flags, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite normally hands out a handle even when opening fails, and that handle has the
            // detailed message. It stays in store->db, so CloseDatabase still frees it.
            why = store->db ? sqlite3_errmsg(store->db) : sqlite3_errstr(rc);
            return Classify(rc);
        }
        sqlite3* db = store->db;
        // SQLite quietly falls back to reading only; every flush would then fail.
        if (sqlite3_db_readonly(db, "main") == 1) {
            why = "the file is read-only";
            return OpenOutcome::Failed;
        }
        // From here on, result codes can carry extra bits, so comparisons with a primary code need
        // the 0xff mask.
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, BusyTimeoutMs);
        auto sqlFailure = [&](int code) {
            why = sqlite3_errmsg(db);
            return Classify(code);
        };

        // Everything up to the journal switch only reads, so a file that turns out not to be
        // ours is moved aside exactly as it was found.
        std::string answer;
        rc = QueryText(db, "PRAGMA integrity_check", answer);
        if (rc != SQLITE_ROW) return sqlFailure(rc);
        // A sound file answers with the single row "ok"; otherwise the first reported problem
        // becomes the reason.
        if (answer != "ok") {
            why = "integrity check: " + answer;
            return OpenOutcome::Damaged;
        }
        rc = QueryText(
            db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'settings'",
            answer);
        if (rc != SQLITE_ROW) return sqlFailure(rc);
        const bool hasTable = answer == "1";
        if (hasTable) {
            // A "settings" table of another shape means this is not our file.
            rc = store->PrepareStatements(&why);
            // Preparing against a table that lacks a column, or whose key is not unique, gives
            // SQLITE_ERROR. Classify would call that Failed, so it is turned into Damaged here;
            // other codes keep their usual meaning.
            if (rc != SQLITE_OK)
                return (rc & 0xff) == SQLITE_ERROR ? OpenOutcome::Damaged : Classify(rc);
            rc = store->LoadRows(&why);
            if (rc != SQLITE_OK) return Classify(rc);
        } else {
            // A new or empty file has nothing in sqlite_master and may be filled. One that holds
            // other objects belongs to something else and is moved aside rather than written to.
            rc = QueryText(db, "SELECT count(*) FROM sqlite_master", answer);
            if (rc != SQLITE_ROW) return sqlFailure(rc);
            if (answer != "0") {
                why = "not a settings store: it holds other tables";
                return OpenOutcome::Damaged;
            }
        }

        // WAL with full syncs: a commit is on disk when it returns, and a kill mid-commit leaves
        // the previous state.
        rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                          nullptr);
        if (rc != SQLITE_OK) return sqlFailure(rc);
        if (!hasTable) {
            rc = sqlite3_exec(db,
                              "CREATE TABLE settings "
                              "(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT)",
                              nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return sqlFailure(rc);
            // Preparing resolves table names, so on a fresh file it has to wait until the table
            // exists.
            rc = store->PrepareStatements(&why);
            if (rc != SQLITE_OK) return Classify(rc);
        }
        return OpenOutcome::Ok;
    };

    OpenOutcome outcome = attempt(reason);
    if (outcome == OpenOutcome::Damaged) {
        // Closed before the rename, so that the retry opens whatever is then at the path and not
        // the moved file.
        store->CloseDatabase();
        const fs::path aside = AsidePath(path);
        std::string moveReason;
        if (aside.empty() || !MoveAside(path, aside, moveReason)) {
            if (aside.empty()) moveReason = "there is no free name to move it aside";
            return fail("Settings store " + shown + " is damaged (" + reason + ") but " +
                        moveReason);
        }
        Log::Error("Settings store " + shown + " is damaged (" + reason + "); moved it to " +
                   aside.string() + " and starting with an empty store");
        // The path is free now, so SQLite creates a new file. There is no third try: a second
        // Damaged ends in the failure branch below.
        outcome = attempt(reason);
    }
    if (outcome != OpenOutcome::Ok) {
        store.reset();  // closes the database and releases the lock
        return fail("Cannot open settings store " + shown + ": " + reason);
    }
    return store;
}

bool SettingsStore::CheckFile(const fs::path& path, std::string* error, size_t* rows) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    std::error_code ec;
    // Refuses folders and missing files up front with a clear message; the read-only open would
    // not create a file either.
    if (!fs::is_regular_file(path, ec)) return fail("no store file at " + path.string());
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // Closes the connection on every return path, and closing null does nothing. The messages
    // passed to `fail` are copied into strings before this destructor runs.
    struct Closer {
        sqlite3*& db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};
    if (rc != SQLITE_OK) return fail(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    std::string answer;
    rc = QueryText(db, "PRAGMA integrity_check", answer);
    if (rc != SQLITE_ROW) return fail(sqlite3_errmsg(db));
    if (answer != "ok") return fail("integrity check: " + answer);
    sqlite3_stmt* select = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT key, ival, sval FROM settings", -1, &select, nullptr);
    if (rc != SQLITE_OK) return fail(std::string("not a settings store: ") + sqlite3_errmsg(db));
    size_t count = 0;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) ++count;
    // Finalized before any return, since sqlite3_close refuses to close a connection that still
    // has an open statement.
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) return fail(sqlite3_errmsg(db));
    // Written on success only; after a failure the caller's count is unchanged.
    if (rows) *rows = count;
    return true;
}

// With a null db and no lock, Flush just forgets the pending marks and reports success.
std::unique_ptr<SettingsStore> SettingsStore::InMemory() {
    return std::unique_ptr<SettingsStore>(new SettingsStore());
}

// Tries XDG_DATA_HOME, then HOME, then the user database, skipping unset or empty values. With
// XDG_DATA_HOME "data" and HOME "/home/player" the base is "/home/player/.local/share". If none of
// them helps, the result is relative to the working folder.
fs::path SettingsStore::DefaultPath() {
    fs::path base;
    // Relative XDG paths are invalid by the XDG rules and are ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir)
        base = fs::path(user->pw_dir) / ".local" / "share";
    return base / "vacuum-valley" / "settings.db";
}

// The lock goes last: released any earlier, another game could open the file while this one is
// still writing or closing it.
SettingsStore::~SettingsStore() {
    if (db && HasPendingChanges()) Flush();
    CloseDatabase();
    if (lockFd >= 0) ::close(lockFd);
}

int32_t SettingsStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const auto it = values.find(key);
    // An Unreadable entry matches neither getter's kind, so it too yields the default.
    return it != values.end() && it->second.kind == Kind::Int ? it->second.intValue : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = values.find(key);
    if (it != values.end() && it->second.kind == Kind::Text) return it->second.text;
    return std::string(defaultValue);
}

// True for a key of any kind, so a key may exist while the getter of the other type returns its
// default.
bool SettingsStore::HasKey(std::string_view key) const {
    return values.find(key) != values.end();
}

void SettingsStore::SetInt(std::string_view key, int32_t value) {
    auto it = values.find(key);
    if (it == values.end()) {
        values.emplace(std::string(key), Value{Kind::Int, value, {}});
    } else {
        Value& slot = it->second;
        // Debounced savers rewrite unchanged values often; a clean key already matches the file.
        if (slot.kind == Kind::Int && slot.intValue == value) return;
        // Also reached when the entry held text or was Unreadable. The unused field is reset so
        // that `kind` and the payload agree.
        slot.kind = Kind::Int;
        slot.intValue = value;
        slot.text.clear();
    }
    // Only the key is recorded. The flush reads the value then current, so ten writes to one key
    // between flushes cost one upsert.
    MarkDirty(key);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    auto it = values.find(key);
    if (it == values.end()) {
        values.emplace(std::string(key), Value{Kind::Text, 0, std::string(value)});
    } else {
        Value& slot = it->second;
        if (slot.kind == Kind::Text && slot.text == value) return;
        slot.kind = Kind::Text;
        slot.intValue = 0;
        slot.text.assign(value);
    }
    MarkDirty(key);
}

void SettingsStore::DeleteKey(std::string_view key) {
    const auto it = values.find(key);
    if (it == values.end()) return;  // a key missing from memory is missing from the file too
    values.erase(it);
    // A dirty key that is absent from `values` is how a delete is recorded; CommitPending picks
    // its statement by that test.
    MarkDirty(key);
}

// Earlier dirty marks are dropped because emptying the table covers them. Keys set afterwards are
// marked anew and written after the table is emptied.
void SettingsStore::DeleteAll() {
    values.clear();
    dirtyKeys.clear();
    clearAll = true;
}

bool SettingsStore::HasPendingChanges() const {
    return clearAll || !dirtyKeys.empty();
}

bool SettingsStore::Flush() {
    if (!HasPendingChanges()) return true;
    // The marks are cleared only after a successful commit, so a failed flush leaves all of them
    // for the next one.
    if (db && !CommitPending()) return false;
    dirtyKeys.clear();
    clearAll = false;
    return true;
}

void SettingsStore::MarkDirty(std::string_view key) {
    // Looking up by view first avoids building a std::string for a key that is already marked.
    if (dirtyKeys.find(key) == dirtyKeys.end()) dirtyKeys.emplace(key);
}

bool SettingsStore::CommitPending() {
    std::string failure;
    auto run = [&](sqlite3_stmt* statement) {
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        // Resetting a statement keeps its bindings. Without this, an integer bound for one key
        // would stay in ?2 while the next key binds its text to ?3, and LoadRows would find both
        // columns filled and mark the row Unreadable.
        sqlite3_clear_bindings(statement);
        if (rc == SQLITE_DONE) return true;
        failure = sqlite3_errmsg(db);
        return false;
    };
    auto commit = [&] {
        // IMMEDIATE takes the write lock at the start, so a foreign writer makes the flush fail
        // here, after the busy timeout, before any row is touched.
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            failure = sqlite3_errmsg(db);
            return false;
        }
        // Must precede the loop, or it would wipe the rows written for keys set after DeleteAll.
        if (clearAll && !run(deleteAllStatement)) return false;
        for (const std::string& key : dirtyKeys) {
            const auto it = values.find(key);
            sqlite3_stmt* statement = it == values.end() ? deleteStatement : upsertStatement;
            // SQLITE_STATIC makes SQLite use the string's memory without copying. That holds
            // because neither container changes during the loop and `run` clears the bindings
            // before the next key.
            sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            if (it != values.end()) {
                const Value& value = it->second;
                if (value.kind == Kind::Int) {
                    // The parameter left unbound is stored as NULL, and LoadRows tells an integer
                    // from a text by which of the two columns is NULL.
                    sqlite3_bind_int(statement, 2, value.intValue);
                } else {
                    sqlite3_bind_text64(statement, 3, value.text.data(), value.text.size(),
                                        SQLITE_STATIC, SQLITE_UTF8);
                }
            }
            if (!run(statement)) return false;
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            failure = sqlite3_errmsg(db);
            return false;
        }
        return true;
    };
    if (commit()) return true;
    // Some errors, a full disk for instance, can make SQLite roll back by itself, and a failed
    // BEGIN opens no transaction; autocommit is on again then and ROLLBACK would only fail.
    // `failure` was copied earlier, before this call can replace the message.
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    // DeleteAll counts as one change, so DeleteAll followed by two new keys reports 3.
    const size_t count = dirtyKeys.size() + (clearAll ? 1 : 0);
    Log::Error("Settings store " + path.string() + ": could not save " + std::to_string(count) +
               " pending change(s) (" + failure + "); keeping them for the next flush");
    return false;
}

int SettingsStore::PrepareStatements(std::string* error) {
    // The upsert overwrites both value columns, so a key that turns from text to integer loses its
    // old text. If a later statement fails to prepare, the earlier ones stay set until
    // CloseDatabase finalizes them.
    const struct {
        sqlite3_stmt** statement;
        const char* sql;
    } statements[] = {
        {&upsertStatement,
         "INSERT INTO settings (key, ival, sval) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET ival = excluded.ival, sval = excluded.sval"},
        {&deleteStatement, "DELETE FROM settings WHERE key = ?1"},
        {&deleteAllStatement, "DELETE FROM settings"},
    };
    for (const auto& entry : statements) {
        const int rc = sqlite3_prepare_v3(db, entry.sql, -1, SQLITE_PREPARE_PERSISTENT,
                                          entry.statement, nullptr);
        if (rc != SQLITE_OK) {
            *error = std::string("not a settings store: ") + sqlite3_errmsg(db);
            return rc;
        }
    }
    return SQLITE_OK;
}

// Adds to `values`, so the caller clears the map first. Loaded keys are not marked dirty, as they
// already match the file.
int SettingsStore::LoadRows(std::string* error) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, ival, sval FROM settings", -1, &select, nullptr);
    if (rc != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        return rc;
    }
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        // SQLite allows NULL in such a primary key unless the column is declared NOT NULL, so a
        // table created elsewhere can contain one.
        if (sqlite3_column_type(select, 0) == SQLITE_NULL) {
            Log::Warning("Settings store " + path.string() + ": skipping a row without a key");
            continue;
        }
        std::string key = ColumnBytes(select, 0);
        const int intType = sqlite3_column_type(select, 1);
        const int textType = sqlite3_column_type(select, 2);
        Value value;
        if (intType == SQLITE_INTEGER && textType == SQLITE_NULL) {
            const sqlite3_int64 stored = sqlite3_column_int64(select, 1);
            // SQLite integers have 64 bits. 2147483647 still fits, while 2147483648 becomes
            // Unreadable instead of wrapping to a negative number.
            if (stored >= INT32_MIN && stored <= INT32_MAX) {
                value.intValue = static_cast<int32_t>(stored);
            } else {
                value.kind = Kind::Unreadable;
                Log::Warning("Settings store " + path.string() + ": key \"" + key + "\" holds " +
                             std::to_string(stored) +
                             ", outside the 32-bit range; reads give the default");
            }
        } else if (intType == SQLITE_NULL && textType == SQLITE_TEXT) {
            value.kind = Kind::Text;
            value.text = ColumnBytes(select, 2);
        } else {
            // Covers both columns filled, both NULL, or another storage type; a row with both
            // filled is logged as "integer/text".
            value.kind = Kind::Unreadable;
            Log::Warning("Settings store " + path.string() + ": key \"" + key + "\" holds " +
                         TypeName(intType) + "/" + TypeName(textType) +
                         " instead of an integer or a text; reads give the default");
        }
        // Unreadable rows stay in memory (and in the file) until overwritten or deleted.
        values.insert_or_assign(std::move(key), std::move(value));
    }
    if (rc != SQLITE_DONE) *error = sqlite3_errmsg(db);
    sqlite3_finalize(select);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Statements go first, because sqlite3_close fails while any of them is open. Nulling the pointers
// lets this run repeatedly, as it does between attempts and again in the destructor.
void SettingsStore::CloseDatabase() {
    for (sqlite3_stmt** statement : {&upsertStatement, &deleteStatement, &deleteAllStatement}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db) sqlite3_close(db);
    db = nullptr;
}

namespace {

struct StoreSlot {
    StoreSlot() {
        // Touch the log first so its sink is built before this slot and outlives it: the
        // installed store flushes (and may log) while statics are torn down at exit.
        Log::SetSink(Log::SetSink({}));
    }
    std::unique_ptr<SettingsStore> installed;
    std::unique_ptr<SettingsStore> standIn;
};

// Built on first use, so it works even when called from another file's static initializer.
StoreSlot& Slot() {
    static StoreSlot slot;
    return slot;
}

}  // namespace

SettingsStore& Store::Instance() {
    StoreSlot& slot = Slot();
    if (slot.installed) return *slot.installed;
    if (!slot.standIn) slot.standIn = SettingsStore::InMemory();
    return *slot.standIn;
}

// The new store is in place before the old one is destroyed, so code that calls Instance during
// the old store's final flush gets the new one. A store for the same path cannot be opened while
// the old one holds its lock; Release and destroy that one first.
void Store::Install(std::unique_ptr<SettingsStore> store) {
    std::unique_ptr<SettingsStore> old = std::move(Slot().installed);
    Slot().installed = std::move(store);
    old.reset();
}

std::unique_ptr<SettingsStore> Store::Release() {
    return std::move(Slot().installed);
}

}  // namespace engine
