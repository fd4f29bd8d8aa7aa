/*
 * Exercises the settings store against real database files: typed reads, flush order, failed
 * commits, killed processes, and damaged, locked or read-only files. Tests usually go through
 * OpenStore, which expects success, while those that expect a refusal call SettingsStore::Open
 * themselves. To prove that a value reached the disk, a test destroys its store and opens the same
 * path again, in that order, because a file already held by a live store is refused. RawExec and
 * WriteAll put content in place that the store did not write, and LogCapture counts what is logged
 * meanwhile. Work that needs a second process is forked and reports through a pipe or an exit
 * code.
 */
#include "engine/store/settings_store.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps simultaneous runs apart and the test name keeps tests apart. Ids
        // get reused, so a folder left by a crashed run is cleared first.
        dir = fs::temp_directory_path() /
              ("vv-store-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = dir / "settings.db";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Uses EXPECT because gtest's ASSERT macros only work in functions returning void. A failed
    // open therefore comes back as null, and callers assert on the pointer before using it.
    std::unique_ptr<SettingsStore> OpenStore() {
        std::string error;
        auto store = SettingsStore::Open(path, &error);
        EXPECT_TRUE(store) << error;
        return store;
    }

    // Runs SQL on the file through a connection of its own, bypassing the store.
    void RawExec(const std::string& sql) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }

    fs::path dir;
    fs::path path;
};

// Binary mode keeps the bytes exact for comparisons. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is closed and its bytes are written out by the end of the
// statement; the next line can already open the file.
void WriteAll(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Waits up to ten seconds for one int from a child; nullopt when the child died or hung.
std::optional<int32_t> ReadFromChild(int fd) {
    pollfd waiting{fd, POLLIN, 0};
    // A timeout gives 0 here. A dead child instead closes the pipe, which wakes poll, and the read
    // below then returns 0 bytes. That only works once the parent has closed its own copy of the
    // write end.
    if (::poll(&waiting, 1, 10000) <= 0) return std::nullopt;
    int32_t value = 0;
    if (::read(fd, &value, sizeof value) != sizeof value) return std::nullopt;
    return value;
}

// For use in the child only, since a failed write ends the process. Code 90 stays distinct from
// the small codes the children return themselves.
void TellParent(int fd, int32_t value) {
    if (::write(fd, &value, sizeof value) != sizeof value) _exit(90);
}

// Runs body in a forked child and returns its exit code (-1 if it did not exit normally).
// The child leaves with _exit so it never flushes or closes anything it inherited.
template <class Body>
int RunInChild(Body body) {
    // A gtest failure recorded inside body would stay in the child's memory, so body has to report
    // through its return value. Only the low eight bits of that value reach the parent.
    const pid_t pid = ::fork();
    if (pid == 0) _exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// SIGKILL cannot be caught, so no destructor gets to flush in the child. Waiting for it matters as
// well: after the wait the process is gone along with the file locks it held, and the file can be
// opened again.
void KillAndReap(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

TEST_F(SettingsStoreTest, ReadsGiveTheCallersDefaultForMissingOrOtherTypedKeys) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    store->SetInt("LEVEL_INDEX", 4);
    store->SetString("QUESTVALUE_0", "3,1");

    struct Case {
        const char* key;
        int32_t expectedInt;       // read with default -7
        const char* expectedText;  // read with default "dflt"
        bool present;
    };
    const Case cases[] = {
        {"LEVEL_INDEX", 4, "dflt", true},
        {"QUESTVALUE_0", -7, "3,1", true},
        {"MISSING", -7, "dflt", false},
        {"level_index", -7, "dflt", false},  // keys are case-sensitive
        {"LEVEL_INDEX ", -7, "dflt", false},
    };
    // The first pass reads values that have not been flushed yet, the second reads them back from
    // the file. Both must give the same answers.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.key) + (pass ? " after reopen" : ""));
            EXPECT_EQ(store->GetInt(c.key, -7), c.expectedInt);
            EXPECT_EQ(store->GetString(c.key, "dflt"), c.expectedText);
            EXPECT_EQ(store->HasKey(c.key), c.present);
        }
        ASSERT_TRUE(store->Flush());
        // The old store has to go before OpenStore runs. A plain assignment would open the new one
        // first, while the old one still held the file, and be refused.
        store.reset();
        store = OpenStore();
        ASSERT_TRUE(store);
    }

    // Writing the other type replaces the value and its type.
    store->SetString("LEVEL_INDEX", "five");
    store->SetInt("QUESTVALUE_0", 2);
    ASSERT_TRUE(store->Flush());
    store = nullptr;
    store = OpenStore();
    // Reading with the former type now gives the default in both directions, so neither 4 nor
    // "3,1" survived beside its replacement.
    EXPECT_EQ(store->GetInt("LEVEL_INDEX", -7), -7);
    EXPECT_EQ(store->GetString("LEVEL_INDEX"), "five");
    EXPECT_EQ(store->GetInt("QUESTVALUE_0", -7), 2);
    EXPECT_EQ(store->GetString("QUESTVALUE_0", "dflt"), "dflt");
}

