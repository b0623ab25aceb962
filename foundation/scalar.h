#pragma once
// Scalar helpers of the geometry toolkit.

// Nearest integer, halves away from zero. NaN gives 0 and values beyond the int range give its
// end, so no conversion ever leaves the range.
int RoundToInt(float x);

double MaxDouble(double a, double b);

// tan(angle), rounded to float.
float TangentFloat(float angle);
