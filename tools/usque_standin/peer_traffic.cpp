#include "peer_traffic.h"

#include "console_output.h"

#include <QNetworkDatagram>

PeerTraffic::PeerTraffic(const QHostAddress& peer, quint16 port, int intervalMs)
    : m_peer(peer)
    , m_port(port)
{
    m_timer.setInterval(intervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { send(); });
    QObject::connect(&m_socket, &QUdpSocket::readyRead, [this] { readAnswers(); });
    m_timer.start();
    send();
}

void PeerTraffic::send()
{
    // A blocked send fails at once (EPERM); the next tick tries again, as a client would.
    m_socket.writeDatagram(QByteArray("usque-standin peer ") + QByteArray::number(++m_sent), m_peer, m_port);
}

void PeerTraffic::readAnswers()
{
    while (m_socket.hasPendingDatagrams()) {
        m_socket.receiveDatagram();
        if (!m_answered)
            printOutput(QStringLiteral("peer answered\n"));
        m_answered = true;
    }
}
