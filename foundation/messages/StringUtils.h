// Free string helpers: integer parsing, splitting and joining, case and line-break handling, system error
// texts, and a greatest common divisor.
#pragma once

#include <string>
#include <vector>

namespace Kestravion::Utils {

// The whole text as a decimal integer: leading blanks and a sign are allowed, values beyond the range of an
// int are clamped to its limits. Throws UFormatException "string is empty" for an empty text and "invalid
// number" when no digit is read or anything follows the number. Leaves errno as it was.
int parseInt(const std::string& text);

// The pieces between the separators, in order. Empty pieces between two separators are kept; a separator at
// the very end gives no empty last piece; an empty text gives no piece.
std::vector<std::string> split(std::string text, char separator);
// The same, but with at most maxParts pieces: the last one holds the rest of the text, separators included.
// A maxParts of 1 or less gives the whole text as one piece (none for an empty text).
std::vector<std::string> split(std::string text, char separator, int maxParts);

// The parts in order with the separator between neighbours; an empty vector gives an empty text.
std::string join(std::vector<std::string> parts, std::string separator);

// Removes every occurrence of c from text.
void stripChar(std::string& text, char c);

// The rest of text after prefix when text begins with it, otherwise text unchanged.
std::string removePrefix(std::string text, std::string prefix);

// Cuts the text at its last line break: the last "\r\n", else the last "\n", else the last "\r". A text
// without any line break is returned unchanged.
std::string removeNewline(std::string text);

// Byte-wise case conversion in the process locale.
std::string toLower(std::string text);
std::string toUpper(std::string text);

// The system's text for an error number.
std::string errorText(int error);
// Whether the error number says that the process or the system ran out of a resource: descriptors (EMFILE,
// ENFILE) or memory (ENOMEM).
bool isResourceShortage(int error);
// The system's text for the current errno.
std::string getLastError();
// "prefix (text of errno)"; errno is read before anything else can change it. Never fails.
std::string formatLastError(std::string prefix);

// The greatest common divisor of a and b; both must be greater than 0.
int gcd(int a, int b);

} // namespace Kestravion::Utils
