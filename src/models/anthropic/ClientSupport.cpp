#include "models/anthropic/ClientSupport.h"

namespace AnthropicClient {

QString utf8OrEmpty(const QByteArray &body)
{
    if (!QByteArrayView(body).isValidUtf8())
        return {};
    return QString::fromUtf8(body);
}

QCoro::Task<QByteArray> readWholeBody(QCoro::AsyncGenerator<QByteArray> &lines)
{
    QByteArray body;
    bool first = true;
    auto it = co_await lines.begin();
    while (it != lines.end()) {
        if (!first)
            body.append('\n');
        first = false;
        body.append(*it);
        co_await ++it;
    }
    co_return body;
}

} // namespace AnthropicClient
