/*
 * Resolves the user's choice and the desktop's preference into one light or dark scheme. A new
 * choice and the reader's signal both end in update(), which alone changes m_scheme after
 * construction and signals only a real change.
 */
#include "theme/appearance.h"

#include "services/core/settings.h"

namespace tavrine {

namespace {

bool isChoice(const QString &text)
{
    return text == Appearance::kSystem || text == Appearance::kLight || text == Appearance::kDark;
}

} // namespace

Appearance::Appearance(Settings *settings, std::unique_ptr<platform::SystemColourSchemeReader> system,
                       QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_system(std::move(system))
    , m_choice(kSystem.toString())
{
    // A stored value outside the three names leaves the choice at System.
    if (const auto stored = m_settings->appearance(); isChoice(stored))
        m_choice = stored;
    if (m_system)
        connect(m_system.get(), &platform::SystemColourSchemeReader::preferenceChanged, this, &Appearance::update);
    update();
}

Appearance::Appearance(QObject *parent)
    : QObject(parent)
    , m_choice(kLight.toString())
{
}

Appearance::~Appearance() = default;

void Appearance::setChoice(const QString &choice)
{
    if (!isChoice(choice) || choice == m_choice)
        return;
    m_choice = choice;
    // Without settings the choice lasts only as long as this object.
    if (m_settings)
        m_settings->setAppearance(choice);
    Q_EMIT choiceChanged();
    // Going from System on a dark desktop to Dark changes the choice but not the scheme, so
    // schemeChanged stays silent.
    update();
}

void Appearance::update()
{
    // Light is the fallback, also for System with no reader.
    auto scheme = ColourScheme::light;
    if (m_choice == kDark)
        scheme = ColourScheme::dark;
    else if (m_choice == kSystem && m_system && m_system->preference() == platform::SystemColourPreference::dark)
        scheme = ColourScheme::dark;
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    Q_EMIT schemeChanged();
}

} // namespace tavrine
