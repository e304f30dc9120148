#pragma once

// Light or dark: the user's choice in Settings (System, Light, Dark; stored as "appearance"),
// and, while it is System, the desktop's preference, followed live. Theme.qml takes its colours
// from `colours`, so every screen changes with it at once.

#include "platform/system_colour_scheme.h"
#include "theme/palette.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tavrine {

class Settings;

// The current table as QML reads it: Theme.qml binds each of its colours to one of these.
struct ThemeColours
{
    Q_GADGET
    QML_VALUE_TYPE(themeColours)
    Q_PROPERTY(QColor page READ page CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor accentTint READ accentTint CONSTANT)
    Q_PROPERTY(QColor line READ line CONSTANT)
    Q_PROPERTY(QColor strongLine READ strongLine CONSTANT)
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor slate READ slate CONSTANT)
    Q_PROPERTY(QColor muted READ muted CONSTANT)
    Q_PROPERTY(QColor grey READ grey CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor textOnAccent READ textOnAccent CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor amberText READ amberText CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor redText READ redText CONSTANT)
    Q_PROPERTY(QColor textOnRed READ textOnRed CONSTANT)
    Q_PROPERTY(QColor textOnInk READ textOnInk CONSTANT)
    Q_PROPERTY(QColor textOnAmber READ textOnAmber CONSTANT)

public:
    ThemeColours() = default;
    explicit ThemeColours(const Palette *table) : m_palette(table) {}

    QColor page() const { return of(ColourRole::page); }
    QColor surface() const { return of(ColourRole::surface); }
    QColor accentTint() const { return of(ColourRole::accentTint); }
    QColor line() const { return of(ColourRole::line); }
    QColor strongLine() const { return of(ColourRole::strongLine); }
    QColor ink() const { return of(ColourRole::ink); }
    QColor slate() const { return of(ColourRole::slate); }
    QColor muted() const { return of(ColourRole::muted); }
    QColor grey() const { return of(ColourRole::grey); }
    QColor accent() const { return of(ColourRole::accent); }
    QColor textOnAccent() const { return of(ColourRole::onAccent); }
    QColor green() const { return of(ColourRole::green); }
    QColor amber() const { return of(ColourRole::amber); }
    QColor amberText() const { return of(ColourRole::amberText); }
    QColor red() const { return of(ColourRole::red); }
    QColor redText() const { return of(ColourRole::redText); }
    QColor textOnRed() const { return of(ColourRole::onRed); }
    QColor textOnInk() const { return of(ColourRole::onInk); }
    QColor textOnAmber() const { return of(ColourRole::onAmber); }
    // A colour by its role (palette.h's ColourRole, as a number), for colours that a model
    // chooses by state.
    Q_INVOKABLE QColor role(int role) const { return of(ColourRole(role)); }

    bool operator==(const ThemeColours &other) const { return m_palette == other.m_palette; }

private:
    QColor of(ColourRole role) const { return m_palette->colour(role); }

    const Palette *m_palette = &palette(ColourScheme::light);
};

class Appearance : public QObject
{
    Q_OBJECT
    // "system" (follow the desktop), "light" or "dark".
    Q_PROPERTY(QString choice READ choice WRITE setChoice NOTIFY choiceChanged)
    // What the screens show now.
    Q_PROPERTY(bool dark READ dark NOTIFY schemeChanged)
    Q_PROPERTY(tavrine::ThemeColours colours READ colours NOTIFY schemeChanged)

public:
    static constexpr QStringView kSystem = u"system";
    static constexpr QStringView kLight = u"light";
    static constexpr QStringView kDark = u"dark";

    // Takes the choice kept in `settings`; `system` tells the desktop's preference (none: light
    // always).
    Appearance(Settings *settings, std::unique_ptr<platform::SystemColourSchemeReader> system,
               QObject *parent = nullptr);
    // Light until a choice is made, and nothing kept: for a QML scene shown without the
    // application's root (the theme's own tests).
    explicit Appearance(QObject *parent = nullptr);
    ~Appearance() override;

    QString choice() const { return m_choice; }
    // Stores and applies a choice; anything but the three names is ignored.
    void setChoice(const QString &choice);

    ColourScheme scheme() const { return m_scheme; }
    bool dark() const { return m_scheme == ColourScheme::dark; }
    ThemeColours colours() const { return ThemeColours(&palette(m_scheme)); }

Q_SIGNALS:
    void choiceChanged();
    void schemeChanged();

private:
    void update();

    Settings *m_settings = nullptr;
    std::unique_ptr<platform::SystemColourSchemeReader> m_system;
    QString m_choice;
    ColourScheme m_scheme = ColourScheme::light;
};

} // namespace tavrine
