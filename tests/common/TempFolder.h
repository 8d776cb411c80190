// A scratch folder per test, and reading and writing whole files in it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace quorvel::test {

inline std::string ReadBytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh folder of its own, named after the running test so that one left behind can be traced, and
// removed with everything in it when it goes out of scope, even where a test took permissions away.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("quorvel-" + TestName() + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        RestoreAccess(path_);
        std::error_code error;
        std::filesystem::remove_all(path_, error);
        if (error) ADD_FAILURE() << path_ << " was left behind: " << error.message();
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &Path() const { return path_; }
    std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

    // Writes name in the folder and gives its path.
    std::string Write(const std::string &name, const std::string &bytes) const {
        const std::filesystem::path path = path_ / name;
        WriteBytes(path, bytes);
        return path.string();
    }

    // Removes everything in the folder, for a test that starts over for each of its cases.
    void Empty() const {
        RestoreAccess(path_);
        for (const auto &entry : std::filesystem::directory_iterator(path_))
            std::filesystem::remove_all(entry.path());
    }

private:
    static std::string TestName() {
        const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test != nullptr ? test->name() : "test";
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name.substr(0, 48);  // room for the paths tests make inside it
    }

    // Gives the owner back every folder below path; a failure here shows as the removal's failure.
    static void RestoreAccess(const std::filesystem::path &folder) {
        std::error_code ignored;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        for (std::filesystem::directory_iterator it(folder, ignored), end; it != end; it.increment(ignored)) {
            if (it->symlink_status(ignored).type() == std::filesystem::file_type::directory)
                RestoreAccess(it->path());
        }
    }

    std::filesystem::path path_;
};

}  // namespace quorvel::test
