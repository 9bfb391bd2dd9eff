/*
 * Wraps the system's file and folder calls, reporting failure as false or an empty path. A durable
 * save chains three of them: writeDurableTemp fills and flushes a sibling file, replaceFile
 * renames it over the target, and syncFolder then flushes the folder so that the rename itself
 * lasts. The lookups at the end find the program's folder, in one way under Emscripten and another
 * elsewhere, and the user's home.
 */
#include "engine/system/platform_os.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>  // mkstemp, mkdtemp
#include <sys/stat.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

namespace eng::os {
namespace {

// write may take only part of the data: if 4 of 10 bytes go out, the loop drops those 4 and offers
// the other 6. EINTR means a signal came before anything was written, so the same bytes are tried
// again.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// mkstemp and mkdtemp write the chosen name over the X's, so they need a writable, NUL-terminated
// copy.
std::vector<char> cString(const std::string& s) {
    std::vector<char> out(s.begin(), s.end());
    out.push_back('\0');
    return out;
}

}  // namespace

bool readRegularFile(const std::filesystem::path& path, std::string& out) {
    // Without blocking: a FIFO in the file's place must not hold the caller up; it fails the check below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    // Asks about the open descriptor, not the path, so the answer holds for the very file read
    // below even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string text;
    try {
        // The size only saves reallocations; the loop reads until read returns 0, so a file that
        // has grown since is still read to its end.
        text.reserve(static_cast<size_t>(st.st_size));
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                ::close(fd);
                return false;
            }
            if (n == 0) break;
            text.append(buf, static_cast<size_t>(n));
        }
    } catch (...) {  // out of memory on an absurd file
        ::close(fd);
        return false;
    }
    ::close(fd);
    // Set only on success: after a failure the caller's string is as it was.
    out = std::move(text);
    return true;
}

std::filesystem::path writeDurableTemp(const std::filesystem::path& dir, const std::string& name,
                                       std::string_view data) {
    // Hidden and beside the target, so that the rename stays on one file system.
    std::vector<char> temp = cString((dir / ("." + name + ".XXXXXX")).string());
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return {};
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    // close stands before ok so that it runs even when the write failed; its own failure counts
    // too, since a write error may surface only there.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(temp.data());
        return {};
    }
    return std::filesystem::path(temp.data());
}

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

void syncFolder(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool removeFile(const std::filesystem::path& path, std::string* error) {
    if (::unlink(path.c_str()) == 0) return true;
    if (error) *error = path.string() + ": " + std::strerror(errno);
    return false;
}

std::filesystem::path makeUniqueTempDir(const std::string& prefix) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::vector<char> pattern = cString((base / (prefix + "-XXXXXX")).string());
    if (!::mkdtemp(pattern.data())) return {};
    return std::filesystem::path(pattern.data());
}

}  // namespace eng::os

namespace eng {

#ifdef __EMSCRIPTEN__
// The page's files lie at the root of its file system; under Node, beside the script.
EM_JS(char*, zz_script_dir, (), {
    var dir = typeof ENVIRONMENT_IS_NODE != 'undefined' && ENVIRONMENT_IS_NODE ? scriptDirectory : '/';
    var n = lengthBytesUTF8(dir) + 1;
    var p = _malloc(n);
    stringToUTF8(dir, p, n);
    return p;
});

std::filesystem::path executableDir() {
    char* dir = zz_script_dir();
    std::filesystem::path out = dir ? std::filesystem::path(dir).lexically_normal() : std::filesystem::path();
    free(dir);
    return out;
}
#else
std::filesystem::path executableDir() {
    std::error_code ec;
    // The kernel's link to the running program, independent of the working directory and of how
    // the program was started.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path();
}
#endif

std::filesystem::path accountHomeDir() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit. The entry's strings point into this buffer, so it
    // must outlive the copy into home.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is not an error: the call returns 0 and leaves found null.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) return {};
    std::filesystem::path home = found->pw_dir;
    return home.is_absolute() ? home : std::filesystem::path();
}

}  // namespace eng
