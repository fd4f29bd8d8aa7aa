#include <gtest/gtest.h>

// Read by the leak checker of sanitizer builds: the session bus client that the window opens
// keeps its buffers for the life of the process; nothing of ours.
extern "C" [[gnu::used]] const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
