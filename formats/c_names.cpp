// c_names: the C-name rule and the mending of file names into C names.
#include "formats/c_names.h"

#include <cctype>

namespace formats {

namespace {

// The keywords of C (C23 included) and C++ (C++23), the alternative tokens, and the names
// the headers' own includes (math.h, stdint.h, and arm_math.h's types in the cmsis header) or
// every C program defines.
const char* const taken[] = {
    // C and C++ keywords
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "char16_t", "char32_t", "char8_t", "class", "compl", "concept", "const", "const_cast", "consteval",
    "constexpr", "constinit", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "restrict", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast",
    "struct", "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid",
    "typename", "typeof", "typeof_unqual", "union", "unsigned", "using", "virtual", "void", "volatile",
    "wchar_t", "while", "xor", "xor_eq",
    // macros and names of the headers the files include, and of every hosted C program
    "INFINITY", "NAN", "HUGE_VAL", "HUGE_VALF", "EOF", "NULL", "assert", "errno", "main", "offsetof", "stdin",
    "stdout", "stderr", "setjmp", "va_arg", "va_start", "va_end", "va_copy", "math_errhandling"};

bool identifier_character(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

const char* const c_name_rule =
    "a C identifier (letters, digits and _, not first a digit, at most 48 characters), no keyword of C or C++ "
    "and no reserved name (none starting with _, none with __, none ending in _t)";

bool is_c_name(const std::string& name)
{
    if (name.empty() || name.size() > max_c_name || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name)
        if (!identifier_character(c)) return false;
    // Names the implementation keeps for itself, and POSIX's type names.
    if (name[0] == '_' || name.find("__") != std::string::npos) return false;
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, "_t") == 0) return false;
    for (const char* k : taken)
        if (name == k) return false;
    return true;
}

std::string c_name_of_path(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::size_t dot = base.find('.');
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    std::string name;
    for (char c : base) {
        const char d = identifier_character(c) ? c : '_';
        if (d == '_' && (name.empty() || name.back() == '_')) continue;  // no leading or double underscore
        name += d;
    }
    auto fit = [](std::string& s) {
        if (s.size() > max_c_name) s.erase(max_c_name);
        while (!s.empty() && s.back() == '_') s.pop_back();
    };
    fit(name);
    if (name.empty()) return "fir_coefficients";
    if (!is_c_name(name)) {  // a keyword, a name the includes take, a leading digit
        name = "fir_" + name;
        fit(name);
    }
    if (!is_c_name(name)) name += "_taps";  // a name that ended in _t
    return is_c_name(name) ? name : "fir_coefficients";
}

std::string macro_case(const std::string& name)
{
    std::string out = name;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace formats
