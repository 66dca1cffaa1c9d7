#pragma once
// Second-order sections and their designs. Every design takes its frequency as a
// fraction of the rate the section runs at (cycles per sample).

// Direct Form I. Feedback coefficients are stored negated, so run() only adds.
struct Biquad {
    double b0 = 0, b1 = 0, b2 = 0;
    double a0 = 0;  // the normalised leading coefficient; kept for the record, never read
    double fa1 = 0, fa2 = 0;
    double x0 = 0, x1 = 0, x2 = 0;  // input history, newest first
    double y0 = 0, y1 = 0, y2 = 0;  // output history, newest first

    double run(double in) {
        x2 = x1; x1 = x0; x0 = in;
        y2 = y1; y1 = y0;
        y0 = b0 * x0 + b1 * x1 + b2 * x2 + fa1 * y1 + fa2 * y2;
        return y0;
    }
};

constexpr double kTwoPi = 6.283185307179586;

Biquad designButterworthLowPass(double x);
Biquad designBesselLowPass(double x);
Biquad designHighPass(double x, double q);
Biquad designLowShelf(double x, double slope, double gain);
Biquad designCompensationShelf(double x, double slope, double gain);
Biquad designPeak(double x, double inverseBandwidth, double gain);

// A section that passes its input unchanged.
Biquad designIdentity();

// b0..fa2 of `fresh` into `live`; the history of `live` stays.
void copyCoefficients(Biquad& live, const Biquad& fresh);
void clearHistory(Biquad& section);
// History as if the section had settled on a constant input and output of `level`.
void settleHistory(Biquad& section, double level);

// 2*pi*x / (1 + 2*pi*x): the step of a one-pole smoother at frequency x.
double onePoleCoefficient(double x);
