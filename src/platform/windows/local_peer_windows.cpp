/*
 * Turns a pipe handle carried as a qintptr into facts about the process at its other end, asked
 * from the server's side or from the client's.
 */
#include "platform/local_peer.h"

#include "platform/windows/service_pipe.h"

namespace tavrine::platform {

std::optional<LocalPeer> localPeer(qintptr descriptor)
{
    const auto client = win32::pipeClient(reinterpret_cast<HANDLE>(descriptor));
    if (!client)
        return std::nullopt;
    LocalPeer peer;
    peer.name = QStringLiteral("%1, process %2").arg(QString::fromStdWString(client->userSid)).arg(client->processId);
    peer.interactive = client->interactive;
    // LocalSystem counts as an administrator here, whatever the group check said.
    peer.administrator = client->administrator || client->localSystem;
    return peer;
}

bool isServiceServer(qintptr descriptor)
{
    return win32::pipeServerIsLocalSystem(reinterpret_cast<HANDLE>(descriptor));
}

} // namespace tavrine::platform