TEST_F(SettingsStoreTest, ValuesRoundTripThroughTheFileExactly) {
    // The explicit length keeps all three bytes; built from the literal alone, the string would
    // stop at the nul and be just "a".
    const std::string nul("a\0b", 3);
    // Its quote would end a string literal if it were pasted into SQL text. It serves as both key
    // and value, so both must be handled as plain data.
    const std::string injection = "x'); DROP TABLE settings; --";
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->SetInt("MIN", INT32_MIN);
        store->SetInt("MAX", INT32_MAX);
        store->SetInt("ZERO", 0);
        store->SetString("EMPTY", "");
        store->SetString("NUL", nul);
        store->SetString("UTF8", "h\xC3\xA9llo \xF0\x9F\x8C\xB1");
        store->SetString(injection, injection);
        store->SetString(nul, "key with a nul");
        EXPECT_TRUE(store->HasPendingChanges());
        ASSERT_TRUE(store->Flush());
        EXPECT_FALSE(store->HasPendingChanges());
        EXPECT_TRUE(store->Flush());  // nothing left to do
    }
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("MIN", 1), INT32_MIN);
    EXPECT_EQ(store->GetInt("MAX", 1), INT32_MAX);
    EXPECT_EQ(store->GetInt("ZERO", 1), 0);
    EXPECT_TRUE(store->HasKey("EMPTY"));
    EXPECT_EQ(store->GetString("EMPTY", "dflt"), "");
    EXPECT_EQ(store->GetInt("EMPTY", 1), 1);  // an empty text is still a text
    EXPECT_EQ(store->GetString("NUL"), nul);
    EXPECT_EQ(store->GetString("UTF8"), "h\xC3\xA9llo \xF0\x9F\x8C\xB1");
    EXPECT_EQ(store->GetString(injection), injection);
    EXPECT_EQ(store->GetString(nul), "key with a nul");
    // A key cut at its nul byte would have been stored as "a".
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_FALSE(store->HasPendingChanges());
}

TEST_F(SettingsStoreTest, FlushAppliesWritesAndDeletesInOrder) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    for (const char* key : {"A", "B", "C", "D"}) store->SetInt(key, 1);
    ASSERT_TRUE(store->Flush());

    store->DeleteKey("A");
    store->SetInt("B", 2);
    // Deleting a key that never existed must not make the flush fail.
    store->DeleteKey("NEVER_WRITTEN");
    EXPECT_FALSE(store->HasKey("A"));
    ASSERT_TRUE(store->Flush());
    store.reset();
    store = OpenStore();
    EXPECT_FALSE(store->HasKey("A"));
    EXPECT_EQ(store->GetInt("B"), 2);
    EXPECT_EQ(store->GetInt("C"), 1);

    // Everything written before DeleteAll goes; everything after it stays, in call order.
    store->SetInt("E", 5);
    // E is still unflushed at this point, so DeleteAll has to drop pending writes as well as the
    // rows already in the file.
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("B"));
    EXPECT_TRUE(store->HasPendingChanges());
    // F is set and then deleted, while G goes from "g" to deleted to 7. Replayed in call order,
    // that leaves G = 7 as the only row.
    store->SetInt("F", 6);
    store->DeleteKey("F");
    store->SetString("G", "g");
    store->DeleteKey("G");
    store->SetInt("G", 7);
    ASSERT_TRUE(store->Flush());
    store.reset();
    store = OpenStore();
    for (const char* key : {"A", "B", "C", "D", "E", "F"}) EXPECT_FALSE(store->HasKey(key)) << key;
    EXPECT_EQ(store->GetInt("G"), 7);

    // A bare DeleteAll is a change of its own.
    store->DeleteAll();
    ASSERT_TRUE(store->HasPendingChanges());
    ASSERT_TRUE(store->Flush());
    store.reset();
    store = OpenStore();
    EXPECT_FALSE(store->HasKey("G"));
}

