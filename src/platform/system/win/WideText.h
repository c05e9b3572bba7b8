#pragma once
// UTF-8, the program's text, and UTF-16, the text of the Windows API: converted only where a
// call crosses into the system.

#include <string>

namespace tapestra {

// Invalid UTF-8 becomes U+FFFD.
std::wstring Widen(const std::string& utf8);
// Unpaired surrogates become U+FFFD.
std::string Narrow(const std::wstring& utf16);
std::string Narrow(const wchar_t* utf16, std::size_t length);

}  // namespace tapestra
