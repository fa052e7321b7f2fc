// Every method of the transport's table is a symbol that a program linking libKestravion finds: the
// library's dynamic symbols, as `nm -DC --defined-only` lists them, hold Kestravion::<class>::<method>( for
// each row that names a public method, with the row's parameter types, so that each overload counts on its
// own. The rows drive the check: a method added to the table is checked without a word here.
#include "ipc/dispatch/MethodTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Kestravion::Test {
namespace {

using KVR::MethodClass;
using KVR::MethodRow;
using KVR::ServedBy;

// The public class of a table class; empty for the reserved requests, which no class declares. The switch
// names every enumerator, so a class added to the table does not compile until it is named here.
std::string_view publicClass(MethodClass owner)
{
    switch (owner) {
    case MethodClass::Context:
        return "Context";
    case MethodClass::Device:
        return "Device";
    case MethodClass::Node:
        return "Node";
    case MethodClass::DepthNode:
        return "DepthNode";
    case MethodClass::ColorNode:
        return "ColorNode";
    case MethodClass::AudioNode:
        return "AudioNode";
    case MethodClass::UnsupportedNode:
        return "UnsupportedNode";
    case MethodClass::DepthSampleData:
        return "Depth::SampleData";
    case MethodClass::ColorSampleData:
        return "Color::SampleData";
    case MethodClass::AudioSampleData:
        return "Audio::SampleData";
    case MethodClass::DepthIMUData:
        return "Depth::IMUData";
    case MethodClass::DepthButtonEventData:
        return "Depth::ButtonEventData";
    case MethodClass::Interface:
        return "Interface";
    case MethodClass::Reserved:
        return {};
    }
    return {};
}

// One parameter type as both sides spell it, reduced to its last name: the table writes the public alias
// ("DepthNode::Configuration", "const char*") where nm prints what it stands for
// ("Kestravion::DepthNodeValues::Configuration", "char const*").
std::string typeName(std::string_view type)
{
    std::string text;
    for (const char c : type) {
        if (c != '&' && c != '*')
            text.push_back(c);
    }
    for (const std::string_view qualifier : {"const ", " const"}) {
        for (std::size_t at = text.find(qualifier); at != std::string::npos; at = text.find(qualifier))
            text.erase(at, qualifier.size());
    }
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    const std::size_t scope = text.substr(0, text.find('<')).rfind("::");
    return scope == std::string::npos ? text : text.substr(scope + 2);
}

// "A, B" as the list of its types' last names; empty for no parameters.
std::vector<std::string> parameterTypes(std::string_view list)
{
    std::vector<std::string> types;
    int depth = 0;
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= list.size(); ++i) {
        const char c = i < list.size() ? list[i] : ',';
        depth += c == '<' ? 1 : c == '>' ? -1 : 0;
        if (c != ',' || depth != 0)
            continue;
        std::string type = typeName(list.substr(begin, i - begin));
        if (!type.empty())
            types.push_back(std::move(type));
        begin = i + 1;
    }
    return types;
}

// The functions the library defines and exports: each qualified name with the parameter lists of its
// overloads. Empty when nm could not be run.
using Exports = std::map<std::string, std::set<std::vector<std::string>>>;

Exports exportedFunctions(const std::string& library)
{
    const std::string command = "nm -DC --defined-only '" + library + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    Exports exports;
    if (!pipe)
        return exports;
    // A line is "<address> <kind> <demangled name>"; the name runs to the end of the line.
    std::string line;
    for (int c = 0; (c = std::fgetc(pipe.get())) != EOF;) {
        if (c != '\n') {
            line.push_back(static_cast<char>(c));
            continue;
        }
        const std::size_t kind = line.find(' ');
        const std::size_t name = kind == std::string::npos ? kind : line.find(' ', kind + 1);
        const std::size_t open = name == std::string::npos ? name : line.find('(', name);
        const std::size_t close = open == std::string::npos ? open : line.rfind(')');
        if (close != std::string::npos && close > open)
            exports[line.substr(name + 1, open - name - 1)].insert(
                    parameterTypes(std::string_view(line).substr(open + 1, close - open - 1)));
        line.clear();
    }
    return exports;
}

// Whether the library exports Kestravion::<owner>::<method> with these parameter types.
bool exported(const Exports& exports, std::string_view owner, std::string_view method,
              std::string_view signature)
{
    const auto found = exports.find("Kestravion::" + std::string(owner) + "::" + std::string(method));
    return found != exports.end() && found->second.contains(parameterTypes(signature));
}

TEST(ExportedMethods, EveryMethodOfTheTableIsADefinedDynamicSymbol)
{
    const Exports exports = exportedFunctions(KESTRAVION_LIBRARY);
    ASSERT_FALSE(exports.empty()) << "nm -DC --defined-only " << KESTRAVION_LIBRARY << " listed nothing";
    int checked = 0;
    for (const MethodRow& row : KVR::methodTable) {
        if (row.servedBy == ServedBy::Reserved)
            continue;
        const std::string_view owner = publicClass(row.owner);
        ASSERT_FALSE(owner.empty()) << row.method << " is served but has no public class";
        EXPECT_TRUE(exported(exports, owner, row.method, row.signature))
                << "Kestravion::" << owner << "::" << row.method << "(" << row.signature << ") (id " << row.id
                << ") is not exported";
        ++checked;
    }
    // The table holds far more than a handful of public methods: a filter that skipped them would pass.
    EXPECT_GT(checked, 200);
}

// The check itself: overloads are told apart by their parameters, and a name or an overload that the
// library lacks is not found.
TEST(ExportedMethods, AMissingNameOrOverloadIsNotFound)
{
    const Exports exports = exportedFunctions(KESTRAVION_LIBRARY);
    EXPECT_TRUE(exported(exports, "Context", "_p_getDevices", ""));
    EXPECT_TRUE(exported(exports, "Context", "requestControl", "Node, int"));
    EXPECT_TRUE(exported(exports, "DepthNode", "setConfigurationByName", "const char*"));
    EXPECT_TRUE(exported(exports, "DepthNode", "_p_setImuLedsColor", "KVR::Vector<unsigned int>"));
    EXPECT_FALSE(exported(exports, "Context", "requestControl", "Node, float"));
    EXPECT_FALSE(exported(exports, "Context", "_p_getDevices", "int"));
    EXPECT_FALSE(exported(exports, "Context", "noSuchMethod", ""));
    EXPECT_TRUE(exportedFunctions("/nonexistent/libKestravion.so").empty());
}

} // namespace
} // namespace Kestravion::Test