TEST_F(SettingsStoreTest, UnflushedWritesSurviveANormalClose) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->SetInt("GOLD_VCURRENCY", 120);
        store->SetString("RESOURCE_CONSUMER_0", "4,0,2");
        ASSERT_TRUE(store->Flush());
        // Neither of these changes is flushed explicitly. The store going out of scope has to
        // write them, so that 150 replaces the flushed 120 and the deleted key stays away.
        store->SetInt("GOLD_VCURRENCY", 150);
        store->DeleteKey("RESOURCE_CONSUMER_0");
    }
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("GOLD_VCURRENCY"), 150);
    EXPECT_FALSE(store->HasKey("RESOURCE_CONSUMER_0"));
}

TEST_F(SettingsStoreTest, FailedFlushChangesNothingAndKeepsChangesForRetry) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->SetInt("KEEP", 1);
        store->SetInt("GONE", 1);
        ASSERT_TRUE(store->Flush());
    }
    auto store = OpenStore();
    ASSERT_TRUE(store);
    store->SetInt("KEEP", 2);
    store->DeleteKey("GONE");
    store->SetString("NEW", "n");

    // Another writer holds the file, so the commit cannot happen.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, where a plain BEGIN would wait for the
    // first write. The store's own refusal of a second open does not stop this bare connection.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        LogCapture log;
        EXPECT_FALSE(store->Flush());
        // One error in total and one containing the path means that the single line logged names
        // the file.
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_EQ(log.Count(LogLevel::Error, path.string()), 1);
    }
    EXPECT_TRUE(store->HasPendingChanges());
    // The store goes on answering with the new value although the file still holds the old one.
    EXPECT_EQ(store->GetInt("KEEP"), 2);

    // None of the three changes reached the file.
    sqlite3_stmt* query = nullptr;
    // The fixed order lets the rows be compared as a whole. Finding exactly GONE = 1 and KEEP = 1
    // shows that the update to 2, the delete and the insert of NEW all stayed out.
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT key, ival FROM settings ORDER BY key", -1, &query,
                                 nullptr),
              SQLITE_OK);
    std::vector<std::pair<std::string, int>> rows;
    while (sqlite3_step(query) == SQLITE_ROW)
        rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)),
                          sqlite3_column_int(query, 1));
    sqlite3_finalize(query);
    const std::vector<std::pair<std::string, int>> before = {{"GONE", 1}, {"KEEP", 1}};
    EXPECT_EQ(rows, before);
    // The write lock has to be given up before the retry below, which flushes the same pending
    // changes without setting them again.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->HasPendingChanges());
    store.reset();
    store = OpenStore();
    EXPECT_EQ(store->GetInt("KEEP"), 2);
    EXPECT_FALSE(store->HasKey("GONE"));
    EXPECT_EQ(store->GetString("NEW"), "n");
}

