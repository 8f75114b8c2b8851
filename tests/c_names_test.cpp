// c_names_test: the one C-name rule of every C header both faces write, and the mending of a file
// name into a C name; what the compilers make of the names is the hostile table's business.
#include <gtest/gtest.h>

#include <string>

#include "formats/c_names.h"

namespace {

TEST(CNames, TheRuleRefusesKeywordsReservedNamesAndWhatTheIncludesDefine)
{
    const struct {
        const char* name;
        bool ok;
    } names[] = {
        {"lowpass", true},     {"lp_48k", true},   {"Taps2", true},     {"x", true},
        {"int", false},        {"long", false},    {"for", false},      {"new", false},
        {"class", false},      {"restrict", false}, {"_Bad", false},    {"_x", false},
        {"a__b", false},       {"size_t", false},  {"lp_t", false},     {"INFINITY", false},
        {"NAN", false},        {"errno", false},   {"9lives", false},   {"", false},
        {"a-b", false},        {"a b", false},     {"a\nb", false},     {"\xc3\xbc", false},
        {"a23456789012345678901234567890123456789012345678", true},   // 48 characters
        {"a234567890123456789012345678901234567890123456789", false},  // 49
    };
    for (const auto& n : names) EXPECT_EQ(formats::is_c_name(n.name), n.ok) << n.name;
}

TEST(CNames, AFileNameIsMendedIntoACName)
{
    const struct {
        const char* path;
        const char* name;
    } paths[] = {
        {"lp-48k.h", "lp_48k"},
        {"/tmp/out/audio_lp.h", "audio_lp"},
        {"int.h", "fir_int"},
        {"new.h", "fir_new"},
        {"48k.h", "fir_48k"},
        {"_Bad.h", "Bad"},
        {"a__b.h", "a_b"},
        {"-x-.h", "x"},
        {"size_t.h", "fir_size_t_taps"},
        {"NAN.h", "fir_NAN"},
        {"lp\nx.h", "lp_x"},
        {"\xc3\xbc" "ber.h", "ber"},
        {".h", "h"},
        {"...", "fir_coefficients"},
        {"-", "fir_coefficients"},
        {"dir.d/taps", "taps"},
        {"a23456789012345678901234567890123456789012345678901234567890.h",
         "a23456789012345678901234567890123456789012345678"},
    };
    for (const auto& p : paths) {
        const std::string name = formats::c_name_of_path(p.path);
        EXPECT_EQ(name, p.name) << p.path;
        EXPECT_TRUE(formats::is_c_name(name)) << name;
    }
}

}  // namespace
