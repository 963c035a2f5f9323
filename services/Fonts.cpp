#include "services/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {

bool HasPitch(const QFont& font, Pitch pitch)
{
    return QFontInfo(font).fixedPitch() == (pitch == Pitch::Fixed);
}

// The face the font resolves to, named by its real family so that later resolutions (a text
// document's format, a copy of the font) land on the same face.
QFont Resolved(const QFont& font, Pitch pitch)
{
    QFont resolved(QFontInfo(font).family());
    resolved.setStyleHint(pitch == Pitch::Fixed ? QFont::TypeWriter : QFont::SansSerif);
    resolved.setFixedPitch(pitch == Pitch::Fixed);
    return resolved;
}

}  // namespace

QFont ChosenFont(const QString& family, Pitch pitch)
{
    QFont wanted(family);
    wanted.setStyleHint(pitch == Pitch::Fixed ? QFont::TypeWriter : QFont::SansSerif);
    wanted.setFixedPitch(pitch == Pitch::Fixed);
    if (QFontDatabase::hasFamily(family) && HasPitch(wanted, pitch))
        return Resolved(wanted, pitch);

    const QFont platform = QFontDatabase::systemFont(pitch == Pitch::Fixed ? QFontDatabase::FixedFont
                                                                         : QFontDatabase::GeneralFont);
    if (HasPitch(platform, pitch))
        return Resolved(platform, pitch);

    for (const QString& installed : QFontDatabase::families()) {
        const QFont candidate(installed);
        if (QFontDatabase::isFixedPitch(installed) == (pitch == Pitch::Fixed) && HasPitch(candidate, pitch))
            return Resolved(candidate, pitch);
    }
    return Resolved(platform, pitch);
}
