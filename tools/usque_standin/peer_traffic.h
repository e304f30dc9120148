#pragma once

#include <QHostAddress>
#include <QTimer>
#include <QUdpSocket>

// The stand-in's own traffic to its peer (switch PEER_TRAFFIC): a small numbered UDP datagram
// at a steady interval while the client runs, sent from this process as the real client's
// QUIC packets are, so a firewall that lets only the client's packets out can be seen to. The
// first answer from the peer is reported on stdout ("peer answered"), which shows the way
// back is open too.
class PeerTraffic
{
public:
    PeerTraffic(const QHostAddress& peer, quint16 port, int intervalMs);

private:
    void send();
    void readAnswers();

    QHostAddress m_peer;
    quint16 m_port;
    QUdpSocket m_socket;
    QTimer m_timer;
    int m_sent = 0;
    bool m_answered = false;
};