TEST_F(SettingsStoreTest, ForeignValuesInTheFileReadAsDefaultWithOneWarningEach) {
    // Five of the rows cannot be read as a value: BIG is 2^40, SMALL is one below INT32_MIN, REAL
    // has a fraction, BOTH fills both value columns and NEITHER fills none. EDGE is exactly
    // INT32_MIN and still fits.
    RawExec(
        "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT);"
        "INSERT INTO settings VALUES ('BIG', 1099511627776, NULL), ('SMALL', -2147483649, NULL),"
        " ('REAL', 1.5, NULL), ('BOTH', 1, 'x'), ('NEITHER', NULL, NULL),"
        " ('EDGE', -2147483648, NULL), ('TEXT', NULL, 'ok');");
    LogCapture log;
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(log.Count(LogLevel::Warning), 5);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    for (const char* key : {"BIG", "SMALL", "REAL", "BOTH", "NEITHER"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(log.Count(LogLevel::Warning, std::string("\"") + key + "\""), 1);
        EXPECT_EQ(store->GetInt(key, -3), -3);
        EXPECT_EQ(store->GetString(key, "d"), "d");
        EXPECT_TRUE(store->HasKey(key));  // still there: nothing is dropped on the floor
    }
    EXPECT_EQ(store->GetInt("EDGE"), INT32_MIN);
    EXPECT_EQ(store->GetString("TEXT"), "ok");
    EXPECT_EQ(log.Count(LogLevel::Warning), 5);  // reads add no more lines

    store->SetInt("BIG", 3);
    store->DeleteKey("REAL");
    ASSERT_TRUE(store->Flush());
    store.reset();
    // Cleared between closing and reopening, so the count below covers the second load alone. BIG
    // now holds 3 and REAL is gone, which leaves SMALL, BOTH and NEITHER: 5 - 2 = 3 warnings. The
    // flush therefore kept the unreadable rows it was not asked to change.
    log.Clear();
    store = OpenStore();
    EXPECT_EQ(store->GetInt("BIG"), 3);
    EXPECT_FALSE(store->HasKey("REAL"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
}

TEST_F(SettingsStoreTest, OpenCreatesMissingFoldersAndDefaultPathFollowsXdg) {
    // OpenStore reads this member, so reassigning it redirects the helper. The new path stays
    // below dir, where TearDown removes it.
    path = dir / "a" / "b" / "settings.db";
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->Path(), path);
        store->SetInt("X", 1);
    }
    EXPECT_TRUE(fs::exists(path));

    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // setenv may invalidate what getenv returned, so the text is copied first. The pointers are
    // used later only to tell an unset variable from an empty one.
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    struct Case {
        const char* xdg;  // null: unset
        fs::path expected;
    };
    // Only an absolute XDG_DATA_HOME is followed. Unset, empty and relative values all lead to the
    // folder under HOME.
    const Case cases[] = {
        {"/data/xdg", "/data/xdg/vacuum-valley/settings.db"},
        {nullptr, "/home/pat/.local/share/vacuum-valley/settings.db"},
        {"", "/home/pat/.local/share/vacuum-valley/settings.db"},
        {"relative/dir", "/home/pat/.local/share/vacuum-valley/settings.db"},
    };
    ::setenv("HOME", "/home/pat", 1);
    for (const Case& c : cases) {
        if (c.xdg)
            ::setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(SettingsStore::DefaultPath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    oldXdg ? ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    oldHome ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
}

TEST_F(SettingsStoreTest, ProcessStoreFallsBackToMemoryAndFlushesWhatItReplaces) {
    // Takes out whatever store the process has installed, so the test starts with none; the last
    // line puts it back for later tests.
    std::unique_ptr<SettingsStore> previous = Store::Release();

    Store::SetInt("LEVEL_INDEX", 3);  // nothing installed: an in-memory stand-in answers
    EXPECT_EQ(Store::GetInt("LEVEL_INDEX"), 3);
    EXPECT_TRUE(Store::Flush());

    auto file = OpenStore();
    ASSERT_TRUE(file);
    // Kept because file is empty after the move. It is only compared as an address and not
    // dereferenced.
    SettingsStore* installed = file.get();
    Store::Install(std::move(file));
    EXPECT_EQ(&Store::Instance(), installed);
    Store::SetInt("GOLD_VCURRENCY", 42);
    Store::SetString("QUESTVALUE_1", "2,2");
    Store::DeleteKey("QUESTVALUE_1");
    EXPECT_FALSE(Store::HasKey("QUESTVALUE_1"));
    EXPECT_EQ(Store::GetInt("GOLD_VCURRENCY"), 42);

    Store::Install(nullptr);  // the replaced store writes its changes on the way out
    EXPECT_NE(&Store::Instance(), installed);
    EXPECT_FALSE(Store::HasKey("GOLD_VCURRENCY"));
    {
        auto reopened = OpenStore();
        // That this open succeeds also shows that the replaced store let go of the file.
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->GetInt("GOLD_VCURRENCY"), 42);
        Store::Install(std::move(reopened));
    }
    Store::DeleteAll();
    EXPECT_FALSE(Store::HasKey("GOLD_VCURRENCY"));
    std::unique_ptr<SettingsStore> released = Store::Release();
    ASSERT_TRUE(released);
    // Release hands the store over as it is, so the DeleteAll is still pending. Replacing a store
    // through Install writes its changes instead.
    EXPECT_TRUE(released->HasPendingChanges());
    EXPECT_EQ(Store::Release(), nullptr);

    Store::Install(std::move(previous));
}

TEST_F(SettingsStoreTest, FlushedValuesSurviveAKillAndUnflushedOnesDoNot) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        auto store = SettingsStore::Open(path);
        if (!store) _exit(2);
        store->SetInt("CHECKPOINT_INDEX", 3);
        store->SetString("QUESTVALUE_2", "5,5");
        if (!store->Flush()) _exit(3);
        store->SetInt("CHECKPOINT_INDEX", 4);  // never flushed
        // Sent after the unflushed write, so the parent cannot kill the child before both the
        // flush and the later change have happened.
        TellParent(pipeFds[1], 1);
        // The child must not leave this scope, because destroying the store would flush the 4. The
        // loop is there because pause returns whenever a signal handler has run.
        for (;;) ::pause();
    }
    ::close(pipeFds[1]);
    const auto ack = ReadFromChild(pipeFds[0]);
    // Killing and closing come before the assertion on ack, so a failure there leaves no child
    // process or open descriptor behind.
    KillAndReap(child);
    ::close(pipeFds[0]);
    ASSERT_EQ(ack, 1);

    LogCapture log;
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(store->GetInt("CHECKPOINT_INDEX"), 3);
    EXPECT_EQ(store->GetString("QUESTVALUE_2"), "5,5");
}

