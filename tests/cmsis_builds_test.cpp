// cmsis_builds_test: the CMSIS-DSP headers run through a model of each build of the library
// (plain C; ARM_MATH_DSP or ARM_MATH_LOOPUNROLL; Helium, the Cortex-M55 and M85 vector code) as
// CMSIS-DSP's documentation comments describe what each one reads and writes, compiled with the
// C compiler under the address sanitizer; every output is held bit for bit against the design's
// own taps in exact integer arithmetic (and exact sums for f32).  The model is written from the
// library's documentation, not from the header's code:
//   arm_fir_init_q15.c  numTaps even and at least 4; pState numTaps + blockSize with
//                       ARM_MATH_DSP, else numTaps + blockSize - 1; on Helium the coefficient
//                       array a multiple of 8, "the additional coefficients must be set to 0",
//                       numTaps still its right value
//   arm_fir_init_q31.c  Helium: coefficients a multiple of 4; the state's first 8 ceil(B/4)
//                       samples temporary data, numTaps + 8 ceil(B/4) + blockSize - 1 in all
//   arm_fir_init_f32.c  Helium: coefficients a multiple of 4; the first blockSize samples
//                       temporary, numTaps + 2 blockSize - 1 in all
//   arm_fir_q15.c       64-bit accumulator of 2.30 products, truncated to 34.15 (the low 15 bits
//                       dropped), saturated to 1.15; on Helium 8 samples stored for every 4
//                       outputs (numTaps - 1 + 8 ceil(B/4)) and vector loads of 8 that reach
//                       4 floor(B/4) + 8 ceil(numTaps/8) + 4
//   arm_fir_q31.c       2.62 accumulator, shifted right by 31 and saturated to 1.31; Helium
//                       measured to write numTaps - 1 + 12 ceil(B/4) at small block sizes
// A vector lane beyond numTaps carries some sample that is not the filter's: the model gives it
// a fixed nonzero value, so a coefficient there that is not zero shows in the outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/fixed_point.h"
#include "formats/c_names.h"
#include "formats/hardware_formats.h"
#include "support/design_model.h"
#include "support/require_tool.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

using formats::Quantised;

// The model of the library, one build chosen by FIR_MODEL_BUILD: 0 plain C, 1 ARM_MATH_DSP or
// ARM_MATH_LOOPUNROLL, 2 Helium (which has the DSP extension too).
const char* const arm_math_model = R"(#ifndef ARM_MATH_MODEL_H
#define ARM_MATH_MODEL_H
#include <stdint.h>
#include <string.h>
typedef int16_t q15_t;
typedef int32_t q31_t;
typedef int64_t q63_t;
typedef float float32_t;
typedef enum { ARM_MATH_SUCCESS = 0, ARM_MATH_ARGUMENT_ERROR = -1 } arm_status;
typedef struct { uint16_t numTaps; q15_t *pState; const q15_t *pCoeffs; } arm_fir_instance_q15;
typedef struct { uint16_t numTaps; q31_t *pState; const q31_t *pCoeffs; } arm_fir_instance_q31;
typedef struct { uint16_t numTaps; float32_t *pState; const float32_t *pCoeffs; } arm_fir_instance_f32;

enum { MODEL_Q15, MODEL_Q31, MODEL_F32 };
#define MODEL_POISON 1000 /* what a lane beyond the filter's samples carries */
static volatile long model_sink;

static uint32_t model_up(uint32_t n, uint32_t m) { return (n + m - 1) / m * m; }
static uint32_t model_max(uint32_t a, uint32_t b) { return a > b ? a : b; }

/* how many coefficients the build reads */
static uint32_t model_coefficients_read(int type, uint32_t n)
{
    if (FIR_MODEL_BUILD != 2) return n;
    return model_up(n, type == MODEL_Q15 ? 8 : 4);
}
/* how much of pState init clears */
static uint32_t model_cleared(int type, uint32_t n, uint32_t b)
{
    if (type == MODEL_Q15) return FIR_MODEL_BUILD >= 1 ? n + b : n + b - 1;
    if (FIR_MODEL_BUILD == 2) return type == MODEL_Q31 ? n + 8 * ((b + 3) / 4) + b - 1 : n + 2 * b - 1;
    return n + b - 1;
}
/* how much of pState a call reads or writes */
static uint32_t model_touched(int type, uint32_t n, uint32_t b)
{
    uint32_t g = (b + 3) / 4;
    if (FIR_MODEL_BUILD == 2) {
        if (type == MODEL_Q15) return model_max(model_max(n - 1 + 8 * g, 4 * (b / 4) + model_up(n, 8) + 4), n + b);
        if (type == MODEL_Q31) return model_max(n - 1 + 12 * g, n + 8 * g + b - 1);
        return n + 2 * b - 1;
    }
    return model_cleared(type, n, b);
}

