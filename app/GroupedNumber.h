#pragma once
#include <QString>

// A value as the result charts label it ("# ##0.###"): thousands grouped with a space, at most
// three decimals, no trailing zeros, always at least one digit before the point.
QString GroupedValueText(double value);