TEST_F(SettingsStoreTest, KillDuringALargeFlushLeavesTheOldOrTheNewState) {
    constexpr int KeyCount = 3000;
    std::vector<std::string> keys;
    for (int i = 0; i < KeyCount; ++i) keys.push_back("RESOURCE_CONSUMER_" + std::to_string(i));

    int32_t lastAcked = 0;
    // The different delays let the kill land at different stages of the writing that follows the
    // first acknowledged flush.
    const int delaysUs[] = {0, 700, 2500, 6000, 13000};
    for (int delayUs : delaysUs) {
        SCOPED_TRACE("kill " + std::to_string(delayUs) + " us after a flush");
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            auto store = SettingsStore::Open(path);
            if (!store) _exit(2);
            // Each flush rewrites every key with the next generation number.
            for (int32_t generation = lastAcked + 1;; ++generation) {
                for (const std::string& key : keys) store->SetInt(key, generation);
                if (!store->Flush()) _exit(3);
                // Sent only after the flush succeeded, so the file may be ahead of the last
                // acknowledgement but not behind it.
                TellParent(pipeFds[1], generation);
            }
        }
        ::close(pipeFds[1]);
        std::optional<int32_t> ack = ReadFromChild(pipeFds[0]);
        ASSERT_TRUE(ack);
        ::usleep(static_cast<useconds_t>(delayUs));
        // With the child reaped, no write end of the pipe is left open. The draining loop below
        // then ends at end of file instead of waiting for the timeout.
        KillAndReap(child);
        // Acks written before the kill are still in the pipe.
        for (std::optional<int32_t> more; (more = ReadFromChild(pipeFds[0]));) ack = more;
        ::close(pipeFds[0]);
        lastAcked = *ack;

        LogCapture log;
        auto store = OpenStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        const int32_t seen = store->GetInt(keys[0], -1);
        // With 7 as the last acknowledged generation, the file may hold 7, or 8 if the kill came
        // after that commit but before its acknowledgement. Lower means a lost flush.
        EXPECT_TRUE(seen == lastAcked || seen == lastAcked + 1) << seen << " vs " << lastAcked;
        int mismatched = 0;
        // Each comparison adds 0 or 1. A missing key reads as -1 and so counts as a mismatch too.
        for (const std::string& key : keys) mismatched += store->GetInt(key, -1) != seen;
        EXPECT_EQ(mismatched, 0);
        // The file may be one generation ahead of the acknowledgement. Starting the next child
        // from what was seen keeps its first flush a real change.
        lastAcked = seen;
    }
}

