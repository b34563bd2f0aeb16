// Keys, time, and the process-level services.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "keymap.h"
#include "posix/process_info.h"

namespace tavrin::platform::x11 {
namespace {

namespace fs = std::filesystem;
using posix::executable_folder;
using posix::process_program_name;
using posix::spawn_detached;
using posix::wall_clock_ms;

// Each row gives a keysym, the virtual-key code and the character expected for it, with 0 meaning
// none; a lower-case letter gives the upper-case code but keeps its own character, and function,
// arrow and modifier keys give no character.
TEST(Keymap, VirtualKeysAndCharacters) {
    struct Case {
        KeySym sym;
        int vk;
        char32_t ch;
    } cases[] = {
        {XK_Return, 13, 13},
        {XK_KP_Enter, 13, 13},
        {XK_Escape, 27, 27},
        {XK_BackSpace, 8, 8},
        {XK_Tab, 9, 9},
        {XK_space, 32, 32},
        {XK_a, 'A', 'a'},
        {XK_Z, 'Z', 'Z'},
        {XK_0, '0', '0'},
        {XK_9, '9', '9'},
        {XK_F1, 112, 0},
        {XK_F12, 123, 0},
        {XK_Left, 37, 0},
        {XK_Up, 38, 0},
        {XK_Right, 39, 0},
        {XK_Down, 40, 0},
        {XK_Shift_L, 16, 0},
        {XK_Control_R, 17, 0},
        {XK_Alt_L, 18, 0},
        {XK_KP_5, 101, '5'},
        {XK_comma, 188, ','},
        {XK_eacute, 0, U'\u00e9'},
        {0x1000628, 0, U'\u0628'},
        {0x5e7, 0, U'\u0647'},
        {0x5ac, 0, U'\u060c'},
    };
    for (const auto& c : cases) {
        // Keysyms are printed in hex so that a failing row can be found in the table.
        EXPECT_EQ(virtual_key(c.sym), c.vk) << std::hex << c.sym;
        EXPECT_EQ(key_char(c.sym), c.ch) << std::hex << c.sym;
    }
}

TEST(Clock, WallClockIsTheSystemClock) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Compares against system_clock, the wall clock, and allows 1000 ms so that a slow machine
    // cannot fail it.
    EXPECT_NEAR(static_cast<double>(wall_clock_ms()),
                static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()), 1000.0);
}

TEST(Process, ProgramFolderIsTheExecutablesFolder) {
    // /proc/self/exe links to the running test binary, so its folder and file name are what the
    // two helpers must return.
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(executable_folder(), exe.parent_path().string());
    EXPECT_EQ(process_program_name("/proc/self"), exe.filename().string());
}

TEST(Process, WebAddressIsHandedToXdgOpenWithoutWaiting) {
    // The folder is named after the process id so that test runs happening at the same time do not
    // share a script.
    const fs::path dir = fs::temp_directory_path() / ("tavrin-open-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path log = dir / "opened.txt";
    {
        std::ofstream script(dir / "xdg-open");
        // The script sleeps one second before writing its argument to the log, so a log present
        // right after the spawn would show that the spawn waited for it.
        script << "#!/bin/sh\n/bin/sleep 1\necho \"$1\" > '" << log.string() << "'\n";
    }
    // Without execute permission the script could not be run through PATH.
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const char* old_path = std::getenv("PATH");
    // PATH is copied because the pointer getenv returned may no longer be usable after setenv.
    const std::string saved = old_path ? old_path : "";
    // PATH then holds only the temporary folder, so this script is the only xdg-open that can be
    // found.
    setenv("PATH", dir.c_str(), 1);

    auto opened = spawn_detached("xdg-open", "www.example.org");
    EXPECT_TRUE(opened.ok());
    // It returned before the handler finished, and left no child to reap.
    EXPECT_FALSE(fs::exists(log));
    // waitpid with -1 and WNOHANG fails with ECHILD only when this process has no children at all,
    // so the handler must not be left as this process's child.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // Polls up to 250 times 20 ms, five seconds, for the script's one-second sleep to end.
    for (int i = 0; i < 250 && !fs::exists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string line;
    std::getline(std::ifstream(log), line);
    EXPECT_EQ(line, "www.example.org");

    fs::remove(dir / "xdg-open");
    // The folder on PATH is now empty, so no xdg-open can be found and the spawn must report
    // failure.
    EXPECT_FALSE(spawn_detached("xdg-open", "www.example.org").ok());
    // PATH is restored before the folder is removed so later tests see the usual search path.
    setenv("PATH", saved.c_str(), 1);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tavrin::platform::x11
