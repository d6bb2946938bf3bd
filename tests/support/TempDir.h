// TempDir.h — the one way the C++ tests make temporary files: a private folder under the
// system's temporary folder, removed with everything in it when the object goes. Names
// are unique per process and per object, so tests (and the sanitized tree running the
// same tests) may run in parallel without overwriting each other's files.
//
//   quill::testsupport::TempDir dir;
//   const std::string path = dir.write("levels.txt", text);
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace quill::testsupport {

class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("quill-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes `bytes` as the file `name` in the folder and returns its full path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream out(file, std::ios::binary);
        out << bytes;
        return file.string();
    }
    // A path in the folder where no file exists.
    std::string missing(const std::string& name = "no-such-level.txt") const {
        return (path_ / name).string();
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// One private folder for the whole test program, for files a helper writes that must
// outlive the helper's call (a sheet named on a command line later); removed at exit.
inline const TempDir& scratchDir() {
    static const TempDir dir;
    return dir;
}

}  // namespace quill::testsupport
