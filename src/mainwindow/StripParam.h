// The window's copy of a live parameter: what a plot strip shows.
#pragma once

#include <QString>

#include <array>

namespace kalverin {

class PlotStrip;

struct StripParam {
    int Code = 0;
    double Value = 0.0;
    QString Text;
    double PlotMax = 0.0;
    double PlotMin = 0.0;
    QString Caption;
    QString Hint;
    PlotStrip *Strip = nullptr;
};

// The thirteen parameters' fixed fields (captions and plot ranges); the
// hints come from the interface language.
struct ParamFixed {
    const char *caption;
    double plotMin;
    double plotMax;
};

inline const std::array<ParamFixed, 13> kParamFixed = {{
    {"ES (rpm)", 0, 6000},
    {"SPARK (deg)", 0, 90},
    {"INJP (ms)", 0, 26},
    {"AFS (V)", 0, 5},
    {"BATT (V)", 5, 22},
    {"ATS (C)", -40, 200},
    {"CTS (C)", -40, 200},
    {"COP (V)", 0, 5},
    {"O2S (mV)", -200, 1100},
    {"TVS pos.", 0, 1},
    {"TC (ms)", 0, 13},
    {"TPS (V)", 0, 5},
    {"FTVV (%)", 0, 100},
}};

} // namespace kalverin
