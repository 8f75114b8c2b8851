// dialogue_texts: the dialogue's texts as the user reads them, written out once for the
// terminal and the transcript suites (the program's own copies are deliberately not used).
#pragma once

#include <string>

namespace fir_test {

// A text as a screen row shows it: without its trailing blanks.
inline std::string rtrim(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

inline const std::string kMenuTitle = "  FINITE IMPULSE RESPONSE (FIR) FILTER DESIGN SOFTWARE  ";
inline const std::string kMenuSubtitle = "          RECTANGULAR WINDOW DESIGN ";
inline const std::string kMenuEntry1 = "  (1) LOW-PASS FILTER DESIGN    ...............";
inline const std::string kMenuEntry2 = "  (2) HIGH-PASS FILTER DESIGN   ...............";
inline const std::string kMenuEntry3 = "  (3) BAND-PASS FILTER DESIGN   ...............";
inline const std::string kMenuEntry4 = "  (4) BAND-REJECT FILTER DESIGN ...............";
inline const std::string kMenuEntry0 = "  (0) EXIT                      ...............";
inline const std::string kMenuPrompt = "  ENTER THE YOUR CHOICE (0-4)   ==============>";
inline const std::string kFarewell = "   EXITING THE RECTANGULAR WINDOW ........";

inline const std::string kHeader = "                           RECTANGULAR WINDOW     ";

inline const std::string kLowTitle = "                            LOW PASS FILTER  ";
inline const std::string kLowLength = "ENTER LENGTH OF THE RECTANGULAR WINDOW (0-200)                ====>  ";
inline const std::string kLowCutoff = "ENTER CUTOFF FREQUENCY OF LOW PASS FILTER (0.2-2.6)IN RAD/SEC ====>  ";
inline const std::string kLowKey = " PRESS ANY KEY TO CONTINUE     .......... ";

inline const std::string kHighTitle = "                            HIGH PASS FILTER  ";
// 41 characters, 6 blanks, a tab, 13 blanks, the arrow and two blanks: 68 bytes.
inline const std::string kHighLength = "ENTER LENGTH OF RECTANGULAR WINDOW(0-200)      \t             ====>  ";
inline const std::string kHighCutoff = "ENTER CUTOFF FREQ. OF HIGH PASS FILTER (0.2-2.6)IN RAD/SEC    ====>  ";
inline const std::string kKey = " PRESS ANY KEY TO CONTINUE .......... ";

inline const std::string kBandTitle = "                            BAND PASS FILTER  ";
inline const std::string kBandLength = "ENTER LENGTH OF THE RECTANGULAR WINDOW(0-200)                    ====>  ";
inline const std::string kBandLower = "ENTER LOWER CUTOFF FREQ. OF BAND PASS FILTER (0.2-2.6) IN RAD/SEC ====>  ";
inline const std::string kBandUpper = "ENTER UPPER CUTOFF FREQ. OF BAND PASS FILTER (0.2-2.6) IN RAD/SEC ====>  ";

inline const std::string kRejectTitle = "                           BAND REJECT FILTER  ";
inline const std::string kRejectLength = "ENTER LENGTH OF THE RECTANGULAR WINDOW (0-200)                      ====>  ";
inline const std::string kRejectLower = "ENTER LOWER CUTOFF FREQ. OF BAND REJECT FILTER (0.2-2.6) IN RAD/SEC ====>  ";
inline const std::string kRejectUpper = "ENTER UPPER CUTOFF FREQ. OF BAND REJECT FILTER (0.2-2.6) IN RAD/SEC ====>  ";

inline const std::string kNotANumber = "  THAT IS NOT A NUMBER, PLEASE TRY AGAIN";
inline const std::string kOutOfRange = "  THAT NUMBER IS OUT OF RANGE, PLEASE TRY AGAIN";
inline const std::string kBadLength = "  THE WINDOW LENGTH MUST BE 0 TO 200, PLEASE TRY AGAIN";
inline const std::string kBadLower = "  THE LOWER CUTOFF MUST NOT BE 0, PLEASE TRY AGAIN";
inline const std::string kWholeNumber = "  A WHOLE NUMBER IS NEEDED HERE, PLEASE TRY AGAIN";
inline const std::string kTooSmall = "  THAT NUMBER IS TOO SMALL, IT WOULD BE 0, PLEASE TRY AGAIN";
inline const std::string kBadRatio = "  THE RATIO OF THE CUTOFFS IS TOO LARGE, PLEASE TRY AGAIN";

// What a transcript shows for the menu screen: a form feed for the clear, then the screen.
inline std::string menu_transcript()
{
    return "\f\n\n" + kMenuTitle + "\n\n" + kMenuSubtitle + "\n\n\n" + kMenuEntry1 + "\n\n\n" + kMenuEntry2 +
           "\n\n\n" + kMenuEntry3 + "\n\n\n" + kMenuEntry4 + "\n\n\n" + kMenuEntry0 + "\n\n\n\n" + kMenuPrompt;
}

}  // namespace fir_test
