// Folders, atomic replacement and thread priority: the few calls where the
// two systems differ beyond the file names.
#include <chrono>
#include <filesystem>
#include <system_error>

#include "tavrin/core/files.h"

#ifdef _WIN32
#include <windows.h>

#include "tavrin/core/utf8.h"
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tavrin::core {

namespace {

std::filesystem::path fs_path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

std::optional<std::string> user_cache_folder(const std::string& posix_name, const std::string& windows_name) {
#ifdef _WIN32
    (void)posix_name;
    auto base = environment_variable("LOCALAPPDATA");
    if (!base || base->empty()) return std::nullopt;
    return *base + "\\" + windows_name;
#else
    (void)windows_name;
    auto xdg = environment_variable("XDG_CACHE_HOME");
    // Only an absolute path counts; a relative one is to be ignored.
    if (xdg && !xdg->empty() && (*xdg)[0] == '/') return *xdg + "/" + posix_name;
    auto home = environment_variable("HOME");
    if (!home || home->empty()) return std::nullopt;
    return *home + "/.cache/" + posix_name;
#endif
}

bool make_folders(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(fs_path(path), ec);
    return std::filesystem::is_directory(fs_path(path), ec);
}

bool replace_file(const std::string& from, const std::string& to) {
    std::error_code ec;
    // On Windows this is MoveFileEx with MOVEFILE_REPLACE_EXISTING; on POSIX
    // rename(2). Either is one step for a reader.
    std::filesystem::rename(fs_path(from), fs_path(to), ec);
    return !ec;
}

bool create_new_file(const std::string& path) {
#ifdef _WIN32
    std::u16string wide = utf8_to_utf16(path);
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
#else
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
#endif
}

bool remove_file(const std::string& path) {
    std::error_code ec;
    return std::filesystem::remove(fs_path(path), ec);
}

std::optional<double> file_age_seconds(const std::string& path) {
    std::error_code ec;
    auto written = std::filesystem::last_write_time(fs_path(path), ec);
    if (ec) return std::nullopt;
    auto age = std::filesystem::file_time_type::clock::now() - written;
    return std::chrono::duration<double>(age).count();
}

void lower_current_thread_priority() {
#ifdef _WIN32
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
#else
    // Linux keeps a nice value per thread; the thread's own id names it.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#endif
}

}  // namespace tavrin::core
