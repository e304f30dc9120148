#pragma once

// The application as assistive technology sees it: atspi_probe.py, a child process that reads
// the accessibility tree over AT-SPI, asked one question at a time. The application answers
// AT-SPI from this process's event loop, so the loop turns while an answer is awaited.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <functional>
#include <optional>

namespace tavrine::test {

// One node of the tree as the probe describes it.
struct AccessibleNode
{
    QJsonObject json;

    QString role() const { return json.value(QStringLiteral("role")).toString(); }
    QString name() const { return json.value(QStringLiteral("name")).toString(); }
    QString description() const { return json.value(QStringLiteral("description")).toString(); }
    bool has(const char *state) const
    {
        return json.value(QStringLiteral("states")).toArray().contains(QString::fromLatin1(state));
    }
    QStringList actions() const
    {
        QStringList list;
        for (const auto &action : json.value(QStringLiteral("actions")).toArray())
            list.append(action.toString());
        return list;
    }
    QList<AccessibleNode> children() const
    {
        QList<AccessibleNode> list;
        for (const auto &child : json.value(QStringLiteral("children")).toArray())
            list.append(AccessibleNode{child.toObject()});
        return list;
    }
    // The node the focused one lies in (the probe's "focused" answer carries it).
    std::optional<AccessibleNode> parent() const
    {
        const auto value = json.value(QStringLiteral("parent"));
        return value.isObject() ? std::optional<AccessibleNode>(AccessibleNode{value.toObject()}) : std::nullopt;
    }
    // What a screen reader calls the node: its name, or for a field that hides what is typed
    // (Qt 6.4 withholds its name) the name of the group it sits in (Qt's Grouping is AT-SPI's
    // panel).
    QString spokenName(const AccessibleNode *parent) const
    {
        if (name().isEmpty() && role() == QLatin1String("password text") && parent
            && parent->role() == QLatin1String("panel"))
            return parent->name();
        return name();
    }
    // Every node below and including this one, depth first, with the node it lies in.
    void visit(const std::function<void(const AccessibleNode &, const AccessibleNode *)> &visitor,
               const AccessibleNode *parent = nullptr) const
    {
        visitor(*this, parent);
        for (const auto &child : children())
            child.visit(visitor, this);
    }
    // The first showing node, depth first, that matches.
    std::optional<AccessibleNode> find(const std::function<bool(const AccessibleNode &)> &matches) const
    {
        std::optional<AccessibleNode> found;
        visit([&](const AccessibleNode &node, const AccessibleNode *) {
            if (!found && node.has("showing") && matches(node))
                found = node;
        });
        return found;
    }
};

class AtspiProbe
{
public:
    // The probe answers within this; a tree walk of a few hundred nodes takes well under it.
    static constexpr int kAnswerMs = 20000;

    bool start(const QString &python, const QString &script, qint64 pid)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(python, {script, QString::number(pid)});
        return m_process.waitForStarted();
    }

    ~AtspiProbe()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kAnswerMs)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // The whole tree of the application; nothing when the probe did not find it.
    std::optional<AccessibleNode> tree() { return ask("tree"); }
    // The node with the keyboard focus.
    std::optional<AccessibleNode> focused() { return ask("focused"); }

private:
    std::optional<AccessibleNode> ask(const char *command)
    {
        m_process.write(QByteArray(command) + '\n');
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, [&] {
            if (m_process.canReadLine())
                loop.quit();
        });
        QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
        deadline.start(kAnswerMs);
        if (!m_process.canReadLine())
            loop.exec();
        if (!m_process.canReadLine())
            return std::nullopt;
        const auto document = QJsonDocument::fromJson(m_process.readLine());
        if (!document.isObject() || document.object().contains(QStringLiteral("error")))
            return std::nullopt;
        return AccessibleNode{document.object()};
    }

    QProcess m_process;
};

} // namespace tavrine::test
