// A private scratch directory for one test, inside the build tree, removed with its contents afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace Kestravion::Test {

class ScratchDirectory
{
public:
    ScratchDirectory()
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        // Test programs live in <build>/bin; the scratch root beside it is found at run time, so that no
        // compile line carries the build's path and a clone in another folder reuses the compiler cache.
        const std::filesystem::path root =
                std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "test-scratch";
        std::filesystem::create_directories(root);
        std::string pattern = (root / name).string() + ".XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        m_path = pattern;
    }

    ~ScratchDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace Kestravion::Test
