#pragma once

#include "platform/CommandRunner.h"

#include <QList>

#include <functional>

// Records every program start instead of running anything. Each call is answered by the responder; without
// one every program succeeds with no output.
class RecordingCommandRunner : public CommandRunner
{
public:
    struct Call
    {
        QString program;
        QStringList arguments;
        int timeoutMs = 0;
    };
    using Responder = std::function<Result(const QString& program, const QStringList& arguments)>;

    static Result succeeded(const QByteArray& output = {})
    {
        Result result;
        result.finished = true;
        result.exitCode = 0;
        result.output = output;
        return result;
    }
    static Result failed(int exitCode = 1)
    {
        Result result;
        result.finished = true;
        result.exitCode = exitCode;
        return result;
    }
    static Result missing() { return Result(); }

    Result run(const QString& program, const QStringList& arguments, int timeoutMs = DefaultTimeoutMs) override
    {
        m_calls.append({program, arguments, timeoutMs});
        return m_responder ? m_responder(program, arguments) : succeeded();
    }

    void setResponder(Responder responder) { m_responder = std::move(responder); }
    const QList<Call>& calls() const { return m_calls; }
    // Each call as one list: the program, then its arguments.
    QList<QStringList> commandLines() const
    {
        QList<QStringList> lines;
        for (const Call& call : m_calls) {
            lines.append(QStringList{call.program} + call.arguments);
        }
        return lines;
    }

private:
    QList<Call> m_calls;
    Responder m_responder;
};
