#include "app/GroupedNumber.h"

#include <cmath>

namespace {

QString GroupThousands(const QString& digits)
{
    QString grouped;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            grouped += QLatin1Char(' ');
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

QString GroupedValueText(double value)
{
    QString text = QString::number(std::fabs(value), 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point);
    const bool negative = value < 0 && text != QLatin1String("0");
    return (negative ? QStringLiteral("-") : QString()) + GroupThousands(whole) + fraction;
}
