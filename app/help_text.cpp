// help_text: the short usage shown after a refused command line and the whole --help text of
// each face.  The options' words here and in man/fir.1 follow the table in command_line.cpp.
#include "app/help_text.h"

#include "formats/coefficient_formats.h"

namespace app {

namespace {

// The quantisation's lines of --help, the same in both faces (a macro, so that each help text
// stays one literal).
#define FIR_QUANTISATION_HELP \
    "  --quantize=B      write the coefficients as signed B-bit integers (B from 2 to 32),\n" \
    "                    in Q1.(B-1) unless --fraction-bits says otherwise; a tap that does\n" \
    "                    not fit is saturated and reported, and the run's status is 1\n" \
    "  --fraction-bits=F the integers are the coefficients times 2^F (QB-F.F); F < B\n" \
    "  --rounding=MODE   nearest (halves away from zero, the default), truncate (toward\n" \
    "                    zero), floor (toward minus infinity: Vitis HLS's AP_TRN) or\n" \
    "                    convergent (halves to even: AP_RND_CONV)\n" \
    "  --scale=none|max  max: scale the coefficients so that the largest magnitude is\n" \
    "                    2^(B-1)-1; the files say the gain as a factor and in dB\n" \
    "  --coe-radix=R     10 (the default), 16 or 2 for the coe format's integers (two's\n" \
    "                    complement, sign-extended to the top digit)\n" \
    "  --block-size=N    the samples per call of arm_fir_* for the cmsis header's state\n" \
    "                    buffer (default 32)\n"

// Holds the words of the usage and help texts and joins them on request. usage_of picks the short
// text of a face, and help_of sets usage text at the head of the long one, so the usage shown
// after a refused command line and the top of the help come from the same literals. The names in
// the FORMAT lists come from formats::format_words at each call, while the explanations of the
// formats are typed in the literals here. No state is kept, so the two functions can be called in
// any order.
const char* const classic_usage =
    "Usage: fir [--display=auto|window|terminal|none] [--save-plots=DIR] [--save-coefficients=DIR]\n"
    "           [--coefficient-format=FORMAT] [--coefficient-name=IDENT]\n"
    "           [--save-response=DIR]\n"
    "           [--quantize=B [--fraction-bits=F] [--rounding=nearest|truncate|floor|convergent] [--scale=none|max]\n"
    "            [--coe-radix=10|16|2] [--block-size=N]] [--help] [--version] [--]\n"
    "       fir design TYPE ... | fir analyse [FILE|-] ... (fir design --help)";

// Starts at its first sentence because help_of puts the usage before it, and ends with a line
// break of its own. The pieces are joined by the compiler, so FIR_QUANTISATION_HELP and
// FIR_DISPLAYS must both expand to string literals; a variable in either place would not compile.
// The macro ends in a line break, and so must the piece before it, or two options would run into
// one line. Its numbers work out so: --quantize=16 means Q1.15, where 0.5 becomes 0.5 x 2^15 =
// 16384, and --scale=max brings the largest magnitude to 2^15 - 1 = 32767.
const char* const classic_help =
    "Design FIR filters and analyse them.  Without a subcommand: the classic dialogue, which\n"
    "designs low-pass, high-pass, band-pass and band-reject filters by the window method with\n"
    "a rectangular window and plots their amplitude response.  fir design and fir analyse are\n"
    "the designer's commands (below).  Every option: man fir.\n"
    "\n"
    "  --display=KIND    where plots are shown:\n"
    "                      auto      the terminal's pixel graphics, else a window, else\n"
    "                                symbols in the terminal, else nowhere (the default)\n"
    "                      window    a window on the desktop\n"
    "                      terminal  the terminal itself (pixel graphics or symbols)\n"
    "                      none      nowhere\n"
    "  --save-plots=DIR  also write every plot to DIR/plot-001.png, plot-002.png, ...\n"
    "  --save-coefficients=DIR\n"
    "                    also write each design's coefficients to DIR/coefficients-001.EXT,\n"
    "                    coefficients-002.EXT, ... (numbered as the plots)\n"
    "  --coefficient-format=FORMAT\n"
    "                    how the coefficients are written (EXT):\n"
    "                      text  comment lines (#) on the design, one value per line (txt,\n"
    "                            the default; numpy.loadtxt and Octave's load read it)\n"
    "                      csv   index,coefficient (csv)\n"
    "                      c     a header for C and C++ with a static const float array (h)\n"
    "                      coe   the coefficient file of FPGA filter generators (coe)\n"
    "                      cmsis a header for CMSIS-DSP's arm_fir_init_f32, or _q15 and\n"
    "                            _q31 with --quantize=16 or 32 (h)\n"
    "                      intel Intel FIR II: every coefficient on one line (txt)\n"
    "                      readmemh  Verilog's $readmemh: one hex word per line, needs\n"
    "                            --quantize (mem)\n"
    "                      vhdl, systemverilog  a package of the integers and their widths,\n"
    "                            needs --quantize (vhd, sv)\n"
    "  --coefficient-name=IDENT\n"
    "                    name the C headers' arrays IDENT_001, IDENT_002, ... (a C identifier);\n"
    "                    without it they are named after the design (fir_lowpass_21_...)\n"
    "  --save-response=DIR\n"
    "                    also write each design's response at every frequency of its plot\n"
    "                    to DIR/response-001.csv, ...: normalized_frequency,\n"
    "                    actual_frequency, amplitude, gain_db (dB), magnitude; with\n"
    "                    --quantize also quantized_magnitude, quantized_gain_db\n"
    FIR_QUANTISATION_HELP
    "  -h, --help        show this help and exit\n"
    "  -V, --version     show the version and exit\n"
    "  --                end the options\n"
    "\nThe designer's commands (fir design --help tells more):\n"
    "  fir design TYPE --taps=N --cutoff=F[,F2...] [--sample-rate=FS] [--window=W] [--no-scale] ...\n"
    "                    a filter by the window method, as scipy.signal.firwin designs it, with\n"
    "                    its figures, true response and plot; here the cutoff sets the filter\n"
    "  fir design TYPE --passband=... --stopband=... --ripple=DB --attenuation=DB [--method=M]\n"
    "                    the shortest filter that meets those tolerances (kaiser, remez, firls)\n"
    "  fir analyse [FILE|-] ...\n"
    "                    the figures, response and plot of taps read from a file\n"
    "  fir verify FILE|DIR...\n"
    "                    re-derive each file from the command line it records and compare\n"
    "\nExit status: 0 after the farewell or at the end of the input; 1 a plot, coefficient or\n"
    "response file not written, a tap saturated by --quantize, or a standard output that can\n"
    "no longer be written (each said on standard error); 2 a bad command line, a forced\n"
    "display that cannot be opened, or a directory that cannot be created or written.\n"
    "\nDisplays in this build: " FIR_DISPLAYS "\n";

// The first two forms are told apart by their options: --cutoff with --taps fixes the length,
// while --passband, --stopband, --ripple and --attenuation leave it to be found, which is why
// --taps stands in brackets there. --stopband thus has two uses: an edge the design has to meet in
// the second form and, among the options further down, a range to measure. PICTURE abbreviates the
// plot options, and analyse_usage uses the same word, so a change of that name has to be made in
// both. The text has no line break at its end; help_of adds one.
const char* const design_usage =
    "Usage: fir design TYPE --taps=N --cutoff=F[,F2...] [--sample-rate=FS] [--window=W] [--no-scale]\n"
    "       fir design TYPE --passband=F[,F2] --stopband=S[,S2] --ripple=DB --attenuation=DB\n"
    "                  [--method=auto|kaiser|remez|firls] [--taps=N] [--grid-density=G]\n"
    "       fir design multiband|differentiator|hilbert --bands=... [--desired=...] [--weight=...]\n"
    "                  --taps=N [--method=remez|firls]\n"
    "       fir design arbitrary --frequencies=0,...,NYQ --gains=... --taps=N [--window=W] [--antisymmetric]\n"
    "                  [--minimum-phase=homomorphic|hilbert]\n"
    "                  [-o|--output=FILE] [--format=FORMAT] [--name=IDENT] [--c-type=float|double]\n"
    "                  [--quantize=B [--fraction-bits=F] [--rounding=R] [--scale=none|max] [--coe-radix=R]\n"
    "                   [--block-size=N]]\n"
    "                  [--response=FILE] [--points=M] [--stopband=F[,F2]] [PICTURE] [--show] [--display=KIND]\n"
    "                  [--vectors=DIR [--stimulus=LIST] [--input-bits=I] [--accumulator-bits=A]\n"
    "                   [--output-bits=O] [--output-rounding=R] [--saturate]]\n"
    "PICTURE: [--plot=FILE.png|.svg|.pdf] [--plot-size=WxH] [--view=V[,V...]] [--db-range=LOW,HIGH]\n"
    "         [--frequency-range=F1,F2] [--log-frequency]";
// Ends in an open "FORMAT: " with a space after it, since usage_of appends the names of the
// formats right there; anything added to this text has to go before that line. The dots after FILE
// mean that several files may be given, and - stands for standard input. The dots after
// --quantize=B stand for the further quantisation options, which design_usage spells out.
const char* const analyse_usage =
    "Usage: fir analyse [FILE|-]... [--sample-rate=FS] [-o|--output=FILE] [--format=FORMAT]\n"
    "                  [--name=IDENT] [--c-type=float|double] [--quantize=B ...] [--response=FILE]\n"
    "                  [--points=M] [--stopband=F[,F2]] [PICTURE] [--show] [--display=KIND]\n"
    "FORMAT: ";

// One text serves both subcommands, since they share the output, quantisation and plot options.
// The limits and defaults in it are typed words, not taken from constants, so a changed limit has
// to be changed here as well. The formulas can be checked by hand: --ripple=1 gives 10^(1/20) =
// 1.122 and dp = 0.122 / 2.122 = 0.0575; --attenuation=60 allows a stopband gain of 0.001;
// max(8193, 16 N) grows with the length from 513 taps on, where 16 x 513 = 8208; minimum phase
// turns 21 taps into 11.
const char* const subcommand_help =
    "fir design: a filter by the window method, from tolerances, or by another method's shape,\n"
    "with its figures, response and plot.\n"
    "  TYPE              lowpass, highpass, bandpass, bandstop (the window method, or from\n"
    "                    tolerances); multiband, differentiator, hilbert (remez; multiband also\n"
    "                    firls); arbitrary (frequency sampling, as scipy.signal.firwin2)\n"
    "  --taps=N          the number of taps, 1 to 65535 (odd where the design passes Nyquist)\n"
    "  --cutoff=F[,F2...] the cutoff (two, rising, for a band; any rising list, the bands\n"
    "                    passing and stopping in turn, as firwin): fractions of Nyquist,\n"
    "                    0 < F < 1; with --sample-rate in Hz, 0 < F < FS/2.  This sets the\n"
    "                    filter (the classic dialogue's cutoff only scales its plot's axis)\n"
    "Tolerances (instead of --cutoff; lowpass FP < FS, highpass FS < FP, bandpass\n"
    "S1 < F1 < F2 < S2, bandstop F1 < S1 < S2 < F2):\n"
    "  --passband=F[,F2] --stopband=S[,S2]  the bands' edges\n"
    "  --ripple=AP       the passband's peak-to-peak ripple in dB: the gain within 1 +- dp,\n"
    "                    dp = (10^(AP/20) - 1) / (10^(AP/20) + 1)\n"
    "  --attenuation=AS  the stopband's least attenuation in dB (at most 300): the gain at most\n"
    "                    10^(-AS/20)\n"
    "  --method=M        auto (the default: the shortest of kaiser and remez, and firls when\n"
    "                    shorter; ties to remez), kaiser, remez or firls; each gives its\n"
    "                    shortest length that meets the tolerances, checked on the true\n"
    "                    response at max(8193, 16 N) points and every band edge; with --taps,\n"
    "                    that length, and status 1 if it misses (the file is still written)\n"
    "  --grid-density=G  remez's grid points per extremal frequency (16)\n"
    "Other shapes:\n"
    "  --bands=F0,F1,... band edges in pairs; --desired one gain per band (firls: one or two,\n"
    "                    a sloped band; a differentiator's is its slope, gain = desired f/fs);\n"
    "                    --weight one per band.  hilbert has the textbook sign, H = -j sgn(w):\n"
    "                    its taps are -1 x scipy.signal.remez's\n"
    "  --frequencies=0,...,NYQ --gains=...  arbitrary: a frequency twice is a jump;\n"
    "                    --antisymmetric for types III and IV\n"
    "  --minimum-phase=M homomorphic or hilbert: the design made minimum phase (ceil(N/2)\n"
    "                    taps), as scipy.signal.minimum_phase; the report gives its magnitude\n"
    "                    error\n"
    "  --sample-rate=FS  the sample rate in Hz: cutoffs, figures and response in Hz\n"
    "  --window=W        hamming (the default, as scipy.signal.firwin; the classic dialogue's is\n"
    "                    rectangular), rectangular, hann, blackman or kaiser:BETA (0 <= BETA <=\n"
    "                    700); symmetric, as scipy.signal.get_window defines them\n"
    "  --no-scale        leave the windowed ideal response as it is (by default: unity gain at\n"
    "                    0 for lowpass and bandstop, Nyquist for highpass, the band's centre\n"
    "                    for bandpass)\n"
    "fir analyse [FILE|-]... (or fir analyze): the figures, response and plot of taps read\n"
    "  from FILE (standard input without it, or with -): every format fir design writes (text,\n"
    "  CSV, JSON, COE in radix 10, 16 or 2, $readmemh, the C and CMSIS-DSP headers, Intel FIR II,\n"
    "  the VHDL and SystemVerilog packages), one number per line (# comments), index,coefficient\n"
    "  CSV (a header row optional).  Integers are taken in the Q format the file's comments say,\n"
    "  else --fraction-bits=F's (--quantize=B: the width).  With several files, each file's\n"
    "  figures, and one picture with all of them (a legend by file name); no coefficient or\n"
    "  response file is written.\n"
    "Both:\n"
    "  -o, --output=FILE write the coefficients to FILE (default: standard output; the figures\n"
    "                    then go to standard output as # lines)\n"
    "  --format=FORMAT   text (# lines, then one tap per line; the default, or taken from the\n"
    "                    extension of --output: .txt .csv .h .coe .json .mem), csv, c, coe,\n"
    "                    json, cmsis (CMSIS-DSP's arm_fir_init_f32, _q15 or _q31), intel (Intel\n"
    "                    FIR II, one line), readmemh ($readmemh, needs --quantize), vhdl and\n"
    "                    systemverilog (packages of the integers and widths, need --quantize)\n"
    "  --name=IDENT      the C header's array and guard (default: made from the base name of\n"
    "                    --output); no keyword, no name starting with _ or ending in _t\n"
    "  --c-type=TYPE     the C header's element type: float (the default) or double\n"
    FIR_QUANTISATION_HELP
    "  --response=FILE   write the true response as CSV: frequency,magnitude,gain_db,phase_rad\n"
    "                    (with --quantize also quantized_magnitude,quantized_gain_db), then\n"
    "                    group_delay (samples; empty where the response is 0)\n"
    "  --points=M        the response's points from 0 to Nyquist inclusive (2 to 1048577, 4097)\n"
    "  --stopband=F[,F2] also give the least attenuation from the stopband edge F (to the next\n"
    "                    passband, Nyquist or DC), or over F..F2\n"
    "  --plot=FILE       save the picture as PNG, SVG or PDF, by the name's extension (PNG\n"
    "                    without one)\n"
    "  --plot-size=WxH   the picture's size in pixels (points for PDF), 640x480 by default\n"
    "  --view=V[,V...]   the panels, stacked: magnitude (the default), passband (its gain in\n"
    "                    detail, where the ripple shows), phase, group-delay, impulse, step\n"
    "  --db-range=L,H    the magnitude's range in dB (default: from the peak down to 20 dB\n"
    "                    below the deepest stopband figure, in steps of 10 dB, at least 60)\n"
    "  --frequency-range=F1,F2\n"
    "                    the frequencies shown (zoom)\n"
    "  --log-frequency   a logarithmic frequency axis\n"
    "  --show            show the same picture on the display and wait for a key\n"
    "  --display=KIND    where --show shows it: auto, window, terminal or none\n"
    "  --vectors=DIR     bit-true test vectors of the integers (needs --quantize) in DIR: for\n"
    "                    each stimulus NAME-input.mem, NAME-expected.mem ($readmemh words, the\n"
    "                    testbench's parameters as // KEY=VALUE comments) and NAME.csv, and\n"
    "                    coefficients.mem; the expected outputs in exact integer arithmetic of\n"
    "                    acc = sum h[k] x[n-k] in A bits, y = acc / 2^(A-O) rounded, O bits.\n"
    "                    With --format=cmsis: arm_fir_q15's or arm_fir_q31's arithmetic\n"
    "  --stimulus=LIST   impulse, step, random:SEED, sine:F (a fraction of Nyquist), separated\n"
    "                    by commas (default impulse,step,random:1)\n"
    "  --input-bits=I    the inputs' width (default 16)\n"
    "  --accumulator-bits=A\n"
    "                    the accumulator's width (default the full precision: exact);\n"
    "                    narrower, it wraps as two's complement\n"
    "  --output-bits=O   the outputs' width, the accumulator's top O bits (default A)\n"
    "  --output-rounding=R\n"
    "                    nearest, truncate, floor (the default: the low bits dropped) or\n"
    "                    convergent\n"
    "  --saturate        saturate the outputs to O bits (default: wrap)\n"
    "Figures: linear phase (symmetric or antisymmetric taps) and group delay in samples (over\n"
    "the passbands to their -3 dB points); gain at DC and at Nyquist (-inf dB at a zero); per\n"
    "passband its measured edges (where the gain leaves its ripple), its ripple peak to peak and\n"
    "the frequencies where the gain has fallen 3 dB and 6 dB from its reference; per transition\n"
    "its width (to the stopband's first null); per stopband its peak gain.  Gains to 0.01 dB,\n"
    "frequencies to six significant digits, each refined on the true response.  With --quantize the report adds the peak stopband gain after\n"
    "quantisation and the largest tap error, and the plot the quantised response in red.\n"
    "-h, --help and -V, --version as in fir; -- ends the options.\n"
    "Exit status: 0 done; 1 a file not read or written, a line of the input that is not a\n"
    "number, or a tap saturated by --quantize (each said on standard error); 2 a bad command\n"
    "line, a design the method cannot make, a display that cannot be opened, or a cmsis\n"
    "header of more taps than CMSIS-DSP's numTaps holds.\n"
    "fir verify FILE|DIR...: each file made again from the command it records and compared\n"
    "(fir verify --help).\n";

}  // namespace

// Design and analyse return early and whatever else comes in gets the classic text, so a new face
// without a line of its own would show the classic usage. The literals and the list are put
// together into a new string at each call, which the caller owns. The line breaks inside a usage
// are set here, but the one that separates it from what follows is left to the caller, as in
// help_of.
std::string usage_of(Face face)
{
    // This usage names FORMAT without listing the formats; in the long help the analyse usage
    // follows it directly, and the list there serves both.
    if (face == Face::design) return design_usage;
    // The names are separated by commas because they close the text as a plain list. A bare
    // pointer can stand on the left of + because format_words gives a string on the right. The
    // last argument is false here and true for the classic face, so the two lists need not hold
    // the same names.
    if (face == Face::analyse) return analyse_usage + formats::format_words(", ", false);
    // The std::string around the middle piece is needed, as + between two character pointers does
    // not compile. The line break at its front ends the last line of classic_usage, which has none
    // of its own. The bars between the names match the way alternatives are written in the usage
    // above, such as auto|window|terminal|none.
    return classic_usage + std::string("\nFORMAT: ") + formats::format_words("|", true);
}

// Asks usage_of for the parts that carry a format list, so a change in what format_words returns
// shows in the usage and in the help together. For design and analyse the order is the design
// usage, the analyse usage with the format list, a gap, then the options; for the classic face it
// is the classic usage with its list, then the explanations.
std::string help_of(Face face)
{
    // The single line break ends the FORMAT line, so the first sentence of classic_help follows
    // without a gap. usage_of returns a string, which lets both literals be appended without a
    // conversion.
    if (face == Face::classic) return usage_of(Face::classic) + "\n" + classic_help;
    // Design and analyse both end here and therefore print the same text, whichever of the two was
    // asked. design_usage has to be converted first, because + works from the left and a pointer
    // plus a literal would not compile. The two line breaks after the format list set
    // subcommand_help apart from the usages, while the single one after design_usage keeps the two
    // usages together as one block.
    return std::string(design_usage) + "\n" + usage_of(Face::analyse) + "\n\n" + subcommand_help;
}


}  // namespace app
