#pragma once
// Random numbers of the engine. They all come from the C library's rand(), never seeded here, so
// the scripts' math.randomseed steers engine draws too.
//
// glibc's rand() yields 31 bits where the engine expects 15 (0 to 32767): the helpers take the
// top 15 bits, which keeps the stream shared with Lua's math.random.

inline constexpr int kRandomMax = 32767;

// One draw in 0..32767.
int RandomDraw();

// a + (b - a) * t with t in [0, 1). For a < b the result stays in [a, b), even where rounding to
// float would otherwise land on b.
float RandomFloat(float a, float b);

// a + draw / (32767 / (b - a)), which reaches b on the largest draw. a when a equals b, without
// drawing.
float RandomFloatInclusive(float a, float b);
