#pragma once

#include <QFont>
#include <QString>

enum class Pitch { Proportional, Fixed };

// A font of the given family where the machine resolves that family to a face of the wanted
// pitch. Font substitution can map a family to a face of the other pitch (a "Courier New" that
// is not fixed pitch, an unknown sans family that lands on a monospaced face); then the
// platform's own general or fixed font stands in, and failing that any installed family of the
// wanted pitch. The size is the platform's default; callers set theirs.
QFont ChosenFont(const QString& family, Pitch pitch);