/* One call: the temporary data first (written), the numTaps - 1 earlier samples and the block
   after it, every element of the touched length read; outputs from the history and the
   coefficients read; the last numTaps - 1 samples kept at the history's start. */
#define MODEL_FIR(T, ACC, TYPE, OUT)                                                            \
    uint32_t n = S->numTaps, touched = model_touched(TYPE, n, blockSize), i, k;                \
    uint32_t base = touched - (n - 1 + blockSize), read = model_coefficients_read(TYPE, n);    \
    T *st = S->pState;                                                                          \
    long sum = 0;                                                                               \
    for (i = 0; i < base; i++) st[i] = (T)MODEL_POISON;                                         \
    for (i = 0; i < touched; i++) sum += (long)st[i];                                           \
    model_sink = sum;                                                                           \
    memcpy(st + base + n - 1, pSrc, blockSize * sizeof(T));                                     \
    for (i = 0; i < blockSize; i++) {                                                           \
        ACC acc = 0;                                                                            \
        for (k = 0; k < read; k++) {                                                            \
            T v = k < n ? st[base + i + k] : (T)MODEL_POISON;                                   \
            acc += (ACC)v * S->pCoeffs[k];                                                      \
        }                                                                                       \
        OUT;                                                                                    \
    }                                                                                           \
    memmove(st + base, st + base + blockSize, (n - 1) * sizeof(T));

static arm_status arm_fir_init_q15(arm_fir_instance_q15 *S, uint16_t numTaps, const q15_t *pCoeffs,
                                   q15_t *pState, uint32_t blockSize)
{
    if (numTaps < 4 || numTaps % 2 != 0) return ARM_MATH_ARGUMENT_ERROR;
    S->numTaps = numTaps;
    S->pCoeffs = pCoeffs;
    S->pState = pState;
    memset(pState, 0, model_cleared(MODEL_Q15, numTaps, blockSize) * sizeof(q15_t));
    return ARM_MATH_SUCCESS;
}
static void arm_fir_q15(const arm_fir_instance_q15 *S, const q15_t *pSrc, q15_t *pDst, uint32_t blockSize)
{
    /* >> of a negative value: arithmetic on every compiler this runs on, as CMSIS relies */
    MODEL_FIR(q15_t, q63_t, MODEL_Q15,
              acc >>= 15; pDst[i] = (q15_t)(acc > 32767 ? 32767 : acc < -32768 ? -32768 : acc))
}
static void arm_fir_init_q31(arm_fir_instance_q31 *S, uint16_t numTaps, const q31_t *pCoeffs, q31_t *pState,
                             uint32_t blockSize)
{
    S->numTaps = numTaps;
    S->pCoeffs = pCoeffs;
    S->pState = pState;
    memset(pState, 0, model_cleared(MODEL_Q31, numTaps, blockSize) * sizeof(q31_t));
}
static void arm_fir_q31(const arm_fir_instance_q31 *S, const q31_t *pSrc, q31_t *pDst, uint32_t blockSize)
{
    MODEL_FIR(q31_t, q63_t, MODEL_Q31,
              acc >>= 31; pDst[i] = (q31_t)(acc > 2147483647 ? 2147483647 : acc < -2147483647 - 1 ? -2147483647 - 1 : acc))
}
static void arm_fir_init_f32(arm_fir_instance_f32 *S, uint16_t numTaps, const float32_t *pCoeffs,
                             float32_t *pState, uint32_t blockSize)
{
    S->numTaps = numTaps;
    S->pCoeffs = pCoeffs;
    S->pState = pState;
    memset(pState, 0, model_cleared(MODEL_F32, numTaps, blockSize) * sizeof(float32_t));
}
static void arm_fir_f32(const arm_fir_instance_f32 *S, const float32_t *pSrc, float32_t *pDst, uint32_t blockSize)
{
    MODEL_FIR(float32_t, float32_t, MODEL_F32, pDst[i] = acc)
}
#endif
)";

enum class Type { q15, q31, f32 };

const char* type_name(Type t) { return t == Type::q15 ? "q15" : t == Type::q31 ? "q31" : "f32"; }

struct Case {
    std::string id;
    Type type;
    std::vector<double> x;  // the design's taps
    int block;
    std::vector<std::int64_t> integers;  // q15 and q31: the quantised taps; f32: x in 2^-10 units
    std::vector<std::int64_t> input;     // the samples (f32: integers, exact as floats)
};

