// quantisation_options: parsing of the fixed-point options, and their checks across each other.
#include "app/quantisation_options.h"

#include <cstdlib>
#include <utility>

#include "app/command_words.h"
#include "formats/coefficient_formats.h"

namespace app {

namespace {

// A whole number without sign or blanks, within [low, high].
bool whole_number(const std::string& text, long low, long high, int& value)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < low || v > high) return false;
    value = static_cast<int>(v);
    return true;
}

const char* const option_names[] = {"--quantize", "--fraction-bits", "--rounding",
                                    "--scale",    "--coe-radix",     "--block-size"};

}  // namespace

bool is_quantisation_option(const std::string& name)
{
    for (const char* n : option_names)
        if (name == n) return true;
    return false;
}

std::string set_quantisation_option(const std::string& name, const std::string& value, QuantisationOptions& options)
{
    static const std::pair<const char*, Rounding> roundings[] = {
        {"nearest", Rounding::nearest}, {"truncate", Rounding::truncate}, {"floor", Rounding::floor},
        {"convergent", Rounding::convergent}};
    static const std::pair<const char*, Scale> scales[] = {{"none", Scale::none}, {"max", Scale::max}};
    static const std::pair<const char*, int> radices[] = {{"10", 10}, {"16", 16}, {"2", 2}};
    if (name == "--quantize") {
        if (!whole_number(value, min_bits, max_bits, options.bits)) return "--quantize takes a word length from 2 to 32 bits";
        options.on = true;
    } else if (name == "--fraction-bits") {
        options.fraction_bits_given = true;
        if (!whole_number(value, 0, max_fraction_bits, options.fraction_bits))
            return "--fraction-bits takes a number of bits from 0 to 62";
    } else if (name == "--rounding") {
        options.rounding_given = true;
        if (!named(value, roundings, options.rounding)) return "--rounding takes nearest, truncate, floor or convergent";
    } else if (name == "--scale") {
        options.scale_given = true;
        if (!named(value, scales, options.scale)) return "--scale takes none or max";
    } else if (name == "--coe-radix") {
        if (!named(value, radices, options.coe_radix)) return "--coe-radix takes 10, 16 or 2";
    } else if (name == "--block-size") {
        if (!whole_number(value, 1, max_block_size, options.block_size))
            return "--block-size takes a number of samples from 1 to " + std::to_string(max_block_size);
    }
    return "";
}

bool quantisation_option(int argc, const char* const* argv, int& i, QuantisationOptions& options, std::string& error)
{
    for (const char* name : option_names) {
        std::string value;
        bool missing = false;
        if (!option_value(name, argc, argv, i, value, missing)) continue;
        // a missing value is refused as a bad one
        error = set_quantisation_option(name, missing ? std::string() : value, options);
        return true;
    }
    return false;
}

std::string quantisation_options_problem(const QuantisationOptions& options, formats::Format format,
                                         const std::string& format_option)
{
    const formats::FormatRow& row = formats::row_of(format);
    const std::string named = format_option + "=" + row.word;
    if (!options.on) {
        if (options.fraction_bits_given) return "--fraction-bits needs --quantize=B";
        if (options.rounding_given) return "--rounding needs --quantize=B";
        if (options.scale_given) return "--scale needs --quantize=B";
        if (!row.real) return named + " holds integers: it needs --quantize=B";
        if (options.coe_radix != 10)
            return "--coe-radix=" + std::to_string(options.coe_radix) +
                   " needs --quantize=B (only integers are written in radix 16 or 2)";
        return "";
    }
    const int f = options.fraction_bits < 0 ? options.bits - 1 : options.fraction_bits;
    if (options.scale != Scale::max && f >= options.bits)
        return "--fraction-bits must be less than the --quantize word length (" + std::to_string(options.bits) +
               "), unless --scale=max sets the scale";
    const int* lengths = row.word_lengths;
    if (lengths[0] && options.bits != lengths[0] && options.bits != lengths[1])
        return named + " takes " + row.word_length_rule;
    return "";
}

}  // namespace app
