#include "platform/instance_socket.h"

#include <QCryptographicHash>

#include <windows.h>

#include <memory>

namespace tavrine::platform {

namespace {

struct HandleCloser
{
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// The TOKEN_USER of a process's token, in a buffer of the size the system asks for.
QByteArray tokenUser(HANDLE process)
{
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &rawToken))
        return {};
    const OwnedHandle token(rawToken);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    QByteArray buffer(int(size), Qt::Uninitialized);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        return {};
    return buffer;
}

bool sameUser(const QByteArray &a, const QByteArray &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const auto *first = reinterpret_cast<const TOKEN_USER *>(a.constData());
    const auto *second = reinterpret_cast<const TOKEN_USER *>(b.constData());
    return EqualSid(first->User.Sid, second->User.Sid) != FALSE;
}

} // namespace

QString instanceServerName()
{
    // Pipe names are shared by every session of the machine; the user's name keeps two users'
    // instances apart, hashed so any name makes a valid pipe name.
    const auto user = qEnvironmentVariable("USERDOMAIN") + QLatin1Char('\\') + qEnvironmentVariable("USERNAME");
    const auto digest = QCryptographicHash::hash(user.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("tavrine-instance-") + QString::fromLatin1(digest);
}

bool prepareInstanceServerFolder()
{
    // A pipe lives in no folder; QLocalServer's UserAccessOption gives it an ACL of this user only.
    return true;
}

bool isPeerOfCurrentUser(qintptr descriptor, bool peerIsServer)
{
    const auto pipe = reinterpret_cast<HANDLE>(descriptor);
    ULONG peerProcessId = 0;
    const BOOL known = peerIsServer ? GetNamedPipeServerProcessId(pipe, &peerProcessId)
                                    : GetNamedPipeClientProcessId(pipe, &peerProcessId);
    if (!known)
        return false;
    const OwnedHandle peer(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, peerProcessId));
    if (!peer)
        return false;
    return sameUser(tokenUser(peer.get()), tokenUser(GetCurrentProcess()));
}

} // namespace tavrine::platform