// Designs of 3 to 101 taps (odd and even, symmetric and not), each as q15, q31 and f32, at block
// sizes 1, 5 and 32: the Helium loops' tails, and above and below 32 taps.
std::vector<Case> cases(Type type)
{
    using fir_test::Kind;
    struct Shape {
        const char* name;
        std::vector<double> x;
    };
    std::vector<Shape> shapes;
    auto classic = [](Kind k, short n, float u, float l) {
        std::vector<double> x;
        for (float v : fir_test::model_coefficients({k, n, u, l})) x.push_back(v);
        return x;
    };
    shapes.push_back({"lp21", classic(Kind::lowpass, 21, 1.0f, 0)});
    shapes.push_back({"hp3", classic(Kind::highpass, 3, 1.0f, 0)});
    shapes.push_back({"bp36", classic(Kind::bandpass, 36, 0.8f, 1.6f)});
    shapes.push_back({"lp101", classic(Kind::lowpass, 101, 0.7f, 0)});
    std::vector<double> skew;  // no symmetry: a wrong order or a delay shows at once
    for (int j = 0; j < 19; j++) skew.push_back(0.45 * std::sin(0.7 * j + 0.2) / (1 + 0.3 * j));
    shapes.push_back({"skew19", skew});

    std::vector<Case> out;
    for (const Shape& s : shapes)
        for (Type t : {type})
            for (int block : {1, 5, 32}) {
                Case c;
                c.id = std::string(s.name) + "_" + type_name(t) + "_b" + std::to_string(block);
                c.type = t;
                c.block = block;
                c.x = s.x;
                if (t == Type::f32) {
                    // taps that are multiples of 2^-10, so that every float sum is exact in any order
                    for (double& v : c.x) v = std::ldexp(std::round(std::ldexp(v, 10)), -10);
                    for (double v : c.x) c.integers.push_back(static_cast<std::int64_t>(std::ldexp(v, 10)));
                } else {
                    const Quantised q =
                        formats::quantise(c.x, {t == Type::q15 ? 16 : 32, -1, formats::Rounding::nearest,
                                                formats::Scaling::none});
                    c.integers = q.taps;
                }
                const std::size_t n = c.x.size();
                const std::size_t length = static_cast<std::size_t>(block) * ((2 * n + 40) / block + 2);
                std::uint32_t seed = 12345u + static_cast<std::uint32_t>(n * 7 + block);
                for (std::size_t i = 0; i < length; i++) {
                    seed = seed * 1664525u + 1013904223u;
                    const std::int64_t r = static_cast<std::int64_t>(seed >> 8) - (1 << 23);  // 24 bits
                    // q15 full scale (saturating sums included); q31 with the log2(N) bits of
                    // headroom the accumulator needs; f32 small integers
                    c.input.push_back(t == Type::q15 ? r / 256 : t == Type::q31 ? r * 16 : r / 4096);
                }
                out.push_back(c);
            }
    return out;
}

// The exact outputs of the design's own taps, as each type's documented arithmetic ends them.
std::vector<std::int64_t> exact_outputs(const Case& c)
{
    std::vector<std::int64_t> y;
    for (std::size_t n = 0; n < c.input.size(); n++) {
        __int128 acc = 0;
        for (std::size_t j = 0; j < c.integers.size() && j <= n; j++) acc += static_cast<__int128>(c.integers[j]) * c.input[n - j];
        if (c.type == Type::f32) {
            // the sum in units of 2^-10: below 2^23, so the float holds it exactly
            const double v = std::ldexp(static_cast<double>(acc), -10);
            EXPECT_LT(std::fabs(v), std::ldexp(1.0, 13)) << c.id;
            const float f = static_cast<float>(v);
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            y.push_back(bits);
            continue;
        }
        const int shift = c.type == Type::q15 ? 15 : 31;
        const __int128 top = (__int128{1} << shift) - 1, bottom = -(__int128{1} << shift);
        __int128 v = acc >> shift;  // floor, as dropping the low bits does
        v = v > top ? top : v < bottom ? bottom : v;
        y.push_back(static_cast<std::int64_t>(v));
    }
    return y;
}

