// terminal_input tests: the one reader of terminal input, from one table: what each token is,
// how long, whether it is complete, its body, and whether it is an answer (never a key).
#include <gtest/gtest.h>

#include <string>

#include "platform/console/terminal_input.h"

namespace {

using K = platform::TokenKind;

struct TokenCase {
    const char* name;
    std::string bytes;
    bool ended;  // no more bytes will come
    K kind;
    std::size_t length;
    bool complete;
    std::string body;  // parameters of a CSI, body of a string
    char final_byte;
    bool answer;
};
// A failing case prints its name.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

class Tokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(Tokens, FirstTokenOfTheBytes)
{
    const TokenCase& c = GetParam();
    platform::Token t = platform::next_token(c.bytes, 0, c.ended);
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(t.length, c.length);
    EXPECT_EQ(t.complete, c.complete);
    if (c.kind == K::csi || c.kind == K::dcs || c.kind == K::osc || c.kind == K::apc || c.kind == K::pm ||
        c.kind == K::sos) {
        EXPECT_EQ(platform::token_body(t, c.bytes, 0), c.body);
    }
    if (c.kind == K::csi && t.complete) {
        EXPECT_EQ(t.final_byte, c.final_byte);
    }
    EXPECT_EQ(platform::is_terminal_answer(t, c.bytes, 0), c.answer);
    // The same token found in the middle of other bytes.
    std::string around = "x" + c.bytes;
    platform::Token inner = platform::next_token(around, 1, c.ended);
    EXPECT_EQ(inner.kind, t.kind);
    EXPECT_EQ(inner.length, t.length);
    EXPECT_EQ(platform::is_terminal_answer(inner, around, 1), c.answer);
}

const std::string kitty_query_answer = "\x1b_Gi=31;OK\x1b\\";
const std::string long_string = "\x1bP" + std::string(5000, 'a');

INSTANTIATE_TEST_SUITE_P(
    Table, Tokens,
    ::testing::Values(
        // plain keys
        TokenCase{"letter", "k2", false, K::character, 1, true, "", 0, false},
        TokenCase{"line_end", "\n", false, K::character, 1, true, "", 0, false},
        TokenCase{"utf8_two_bytes", "\xc3\xa9x", false, K::character, 2, true, "", 0, false},
        TokenCase{"utf8_four_bytes", "\xf0\x9f\x98\x80", false, K::character, 4, true, "", 0, false},
        TokenCase{"utf8_cut_short", "\xe2\x82", false, K::character, 2, false, "", 0, false},
        TokenCase{"utf8_cut_short_ended", "\xe2\x82", true, K::character, 2, true, "", 0, false},
        TokenCase{"utf8_stray_lead", "\xc3z", false, K::character, 1, true, "", 0, false},
        TokenCase{"stray_continuation", "\x80z", false, K::character, 1, true, "", 0, false},
        // escape and alt
        TokenCase{"escape_alone_more_may_come", "\x1b", false, K::escape, 1, false, "", 0, false},
        TokenCase{"escape_alone_ended", "\x1b", true, K::escape, 1, true, "", 0, false},
        TokenCase{"escape_escape", "\x1b\x1b[A", false, K::escape, 1, true, "", 0, false},
        TokenCase{"alt_letter", "\x1bx", false, K::alt, 2, true, "", 0, false},
        TokenCase{"alt_utf8", "\x1b\xc3\xa9", false, K::alt, 3, true, "", 0, false},
        // control sequences: keys
        TokenCase{"arrow", "\x1b[A1", false, K::csi, 3, true, "", 'A', false},
        TokenCase{"function_key", "\x1b[15~", false, K::csi, 5, true, "15", '~', false},
        TokenCase{"modified_arrow", "\x1b[1;5C", false, K::csi, 6, true, "1;5", 'C', false},
        TokenCase{"csi_cut_short", "\x1b[1;5", false, K::csi, 5, false, "", 0, false},
        TokenCase{"csi_cut_short_ended", "\x1b[", true, K::csi, 2, false, "", 0, false},
        TokenCase{"csi_with_intermediate", "\x1b[2 q", false, K::csi, 5, true, "2", 'q', false},
        TokenCase{"csi_broken_by_a_control", "\x1b[1\n", false, K::broken, 3, true, "", 0, false},
        TokenCase{"ss3_f1", "\x1bOP", false, K::ss3, 3, true, "", 0, false},
        TokenCase{"ss3_cut_short", "\x1bO", false, K::ss3, 2, false, "", 0, false},
        // control sequences: answers
        TokenCase{"device_attributes", "\x1b[?62;4;22c21\n", false, K::csi, 11, true, "?62;4;22", 'c', true},
        TokenCase{"cell_size", "\x1b[6;18;9t", false, K::csi, 9, true, "6;18;9", 't', true},
        TokenCase{"text_area_pixels", "\x1b[4;432;720t", false, K::csi, 12, true, "4;432;720", 't', true},
        TokenCase{"t_without_numbers_is_no_answer", "\x1b[t", false, K::csi, 3, true, "", 't', false},
        TokenCase{"c_without_private_marker_is_no_answer", "\x1b[62c", false, K::csi, 5, true, "62", 'c', false},
        TokenCase{"device_attributes_cut_short", "\x1b[?62;4", false, K::csi, 7, false, "", 0, false},
        // control strings: answers, ended by ST or BEL
        TokenCase{"kitty_answer", kitty_query_answer + "1", false, K::apc, 12, true, "Gi=31;OK", 0, true},
        TokenCase{"kitty_answer_cut_short", "\x1b_Gi=31;OK", false, K::apc, 10, false, "Gi=31;OK", 0, false},
        TokenCase{"kitty_answer_before_st_completes", "\x1b_Gi=31;OK\x1b", false, K::apc, 11, false, "Gi=31;OK\x1b", 0,
                  false},
        TokenCase{"dcs_with_st", "\x1bP1+r544e\x1b\\", false, K::dcs, 11, true, "1+r544e", 0, true},
        TokenCase{"osc_with_bel", "\x1b]11;rgb:0/0/0\a", false, K::osc, 15, true, "11;rgb:0/0/0", 0, true},
        TokenCase{"osc_with_st", "\x1b]10;rgb:f/f/f\x1b\\", false, K::osc, 16, true, "10;rgb:f/f/f", 0, true},
        TokenCase{"apc_with_bel", "\x1b_Gi=31;OK\a", false, K::apc, 11, true, "Gi=31;OK", 0, true},
        TokenCase{"pm", "\x1b^note\x1b\\", false, K::pm, 8, true, "note", 0, true},
        TokenCase{"sos", "\x1bXtext\a", false, K::sos, 7, true, "text", 0, true},
        TokenCase{"escape_inside_a_string", "\x1bPa\x1b" "b\x1b\\", false, K::dcs, 7, true, "a\x1b" "b", 0, true},
        TokenCase{"string_without_end_is_cut_at_the_limit", long_string, false, K::dcs, 4096, true,
                  std::string(4094, 'a'), 0, true}),
    [](const ::testing::TestParamInfo<TokenCase>& i) { return std::string(i.param.name); });

// A run of bytes read as the keyboard and the probe read it: token after token.
TEST(Tokens, ARunOfKeysAndAnswersIsCutWhereEachEnds)
{
    const std::string bytes = "1\x1b[A\x1b[?62;c\xc3\xa9" "\x1b_Gi=31;OK\x1b\\\x1bOP\x1b]11;x\a\r";
    std::vector<std::pair<K, bool>> want = {{K::character, false}, {K::csi, false}, {K::csi, true},
                                            {K::character, false}, {K::apc, true},  {K::ss3, false},
                                            {K::osc, true},        {K::character, false}};
    std::size_t at = 0;
    for (const auto& w : want) {
        ASSERT_LT(at, bytes.size());
        platform::Token t = platform::next_token(bytes, at);
        EXPECT_TRUE(t.complete);
        EXPECT_EQ(t.kind, w.first) << at;
        EXPECT_EQ(platform::is_terminal_answer(t, bytes, at), w.second) << at;
        at += t.length;
    }
    EXPECT_EQ(at, bytes.size());
}

}  // namespace
