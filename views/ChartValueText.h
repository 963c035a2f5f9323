#pragma once
#include <QString>

// A chart value as "#,##0.###..." writes it: thousands grouped with a comma, at most
// maxDecimals decimals, no trailing zeros, at least one digit before the point.
QString ChartValueText(double value, int maxDecimals);
