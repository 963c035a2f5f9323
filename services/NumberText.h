#pragma once
#include <QString>

#include <QChar>

// A chart value as "#,##0.###..." writes it: thousands grouped with the separator (a comma, as
// everywhere in the program, unless told otherwise), at most maxDecimals decimals, no trailing
// zeros, at least one digit before the point.
QString ChartValueText(double value, int maxDecimals, QChar separator = QLatin1Char(','));
