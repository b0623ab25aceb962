#pragma once
// Scalar helpers of the geometry toolkit.

// Truncation toward zero where it has an int value. False, with `out` untouched, for NaN, the
// infinities and values whose truncation lies outside the int range: the one test every
// narrowing of a script number to an int goes through. Inline: the readers' fast paths run it on
// nearly every script call.
inline bool TruncateToInt(double value, int& out) {
  // Both bounds are exact doubles; a truncation strictly between them is an int. NaN fails both.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
  out = static_cast<int>(value);
  return true;
}

// Truncation toward zero defined for every value: NaN gives 0 and values beyond the int range give
// its nearest end.
int TruncateToIntClamped(double value);

// Nearest integer, halves away from zero. NaN gives 0 and values beyond the int range give its
// end, so no conversion ever leaves the range.
int RoundToInt(float x);

double MaxDouble(double a, double b);

// tan(angle), rounded to float.
float TangentFloat(float angle);