TEST_F(SettingsStoreTest, CheckingTheFileReadsItBesideTheOpenStoreAndFindsDamage) {
    std::string error;
    size_t rows = 0;
    // Nothing has been written at this path yet, so a missing file is reported as an error and not
    // as an empty store.
    EXPECT_FALSE(SettingsStore::CheckFile(path, &error));
    EXPECT_NE(error.find("no store file"), std::string::npos) << error;
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->SetInt("LEVEL_INDEX", 4);
        store->SetString("GOLD", "12");
        ASSERT_TRUE(store->Flush());
        // Beside the open store, which keeps working and flushing afterwards.
        EXPECT_TRUE(SettingsStore::CheckFile(path, &error, &rows)) << error;
        EXPECT_EQ(rows, 2u);
        store->SetInt("CHECKPOINT_INDEX", 1);
        EXPECT_TRUE(store->Flush());
        EXPECT_TRUE(SettingsStore::CheckFile(path, &error, &rows)) << error;
        EXPECT_EQ(rows, 3u);
    }
    const std::string good = ReadAll(path);
    // Pages whose table and index disagree on a key read fine row by row
    // (fuzz/make_index_out_of_step.py makes it).
    const std::string outOfStep = ReadAll(std::filesystem::path(VV_SOURCE_DIR) /
                                          "tests/data/fuzz/store/index-out-of-step-with-table.db");
    ASSERT_FALSE(outOfStep.empty()) << "the found store input is missing";
    struct Case { const char* name; std::string bytes; };
    // The 60-byte piece ends inside SQLite's 100-byte file header, so it has the right beginning
    // but no complete header.
    const Case cases[] = {
        {"plain text", "level=3\n"},
        {"truncated header", good.substr(0, 60)},
        {"index out of step", outOfStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(path, c.bytes);
        // Emptied first, so that text found afterwards must come from this call.
        error.clear();
        EXPECT_FALSE(SettingsStore::CheckFile(path, &error));
        EXPECT_FALSE(error.empty());
        // Looking is all it does: the damaged bytes stay as they were for the game to deal with.
        EXPECT_TRUE(ReadAll(path) == c.bytes);
    }
}

TEST_F(SettingsStoreTest, DamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
    // A valid store of many pages, to be cut short.
    std::string validStore;
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        // The values alone come to 2000 * 100 = 200,000 bytes, well over the size asserted below.
        // No flush is called; closing the store writes them.
        for (int i = 0; i < 2000; ++i)
            store->SetString(std::to_string(i) + "_K", std::string(100, 'v'));
    }
    validStore = ReadAll(path);
    ASSERT_GT(validStore.size(), 100000u);
    fs::remove(path);

    // The fixed seed makes the same damaged bytes in every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(16384, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string scribbled = validStore;
    // The first 4096 bytes stay intact, header included, so the file still looks like a database
    // at its start and the damage lies further in.
    for (size_t i = 4096; i < scribbled.size(); i += 3) scribbled[i] = static_cast<char>(random());

    struct Case {
        const char* name;
        std::string bytes;
        const char* sql = nullptr;  // instead of bytes: a database made with this
    };
    // The last two are sound SQLite files with the wrong tables: one has a settings table with
    // other columns, the other has none. Both must be set aside just like broken bytes.
    const Case cases[] = {
        {"random bytes", noise},
        {"plain text", "level=3\ngold=40\n"},
        {"truncated store", validStore.substr(0, validStore.size() / 2)},
        {"truncated mid-page", validStore.substr(0, validStore.size() / 3 + 1234)},
        {"truncated header", validStore.substr(0, 60)},
        {"scribbled store", scribbled},
        {"foreign table layout", "",
         "CREATE TABLE settings (name TEXT, value BLOB); INSERT INTO settings VALUES ('a', 1);"},
        {"foreign database", "", "CREATE TABLE scores (name TEXT, points INTEGER);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty folder for each case means the number given to the file moved aside starts
        // again at 1.
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.sql)
            RawExec(c.sql);
        else
            WriteAll(path, c.bytes);
        // Read back from disk because the SQL cases have no bytes of their own to compare with,
        // and before opening, which moves the file away.
        const std::string original = ReadAll(path);
        const fs::path aside = dir / "settings.db.damaged-1";

        LogCapture log;
        auto store = OpenStore();
        ASSERT_TRUE(store);
        // Stops the test on any other count, since the next line takes the first entry.
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        const std::string line = log.Lines(LogLevel::Error)[0].text;
        EXPECT_NE(line.find(path.string()), std::string::npos) << line;
        EXPECT_NE(line.find(aside.string()), std::string::npos) << line;
        EXPECT_TRUE(ReadAll(aside) == original) << "the aside file must keep the original bytes";
        // The valid store held this key, so finding it here would mean that rows had been carried
        // over from the damaged file.
        EXPECT_FALSE(store->HasKey("0_K"));
        store->SetInt("LEVEL_INDEX", 2);
        EXPECT_TRUE(store->Flush());
        store.reset();
        store = OpenStore();
        EXPECT_EQ(store->GetInt("LEVEL_INDEX"), 2);
        // The same capture spans both opens, so the replacement file was accepted without another
        // complaint.
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
    }

    // A second damaged file goes beside the first; neither is overwritten.
    WriteAll(path, noise);
    LogCapture log;
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(log.Count(LogLevel::Error, (dir / "settings.db.damaged-2").string()), 1);
    EXPECT_TRUE(fs::exists(dir / "settings.db.damaged-1"));
    EXPECT_TRUE(ReadAll(dir / "settings.db.damaged-2") == noise);
}

