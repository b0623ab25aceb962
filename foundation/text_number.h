#pragma once
// Number texts of the sprite-animation files.

#include <string>

// The signed decimal integer at the start of the text (leading blanks skipped); 0 when the text
// does not begin with one. Out-of-range numbers give the nearest int.
int StringToInt(const std::string& text);

// True when every character is a digit or '-', wherever it stands; true for the empty text.
bool IsIntegerString(const std::string& text);
