#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class QSocketNotifier;

// A point-to-point TUN interface that swallows every packet routed into it, so
// the machine sees an interface much like the real tunnel's. Linux only; on other
// systems open() always reports that there is no TUN support. The kernel removes
// the (non-persistent) interface when the descriptor closes, i.e. on destruction.
class TunDevice
{
public:
    TunDevice();
    ~TunDevice();
    TunDevice(const TunDevice&) = delete;
    TunDevice& operator=(const TunDevice&) = delete;

    // nameTemplate may hold "%d" for the kernel to number; address and peer are
    // IPv4 texts or empty, address6 an IPv6 text or empty (IPv6 is then switched off
    // on the device). `up` false leaves the device down, as a client that failed half-way
    // would. Returns an empty text on success, else the reason.
    QString open(const QString& nameTemplate, const QString& address, const QString& peer,
                 const QString& address6 = {}, bool up = true);
    QString name() const { return m_name; }

private:
    void close();
    void discardPendingPackets();

    int m_fd = -1;
    QString m_name;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