std::string program(const std::vector<Case>& all)
{
    std::string p = "#include <stdio.h>\n#include <string.h>\n";
    for (const Case& c : all) p += "#include \"" + c.id + ".h\"\n";
    p += "int main(void)\n{\n";
    for (const Case& c : all) {
        const std::string m = formats::macro_case(c.id), type = std::string(type_name(c.type)),
                          ctype = c.type == Type::f32 ? "float32_t" : type + "_t";
        p += "    {\n        static const " + ctype + " in[] = {";
        for (std::size_t i = 0; i < c.input.size(); i++) p += (i ? "," : "") + std::to_string(c.input[i]);
        p += "};\n        static " + ctype + " state[" + m + "_STATE_SIZE];\n";
        p += "        " + ctype + " out[" + m + "_BLOCK_SIZE];\n        arm_fir_instance_" + type + " fir;\n";
        p += "        unsigned b, i;\n";
        if (c.type == Type::q15)
            p += "        if (arm_fir_init_q15(&fir, " + m + "_NUM_TAPS, " + c.id + ", state, " + m +
                 "_BLOCK_SIZE) != ARM_MATH_SUCCESS) return 1;\n";
        else
            p += "        arm_fir_init_" + type + "(&fir, " + m + "_NUM_TAPS, " + c.id + ", state, " + m + "_BLOCK_SIZE);\n";
        p += "        printf(\"" + c.id + "\");\n";
        p += "        for (b = 0; b + " + m + "_BLOCK_SIZE <= sizeof in / sizeof in[0]; b += " + m + "_BLOCK_SIZE) {\n";
        p += "            arm_fir_" + type + "(&fir, in + b, out, " + m + "_BLOCK_SIZE);\n";
        if (c.type == Type::f32)
            p += "            for (i = 0; i < " + m +
                 "_BLOCK_SIZE; i++) { unsigned long u = 0; uint32_t w; memcpy(&w, &out[i], 4); u = w; printf(\" %lu\", u); }\n";
        else
            p += "            for (i = 0; i < " + m + "_BLOCK_SIZE; i++) printf(\" %ld\", (long)out[i]);\n";
        p += "        }\n        printf(\"\\n\");\n    }\n";
    }
    p += "    return 0;\n}\n";
    return p;
}

class CmsisBuilds : public testing::TestWithParam<Type> {};

TEST_P(CmsisBuilds, EveryBuildsReadsAndWritesStayInTheHeadersBuffersAndTheOutputsAreExact)
{
    FIR_REQUIRE_TOOL(FIR_TEST_CC);
    const std::vector<Case> all = cases(GetParam());
    fir_test::TempDir dir;
    ASSERT_EQ(fir_test::run_command("mkdir '" + dir.file("model") + "'").status, 0);
    dir.write("model/arm_math.h", arm_math_model);
    for (const Case& c : all) {
        std::string h;
        if (c.type == Type::f32) {
            h = formats::cmsis_header(c.x, nullptr, {c.id, c.block}, {"a test"});
        } else {
            const Quantised q = formats::quantise(c.x, {c.type == Type::q15 ? 16 : 32, -1, formats::Rounding::nearest,
                                                        formats::Scaling::none});
            h = formats::cmsis_header(c.x, &q, {c.id, c.block}, {"a test"});
        }
        dir.write(c.id + ".h", h);
    }
    dir.write("run.c", program(all));
    for (int build : {0, 1, 2}) {
        SCOPED_TRACE("build " + std::to_string(build) + " (0 plain C, 1 ARM_MATH_DSP or ARM_MATH_LOOPUNROLL, 2 Helium)");
        const std::string cmd = "cd '" + dir.path() + "' && '" FIR_TEST_CC "' -std=c99 -O1 -g -fsanitize=address "
                                "-fno-omit-frame-pointer -I model -DFIR_MODEL_BUILD=" +
                                std::to_string(build) + " run.c -o run" + std::to_string(build) +
                                " && ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 ./run" + std::to_string(build);
        const fir_test::PipeResult r = fir_test::run_command(cmd);
        EXPECT_EQ(r.status, 0) << cmd << "\n" << r.err.substr(0, 3000);
        const std::vector<std::string> lines = fir_test::lines_of(r.out);
        EXPECT_EQ(lines.size(), all.size());
        if (lines.size() != all.size()) continue;
        for (std::size_t i = 0; i < all.size(); i++) {
            const Case& c = all[i];
            const std::vector<std::int64_t> want = exact_outputs(c);
            std::string expected = c.id;
            for (std::int64_t v : want) expected += " " + std::to_string(v);
            EXPECT_EQ(lines[i], expected) << c.id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, CmsisBuilds, testing::Values(Type::q15, Type::q31, Type::f32),
                         [](const testing::TestParamInfo<Type>& info) { return std::string(type_name(info.param)); });

}  // namespace
