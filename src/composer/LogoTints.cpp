#include "composer/LogoTints.h"

namespace LogoTints {

std::optional<QColor> logoTint(const QString &assetName)
{
    struct Entry {
        const char16_t *name;
        double r, g, b;
    };
    static constexpr Entry entries[] = {
        { u"GmailLogo", 0.988, 0.255, 0.239 },
        { u"GoogleCalendarLogo", 0.235, 0.565, 1.0 },
        { u"GranolaLogo", 0.698, 0.792, 0.271 },
        { u"ObsidianLogo", 0.545, 0.361, 0.965 },
        { u"SlackLogo", 0.878, 0.239, 0.451 },
        { u"LinearLogo", 0.369, 0.416, 0.824 },
    };
    for (const Entry &entry : entries) {
        if (assetName == QStringView(entry.name)) {
            return QColor::fromRgbF(float(entry.r), float(entry.g), float(entry.b), 1.0f);
        }
    }
    return std::nullopt;
}

} // namespace LogoTints
