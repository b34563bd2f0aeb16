#pragma once
// Everything the program says about who made it, in one place. The maker is
// this project itself; no person or company is named.
#include <array>
#include <string_view>

#include "saver/maker/version.h"

namespace tavrin::saver::maker {

// The credit line that scrolls along the bottom of the cover window.
inline constexpr std::string_view kCreditLine = "Tavrin Screen Saver project - free software - online, 2026";

// The band behind the credit line: four spaces each side of a short text
// naming the compiler that really built this file, read from the compiler's
// own version macros.
#define TAVRIN_MAKER_STR2(x) #x
#define TAVRIN_MAKER_STR(x) TAVRIN_MAKER_STR2(x)
#if defined(__clang__)
#define TAVRIN_MAKER_COMPILER "Clang " TAVRIN_MAKER_STR(__clang_major__) "." TAVRIN_MAKER_STR(__clang_minor__)
#elif defined(__MINGW64__) && defined(__GNUC__)
#define TAVRIN_MAKER_COMPILER "MinGW-w64 GNU C++ " TAVRIN_MAKER_STR(__GNUC__) "." TAVRIN_MAKER_STR(__GNUC_MINOR__)
#elif defined(__GNUC__)
#define TAVRIN_MAKER_COMPILER "GNU C++ " TAVRIN_MAKER_STR(__GNUC__) "." TAVRIN_MAKER_STR(__GNUC_MINOR__)
#elif defined(_MSC_VER)
#define TAVRIN_MAKER_COMPILER "Microsoft C++ " TAVRIN_MAKER_STR(_MSC_VER)
#else
#define TAVRIN_MAKER_COMPILER "C++"
#endif
inline constexpr std::string_view kBandText = "    Compiled with " TAVRIN_MAKER_COMPILER "    ";

// What the program file says about itself in its version resource.
inline constexpr std::string_view kProductName = "Tavrin Screen Saver";
inline constexpr std::string_view kCompanyName = "Tavrin Screen Saver project";
inline constexpr std::string_view kFileDescription = "Tavrin Screen Saver";
inline constexpr std::string_view kCopyright = "Free software, 2026";
// Its version, kVersionText, is filled in by the build (version.h.in).

// The project's web address: with its scheme as the settings dialog shows
// it, and as the bare host name the web link command is given. The project
// has no site of its own yet; the address lies in the reserved ".example"
// domain so that it can never lead to somebody else's site.
inline constexpr std::string_view kWebAddress = "https://tavrin.example";
inline constexpr std::string_view kWebHost = "tavrin.example";

// Who answers for the Linux package (its Maintainer field). Like the web
// address it lies in the reserved ".example" domain.
inline constexpr std::string_view kPackageMaintainer = "Tavrin Screen Saver project <maintainers@tavrin.example>";

// The five lines of contact text in the settings dialog: the office and its
// trade, its location, two telephone numbers, the programmer credit, and a
// last line holding a single space. The project has no office, place or
// telephone, and says so.
inline constexpr std::array<std::string_view, 5> kContactLines = {
    "مشروع شاشة توقف تافرين - برمجيات حرة",
    "على الشبكة - بلا مقر - بلا عنوان",
    "لا هاتف       لا فاكس",
    "البرمجة : فريق مشروع تافرين",
    " ",
};

}  // namespace tavrin::saver::maker