TEST_F(SettingsStoreTest, UnusableLocationFailsWithoutTouchingAnything) {
    fs::create_directories(path);  // a folder where the file should be
    LogCapture log;
    std::string error;
    EXPECT_EQ(SettingsStore::Open(path, &error), nullptr);
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // A folder in the way is not treated as a damaged file: it keeps its place and nothing is
    // moved aside.
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_FALSE(fs::exists(dir / "settings.db.damaged-1"));
}

TEST_F(SettingsStoreTest, WriteProtectedFileFailsToOpenInsteadOfLosingEveryFlush) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->SetInt("UPGRADE_INDEX", 3);
    }
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir, fs::perms::all);  // the lock file may still be made beside it
    const std::string before = ReadAll(path);
    // Giving up root with setuid cannot be undone, so it happens in a child. The codes are 0 for
    // the expected refusal, 1 if the file opened, 2 for a wrong message or log count, and 3 if
    // root could not be dropped.
    const int childResult = RunInChild([&] {
        // Root ignores file modes, so drop to an ordinary user first.
        if (::geteuid() == 0 && ::setuid(65534) != 0) return 3;
        LogCapture log;
        std::string error;
        if (SettingsStore::Open(path, &error)) return 1;
        return error.find("read-only") != std::string::npos && log.Count(LogLevel::Error) == 1 ? 0
                                                                                               : 2;
    });
    EXPECT_EQ(childResult, 0);
    EXPECT_TRUE(ReadAll(path) == before);
    EXPECT_FALSE(fs::exists(dir / "settings.db.damaged-1"));
}

TEST_F(SettingsStoreTest, SecondOpenOfTheSameFileFailsAndTheFirstKeepsWorking) {
    auto first = OpenStore();
    ASSERT_TRUE(first);
    first->SetInt("UPGRADE_INDEX", 1);
    ASSERT_TRUE(first->Flush());
    {
        LogCapture log;
        std::string error;
        EXPECT_EQ(SettingsStore::Open(path, &error), nullptr);
        EXPECT_NE(error.find("in use"), std::string::npos) << error;
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
    }
    // Another process is refused too, and leaves the file alone.
    const int childResult = RunInChild([&] {
        LogCapture log;
        std::string error;
        auto second = SettingsStore::Open(path, &error);
        if (second) return 1;
        return error.find("in use") != std::string::npos && log.Count(LogLevel::Error) == 1 ? 0 : 2;
    });
    EXPECT_EQ(childResult, 0);

    // Flushing after both refusals shows that neither attempt took the file away from its first
    // holder.
    first->SetInt("UPGRADE_INDEX", 2);
    EXPECT_TRUE(first->Flush());
    first.reset();
    auto again = OpenStore();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetInt("UPGRADE_INDEX"), 2);
}

}  // namespace
}  // namespace engine
