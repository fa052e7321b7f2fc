// The main of every test program: runs the cases of one group of its source files when the environment names
// them.
//
// A test program holds the suites of a whole test folder, compiled together, and CTest runs each suite the
// folder declares (kestravion_add_test) as a group of that program: KESTRAVION_TEST_FILES lists the group's
// source files, relative to the source root and separated by ':', and only the cases defined in them run,
// sharded among themselves as before. An explicit --gtest_filter (a run by hand, or the re-run of a death
// test) chooses the cases instead.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace {

std::set<std::string, std::less<>> splitFiles(std::string_view list)
{
    std::set<std::string, std::less<>> files;
    while (!list.empty()) {
        const std::size_t end = list.find(':');
        if (end != 0)
            files.emplace(list.substr(0, end));
        if (end == std::string_view::npos)
            break;
        list.remove_prefix(end + 1);
    }
    return files;
}

// __FILE__ is relative to the source root in this project's builds (-ffile-prefix-map); a build without the
// map gives the absolute path, which ends in the relative one.
bool inGroup(const std::set<std::string, std::less<>>& files, std::string_view file)
{
    if (files.contains(file))
        return true;
    for (std::size_t slash = file.find('/'); slash != std::string_view::npos;
         slash = file.find('/', slash + 1))
        if (files.contains(file.substr(slash + 1)))
            return true;
    return false;
}

// Sets the filter to exactly the cases of the group's files. Fails when the group has no case, or when one of
// its cases' names is also the name of a case outside it, which the filter could not tell apart.
bool selectGroup(std::string_view list)
{
    const std::set<std::string, std::less<>> files = splitFiles(list);
    const testing::UnitTest& program = *testing::UnitTest::GetInstance();
    std::map<std::string, bool> cases;
    std::size_t total = 0;
    for (int s = 0; s < program.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *program.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& info = *suite.GetTestInfo(t);
            const bool selected = inGroup(files, info.file());
            const std::string name = std::string(suite.name()) + "." + info.name();
            const auto [entry, added] = cases.emplace(name, selected);
            if (!added && entry->second != selected) {
                std::fprintf(stderr, "test case %s is defined both in and outside the files %s\n",
                             name.c_str(), std::string(list).c_str());
                return false;
            }
            ++total;
        }
    }
    std::string filter;
    std::size_t chosen = 0;
    for (const auto& [name, selected] : cases) {
        if (!selected)
            continue;
        filter += (filter.empty() ? "" : ":") + name;
        ++chosen;
    }
    if (chosen == 0) {
        std::fprintf(stderr, "no test case is defined in the files %s\n", std::string(list).c_str());
        return false;
    }
    // A group that is the whole program keeps the default filter, which its cases may look at.
    if (chosen != total)
        GTEST_FLAG_SET(filter, filter);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const char* files = std::getenv("KESTRAVION_TEST_FILES");
    if (files && GTEST_FLAG_GET(filter) == "*" && !selectGroup(files))
        return 1;
    return RUN_ALL_TESTS();
}
