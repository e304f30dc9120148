#pragma once

// The connection records that the connection controller holds and the screens read.

#include <QMetaType>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>

namespace tavrine {
Q_NAMESPACE

enum class VPNState { disconnected, connecting, connected, disconnecting, error };
Q_ENUM_NS(VPNState)

// What became of a tunnel that was lost without the user asking for it.
enum class TunnelLoss {
    restarted, // the kill switch brought it back
    blocked,   // the kill switch could not bring it back; its block stands ("Connection lost. Kill switch active.")
    unblocked, // the kill switch could not bring it back, and no block stands (the firewall could not put one up)
    down,      // the kill switch is off: it stays down
};
Q_ENUM_NS(TunnelLoss)

// "VPNState.connected" and so on.
QString vpnStateText(VPNState state);

// One selectable exit location. Two records stand for the same location when their ids match.
struct ServerConfig
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString country MEMBER country CONSTANT)
    Q_PROPERTY(QString countryCode MEMBER countryCode CONSTANT)
    Q_PROPERTY(double latitude MEMBER latitude CONSTANT)
    Q_PROPERTY(double longitude MEMBER longitude CONSTANT)

public:
    QString id;
    QString name;
    QString country;
    QString countryCode;
    QString endpoint;
    int port = 0;
    QString publicKey;
    QString ipAddress;
    QString dns;
    int sortOrder = 0;
    double latitude = 0.0;
    double longitude = 0.0;

    // The twelve members in their fixed order; port and sortOrder as integers, the
    // coordinates as reals.
    nlohmann::ordered_json toJson() const;
};

// Counters of the running connection; replaced whole on every update.
struct ConnectionStats
{
    Q_GADGET
    Q_PROPERTY(QString formattedSent READ formattedSent CONSTANT)
    Q_PROPERTY(QString formattedReceived READ formattedReceived CONSTANT)
    Q_PROPERTY(QString formattedDuration READ formattedDuration CONSTANT)

public:
    std::int64_t bytesSent = 0;
    std::int64_t bytesReceived = 0;
    std::chrono::microseconds duration{0};

    // hh:mm:ss with the hours not wrapped at 24 ("100:00:00").
    QString formattedDuration() const;
    QString formattedSent() const;
    QString formattedReceived() const;

    static const ConnectionStats zero;

    friend bool operator==(const ConnectionStats &, const ConnectionStats &) = default;
};

// "1023 B", "1.0 KB", "1024.0 MB", "1.00 GB": units of 1024, thresholds on the raw count; the
// figure and the unit as the current language writes them ("1,5 Ko" in French).
QString formatByteCount(std::int64_t count);

} // namespace tavrine

Q_DECLARE_METATYPE(tavrine::ServerConfig)
Q_DECLARE_METATYPE(tavrine::ConnectionStats)
