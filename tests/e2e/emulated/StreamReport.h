// What the emulated-camera stream program (EmulatedStreamClient.cpp) tells the suite that started it: named
// counts and texts, written as "key value" lines to a file it replaces as a whole (a sibling, then a rename),
// so a reader never sees half of it, also after the program was killed.
#pragma once

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace Kestravion::Test {

class StreamReport
{
public:
    void set(const std::string& key, const std::string& value) { m_values[key] = value; }
    void set(const std::string& key, long long value) { m_values[key] = std::to_string(value); }

    // The text under key, empty when there is none.
    std::string text(const std::string& key) const
    {
        const auto found = m_values.find(key);
        return found == m_values.end() ? std::string() : found->second;
    }

    // The count under key, -1 when there is none or it is not a number.
    long long count(const std::string& key) const
    {
        const std::string value = text(key);
        std::size_t used = 0;
        try {
            const long long number = std::stoll(value, &used);
            return used == value.size() ? number : -1;
        } catch (const std::exception&) {
            return -1;
        }
    }

    bool write(const std::string& path) const
    {
        const std::string sibling = path + ".new";
        {
            std::ofstream out(sibling, std::ios::trunc);
            for (const auto& [key, value] : m_values)
                out << key << ' ' << value << '\n';
            if (!out.flush())
                return false;
        }
        return std::rename(sibling.c_str(), path.c_str()) == 0;
    }

    // False when the file cannot be read (not written yet).
    bool read(const std::string& path)
    {
        std::ifstream in(path);
        if (!in)
            return false;
        m_values.clear();
        for (std::string line; std::getline(in, line);) {
            const auto space = line.find(' ');
            if (space != std::string::npos)
                m_values[line.substr(0, space)] = line.substr(space + 1);
        }
        return true;
    }

    std::string all() const
    {
        std::ostringstream out;
        for (const auto& [key, value] : m_values)
            out << key << ' ' << value << '\n';
        return out.str();
    }

private:
    std::map<std::string, std::string> m_values;
};

} // namespace Kestravion::Test
