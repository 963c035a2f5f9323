#include "services/NumberText.h"

#include <cmath>

QString ChartValueText(double value, int maxDecimals, QChar separator)
{
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = QString::number(std::fabs(value), 'f', maxDecimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    for (qsizetype i = (point < 0 ? text.size() : point) - 3; i > 0; i -= 3)
        text.insert(i, separator);
    const bool negative = value < 0 && text != QLatin1String("0");
    return negative ? QLatin1Char('-') + text : text;
}
