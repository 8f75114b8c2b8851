// main: the classic dialogue.  The menu loop shows the menu, reads the choice, runs the
// parameter screen of the chosen filter type and its design (which returns after its plot),
// until choice 0 says farewell.  Every text here is the program's own, character for character.
#include <cfloat>
#include <cmath>

#include "fir/fir.h"

const float pi = 3.1415927f;

// The entries refuse what the designs cannot take: the arrays hold 200 samples, and the band
// designs divide the upper cutoff by the lower.
static const char* badlength(short n)
{
    return (n < 0 || n > 200) ? "  THE WINDOW LENGTH MUST BE 0 TO 200, PLEASE TRY AGAIN" : nullptr;
}

static const char* badlower(float u)
{
    return u == 0 ? "  THE LOWER CUTOFF MUST NOT BE 0, PLEASE TRY AGAIN" : nullptr;
}

// The band designs put the ratio l/u of the cutoffs into their centre coefficient, (l/u - 1)/pi
// or (pi - l/u + 1)/pi; every other coefficient is below 1 in size.  A ratio so large that the
// centre coefficient, or the amplitude sum (which takes the centre twice for even lengths),
// would not be finite in single precision makes a design of infinite numbers, and is refused.
static const char* badratio(float l, float u, short n)
{
    double lu = static_cast<double>(l) / u;
    double centre = (std::fabs(lu) + pi + 1) / pi;
    double limit = n % 2 == 0 ? FLT_MAX / 2 - 1000 : FLT_MAX - 1000;
    return !(centre < limit) ? "  THE RATIO OF THE CUTOFFS IS TOO LARGE, PLEASE TRY AGAIN" : nullptr;
}

void dialogue()
{
    // qs: menu choice; n: window length; u: cutoff (band filters: lower cutoff);
    // l: upper cutoff; b: passed to the designs, which set it themselves.
    short qs, n, b = 0;
    float u, l;
    static float q[200], r[200], x[200];

    qs = 1;
    while (qs != 0) {
        clrscr();
        cout << endl << endl;
        cout << "  FINITE IMPULSE RESPONSE (FIR) FILTER DESIGN SOFTWARE  ";
        cout << endl << endl;
        cout << "          RECTANGULAR WINDOW DESIGN ";
        cout << endl << endl << endl;
        cout << "  (1) LOW-PASS FILTER DESIGN    ...............";
        cout << endl << endl << endl;
        cout << "  (2) HIGH-PASS FILTER DESIGN   ...............";
        cout << endl << endl << endl;
        cout << "  (3) BAND-PASS FILTER DESIGN   ...............";
        cout << endl << endl << endl;
        cout << "  (4) BAND-REJECT FILTER DESIGN ...............";
        cout << endl << endl << endl;
        cout << "  (0) EXIT                      ...............";
        cout << endl << endl << endl << endl;
        qs = platform::enterint("  ENTER THE YOUR CHOICE (0-4)   ==============>");

        switch (qs) {
        case 1:
            clrscr();
            cout << "                           RECTANGULAR WINDOW     ";
            cout << endl << endl;
            cout << "                            LOW PASS FILTER  ";
            cout << endl << endl << endl;
            n = platform::enterint("ENTER LENGTH OF THE RECTANGULAR WINDOW (0-200)                ====>  ", badlength);
            cout << endl << endl << endl;
            u = platform::enterfloat("ENTER CUTOFF FREQUENCY OF LOW PASS FILTER (0.2-2.6)IN RAD/SEC ====>  ");
            cout << endl << endl << endl << endl << endl;
            cout << " PRESS ANY KEY TO CONTINUE     .......... ";
            getch();
            lpfrec(pi, b, n, u, q, x, r);
            break;
        case 2:
            clrscr();
            cout << "                           RECTANGULAR WINDOW     ";
            cout << endl << endl;
            cout << "                            HIGH PASS FILTER  ";
            cout << endl << endl << endl;
            n = platform::enterint("ENTER LENGTH OF RECTANGULAR WINDOW(0-200)      \t             ====>  ", badlength);
            cout << endl << endl << endl;
            u = platform::enterfloat("ENTER CUTOFF FREQ. OF HIGH PASS FILTER (0.2-2.6)IN RAD/SEC    ====>  ");
            cout << endl << endl << endl << endl << endl;
            cout << " PRESS ANY KEY TO CONTINUE .......... ";
            getch();
            hpfrec(pi, b, n, u, q, x, r);
            break;
        case 3:
            clrscr();
            cout << "                           RECTANGULAR WINDOW     ";
            cout << endl << endl;
            cout << "                            BAND PASS FILTER  ";
            cout << endl << endl << endl << endl;
            n = platform::enterint("ENTER LENGTH OF THE RECTANGULAR WINDOW(0-200)                    ====>  ", badlength);
            cout << endl << endl << endl;
            u = platform::enterfloat("ENTER LOWER CUTOFF FREQ. OF BAND PASS FILTER (0.2-2.6) IN RAD/SEC ====>  ", badlower);
            cout << endl << endl << endl;
            l = platform::enterfloat("ENTER UPPER CUTOFF FREQ. OF BAND PASS FILTER (0.2-2.6) IN RAD/SEC ====>  ",
                                     [&](float l) { return badratio(l, u, n); });
            cout << endl << endl << endl << endl << endl;
            cout << " PRESS ANY KEY TO CONTINUE .......... ";
            getch();
            bpfrec(pi, b, n, l, u, q, x, r);
            break;
        case 4:
            clrscr();
            cout << "                           RECTANGULAR WINDOW     ";
            cout << endl << endl;
            cout << "                           BAND REJECT FILTER  ";
            cout << endl << endl << endl << endl;
            n = platform::enterint("ENTER LENGTH OF THE RECTANGULAR WINDOW (0-200)                      ====>  ", badlength);
            cout << endl << endl << endl;
            u = platform::enterfloat("ENTER LOWER CUTOFF FREQ. OF BAND REJECT FILTER (0.2-2.6) IN RAD/SEC ====>  ", badlower);
            cout << endl << endl << endl;
            l = platform::enterfloat("ENTER UPPER CUTOFF FREQ. OF BAND REJECT FILTER (0.2-2.6) IN RAD/SEC ====>  ",
                                     [&](float l) { return badratio(l, u, n); });
            cout << endl << endl << endl << endl << endl;
            cout << " PRESS ANY KEY TO CONTINUE .......... ";
            getch();
            brfrec(pi, b, n, l, u, q, x, r);
            break;
        case 0:
            cout << endl << endl;
            cout << "   EXITING THE RECTANGULAR WINDOW ........";
            delay(700);
            break;
        }
    }
}
