// The texts of the fixed and floating values in properties and their XML form. Each value is
// written with "%f" when that reads back to the same bits, else with the digits that do, and
// read back to the nearest value: a file saved again holds the same texts.
#pragma once

#include "foundation/types.h"

namespace NumberText {

// Each writes into a buffer of size bytes and returns it; the longest text is an f64 through
// "%f", 317 characters with its sign.
char* formatFloat(float value, char* buffer, unsigned int size);
char* formatDouble(double value, char* buffer, unsigned int size);
// Six decimals of the exact value: enough for the nearest 16.16 value to be this one.
char* formatFixed(sFixed value, char* buffer, unsigned int size);

// A magnitude beyond the float range gives an infinity of its sign.
float parseFloat(char const* text);
double parseDouble(char const* text);
// The nearest 16.16 value; beyond the range Min or Max, no number 0.
sFixed parseFixed(char const* text);

}  // namespace NumberText
