/*
 * Turns connection states and tunnel losses into the words that travel to clients, and back. Each
 * pair of functions scans one shared table, so the two directions cannot disagree. A value without
 * a row gives an empty string, and an unknown word gives nothing rather than a default.
 */
#include "service/protocol/service_values.h"

#include <array>
#include <utility>

namespace tavrine::service_protocol {

namespace {

// A new state needs a row here, or it travels as an empty string without any complaint from the
// compiler.
constexpr std::array kStates{
    std::pair{VPNState::disconnected, "disconnected"}, std::pair{VPNState::connecting, "connecting"},
    std::pair{VPNState::connected, "connected"},       std::pair{VPNState::disconnecting, "disconnecting"},
    std::pair{VPNState::error, "error"},
};
constexpr std::array kLosses{
    std::pair{TunnelLoss::restarted, "restarted"},
    std::pair{TunnelLoss::blocked, "blocked"},
    std::pair{TunnelLoss::unblocked, "unblocked"},
    std::pair{TunnelLoss::down, "down"},
};

} // namespace

QString stateText(VPNState state)
{
    for (const auto &[value, text] : kStates) {
        if (value == state)
            return QString::fromLatin1(text);
    }
    return {};
}

std::optional<VPNState> stateFromText(const QString &text)
{
    for (const auto &[value, name] : kStates) {
        // The match is exact, case included: "connected" is found, "Connected" is not.
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

QString lossText(TunnelLoss loss)
{
    for (const auto &[value, text] : kLosses) {
        if (value == loss)
            return QString::fromLatin1(text);
    }
    return {};
}

std::optional<TunnelLoss> lossFromText(const QString &text)
{
    for (const auto &[value, name] : kLosses) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

} // namespace tavrine::service_protocol

