#pragma once

// What the fuzz targets share: a scratch folder for the files they read, and a check that
// turns a broken promise into a crash the fuzzer records.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz {

// A folder of this process's own (several fuzzing processes may run at once), removed when
// the process ends normally.
inline const std::string& scratchFolder() {
    struct Folder {
        std::string path;
        Folder() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "vantorel-fuzz-XXXXXX").string();
            if (!mkdtemp(pattern.data())) {
                std::perror("vantorel fuzz: cannot make a scratch folder");
                std::abort();
            }
            path = pattern + "/";
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

inline void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "vantorel fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// With VANTOREL_FUZZ_VERBOSE set, says why an input was refused: to see how far a seed gets.
inline void refused(const std::exception& e) {
    static const bool verbose = std::getenv("VANTOREL_FUZZ_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "refused: %s\n", e.what());
}

[[noreturn]] inline void broken(const char* file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: %s\n", file, line, what.c_str());
    std::abort();
}

} // namespace fuzz

// A property every input must keep; a failure aborts, which the fuzzer reports as a crash
// and saves the input for.
#define FUZZ_CHECK(condition, what)                                                                \
    do {                                                                                           \
        if (!(condition)) ::fuzz::broken(__FILE__, __LINE__, std::string("broken: ") + (what));    \
    } while (false)
