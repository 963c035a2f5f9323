#pragma once
#include <QString>

#include <QChar>

// A chart value as "#,##0.###..." writes it: thousands grouped with the separator (a comma for
// the run's graphs, a space for the test results), at most maxDecimals decimals, no trailing
// zeros, at least one digit before the point.
QString ChartValueText(double value, int maxDecimals, QChar separator = QLatin1Char(','));
