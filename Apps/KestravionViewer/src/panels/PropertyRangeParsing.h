// Reading a number property's minimum, maximum and step out of the library's range refusal.
#pragma once

#include <string>

// The refusal reads "out of range (min: %, max: %, step: %): asked %". Each returns whether all three fields
// were read; only then are minimum, maximum and step replaced. Each field must start with a number (text
// after it, such as the "f" of "1.0f", is ignored); a missing key or closing character fails the parse.
bool parseIntRange(const std::string& message, int& minimum, int& maximum, int& step);
bool parseFloatRange(const std::string& message, float& minimum, float& maximum, float& step);
