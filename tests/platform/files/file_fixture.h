#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <typeinfo>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace filetest {

// A fresh game folder in a temporary directory. Relative names are raw bytes, so tests can
// make entries named in UTF-8 or in code page 932 alike.
class TempFolder {
public:
    TempFolder() : rootPath(dir.path().toStdString()) {}
    // Qt cannot remove entries whose names are not UTF-8; the standard library can.
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(rootPath, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& root() const { return rootPath; }

    std::filesystem::path at(std::string_view relative) const
    {
        return rootPath / std::filesystem::path(std::string(relative));
    }

    void makeFile(std::string_view relative, std::string_view bytes = "x") const
    {
        const std::filesystem::path path = at(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path.native(), std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }

    void makeFolder(std::string_view relative) const
    {
        std::filesystem::create_directories(at(relative));
    }

    std::string readFile(std::string_view relative) const
    {
        std::ifstream in(at(relative).native(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The names in a folder, sorted.
    std::vector<std::string> names(std::string_view relative = "") const
    {
        std::vector<std::string> result;
        for (const auto& entry : std::filesystem::directory_iterator(at(relative)))
            result.push_back(entry.path().filename().native());
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    QTemporaryDir dir;
    std::filesystem::path rootPath;
};

// Runs `action`, which must throw exactly `Error`, and returns its message.
template <typename Error, typename Action>
std::string messageOf(Action&& action)
{
    try {
        action();
    } catch (const Error& error) {
        EXPECT_EQ(typeid(error), typeid(Error)) << "threw a different error: " << error.what();
        return error.what();
    } catch (const std::exception& other) {
        ADD_FAILURE() << "threw another error: " << other.what();
        return {};
    }
    ADD_FAILURE() << "threw nothing";
    return {};
}

} // namespace filetest
