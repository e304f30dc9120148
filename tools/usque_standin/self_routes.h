#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Routing as a full tunnel client does it (SELF_ROUTE, see standin_switches.h): a host
// route for each peer endpoint along the way it is reached now, then the two halves of each
// address space into the tunnel. Done with iproute2's `ip`, as a client on Linux would. The
// host routes it added are removed on destruction; the halves go with the tunnel device.
class SelfRoutes
{
public:
    SelfRoutes() = default;
    ~SelfRoutes();
    SelfRoutes(const SelfRoutes&) = delete;
    SelfRoutes& operator=(const SelfRoutes&) = delete;

    // Returns an empty text, or why the routes could not be made (what was made is undone).
    QString apply(const QString& tunnelName, const QStringList& endpoints, bool withIpv6);

private:
    void removeHostRoutes();

    QList<QStringList> m_hostRoutes; // `ip route` arguments after the verb
};
